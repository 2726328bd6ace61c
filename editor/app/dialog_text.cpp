// The texts of the dialogs' edits and the fields of fixed size they go into:
// a field counts bytes of UTF-8, where an edit counts characters. An older
// map's text may hold single bytes of the Western Windows code page, which
// show as the characters they stand for, take two or three bytes each once
// edited and stored as UTF-8, and so may no longer fit their field.
#include "editor/app/dialog_support.h"

#include "core/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringView>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The bytes an edit's text was written from (DLG_SetText).
constexpr const char* dialogtext_WRITTEN = "quarnWrittenText";

// The characters the bytes stand for.
QString dialogtext_Shown(const char* bytes)
{
    std::vector<char> text(strlen(bytes) * 3 + 1);
    TEXT_CopyAsUtf8(text.data(), text.size(), bytes);
    return QString::fromUtf8(text.data());
}

bool dialogtext_Unchanged(const QLineEdit* edit, const QString& text, QByteArray& written)
{
    const QVariant property = edit->property(dialogtext_WRITTEN);
    if (!property.isValid())
        return false;
    written = property.toByteArray();
    return text == dialogtext_Shown(written.constData());
}

// Keeps an edit's text within a number of bytes of UTF-8. Where a change
// goes past them, the characters just before the cursor -- those typed or
// pasted last -- go, whole, so that the edit keeps what was there and what
// fits of the beginning of the paste. A text written by the dialog and left
// as it was stays whole: it is stored so. An older text that takes more
// bytes as UTF-8 than the field keeps is edited as it is, never cut: a key
// that takes characters away takes only those, and one that would add to
// it adds nothing until the text is within the field (DLG_CheckTexts says
// so at OK).
class CByteLimit : public QValidator {
public:
    CByteLimit(QLineEdit* edit, int count) : QValidator(edit), m_edit(edit), m_count(count) {}

    State validate(QString& input, int& pos) const override
    {
        qsizetype bytes = input.toUtf8().size();
        QByteArray written;
        if (bytes <= m_count || dialogtext_Unchanged(m_edit, input, written)) {
            m_held = bytes;
            return Acceptable;
        }
        const qsizetype room = std::max(m_count, m_held);
        pos = std::clamp(pos, 0, int(input.size()));
        while (bytes > room && !input.isEmpty()) {
            const int at = pos > 0 ? pos : int(input.size());
            const int n = at >= 2 && input[at - 1].isLowSurrogate() && input[at - 2].isHighSurrogate() ? 2 : 1;
            bytes -= QStringView(input).mid(at - n, n).toUtf8().size();
            input.remove(at - n, n);
            if (at == pos)
                pos -= n;
        }
        m_held = bytes;
        return Acceptable;
    }

private:
    const QLineEdit* m_edit;
    qsizetype m_count;
    // The bytes of the text the edit last held.
    mutable qsizetype m_held = 0;
};

// Whether cutting the edited text to count bytes of UTF-8 would take
// characters the edit left as they were: those of the beginning and the end
// it shares with the written text. What was typed or pasted past the field
// is cut at OK; an older text that no longer fits is not.
bool dialogtext_CutTakesUntouched(const QString& written, const QString& text, int count)
{
    const QList<uint> was = written.toUcs4(), now = text.toUcs4();
    qsizetype prefix = 0;
    while (prefix < was.size() && prefix < now.size() && was[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < was.size() - prefix && suffix < now.size() - prefix &&
           was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    // The characters the field keeps, cut as DLG_GetText cuts.
    const QByteArray bytes = text.toUtf8();
    const size_t cut = TEXT_WholeLength(bytes.constData(), size_t(bytes.size()), size_t(count));
    const qsizetype kept = QString::fromUtf8(bytes.constData(), qsizetype(cut)).toUcs4().size();
    return kept < now.size() && (suffix > 0 || kept < prefix);
}

} // namespace

std::string DLG_GetText(const QLineEdit* edit, int count)
{
    if (!edit || count <= 0)
        return std::string();
    const QString text = edit->text();
    QByteArray bytes;
    if (!dialogtext_Unchanged(edit, text, bytes))
        bytes = text.toUtf8();
    return std::string(bytes.constData(), TEXT_WholeLength(bytes.constData(), size_t(bytes.size()), size_t(count)));
}

void DLG_SetText(QLineEdit* edit, const char* text)
{
    if (!edit)
        return;
    edit->setProperty(dialogtext_WRITTEN, QByteArray(text ? text : ""));
    const QString shown = dialogtext_Shown(text ? text : "");
    // What an edit takes limits typing; a text the field holds shows whole.
    if (shown.size() > edit->maxLength())
        edit->setMaxLength(int(shown.size()));
    edit->setText(shown);
}

void DLG_LimitBytes(QLineEdit* edit, int count)
{
    if (edit && count > 0)
        edit->setValidator(new CByteLimit(edit, count));
}

FieldRefusal DLG_CheckTexts(const std::vector<TextLimit>& fields)
{
    for (const TextLimit& field : fields) {
        if (!field.edit)
            continue;
        const QString text = field.edit->text();
        QByteArray bytes;
        if (dialogtext_Unchanged(field.edit, text, bytes))
            continue;
        const QString written = dialogtext_Shown(bytes.constData());
        bytes = text.toUtf8();
        if (bytes.size() <= field.count || !dialogtext_CutTakesUntouched(written, text, field.count))
            continue;
        const int over = int(bytes.size()) - field.count;
        char counts[160];
        TEXT_Format(counts, sizeof(counts), "%d bytes of UTF-8 (a letter of an older map takes two or three). ",
                    int(bytes.size()));
        char keeps[160];
        TEXT_Format(keeps, sizeof(keeps), " keeps at most %d bytes: shorten it by %d byte%s.", field.count, over,
                    over == 1 ? "" : "s");
        return {field.edit, field.name + ": \"" + bytes.toStdString() + "\" takes " + counts + field.name + keeps};
    }
    return {};
}

std::string DLG_FieldName(const QLabel* caption)
{
    std::string name = caption ? caption->text().toStdString() : std::string();
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.pop_back();
    return name;
}
