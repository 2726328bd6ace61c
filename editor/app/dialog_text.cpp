// The texts of the dialogs' edits and the fields of fixed size they go into:
// a field counts bytes of UTF-8, where an edit counts characters.
#include "editor/app/dialog_support.h"

#include "core/text.h"

#include <QLineEdit>
#include <QStringView>
#include <QValidator>
#include <QVariant>

#include <algorithm>

namespace {

// The bytes an edit's text was written from (DLG_SetText).
constexpr const char* dialogtext_WRITTEN = "quarnWrittenText";

bool dialogtext_Unchanged(const QLineEdit* edit, const QString& text, QByteArray& written)
{
    const QVariant property = edit->property(dialogtext_WRITTEN);
    if (!property.isValid())
        return false;
    written = property.toByteArray();
    return text == QString::fromUtf8(written);
}

// Keeps an edit's text within a number of bytes of UTF-8. Where a change
// goes past them, the characters just before the cursor -- those typed or
// pasted last -- go, whole, so that the edit keeps what was there and what
// fits of the beginning of the paste. A text written by the dialog and left
// as it was stays whole: it is stored so.
class CByteLimit : public QValidator {
public:
    CByteLimit(QLineEdit* edit, int count) : QValidator(edit), m_edit(edit), m_count(count) {}

    State validate(QString& input, int& pos) const override
    {
        qsizetype bytes = input.toUtf8().size();
        QByteArray written;
        if (bytes <= m_count || dialogtext_Unchanged(m_edit, input, written))
            return Acceptable;
        pos = std::clamp(pos, 0, int(input.size()));
        while (bytes > m_count && !input.isEmpty()) {
            const int at = pos > 0 ? pos : int(input.size());
            const int n = at >= 2 && input[at - 1].isLowSurrogate() && input[at - 2].isHighSurrogate() ? 2 : 1;
            bytes -= QStringView(input).mid(at - n, n).toUtf8().size();
            input.remove(at - n, n);
            if (at == pos)
                pos -= n;
        }
        return Acceptable;
    }

private:
    const QLineEdit* m_edit;
    qsizetype m_count;
};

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
    edit->setText(QString::fromUtf8(text));
}

void DLG_LimitBytes(QLineEdit* edit, int count)
{
    if (edit && count > 0)
        edit->setValidator(new CByteLimit(edit, count));
}
