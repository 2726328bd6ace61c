/*
 * Builds the dialogs' controls, each named by its numeric identifier so that DLG_Find can reach
 * it, and wires OK so that a check may refuse a field before anything is stored. Number fields are
 * read and checked through PAGEFIELD_Check, one field at a time in vector order. DLG_SetCheck
 * records a mixed state in the "dlgMixed" property, which CCheckBox reads when it is clicked. The
 * property sheet keeps a factory, a page slot and a holder tab at one index each. A page is built
 * the first time its tab becomes current. OK checks every built page before any page applies, and
 * Cancel resets the built pages.
 */
#include "editor/app/dialog_support.h"

#include "core/text.h"
#include "editor/app/ui_seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdarg>

QLineEdit* DLG_Edit(QWidget* parent, int id, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // A positive maxLength caps both the characters the edit takes and its UTF-8 bytes at that one
    // number; zero or less leaves both open.
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
        DLG_LimitBytes(edit, maxLength);
    }
    return edit;
}

namespace {

// A box that can show "left as it is" for elements that differ. A click
// ticks an unticked box and clears a ticked one, as a person expects: the
// in-between state, which OK passes over, comes back in the round only on a
// box that showed it when the dialog opened.
class CCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override
    {
        if (!isTristate()) {
            QCheckBox::nextCheckState();
            return;
        }
        switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(Qt::Checked);
            break;
        case Qt::Checked:
            // "dlgMixed" is true only when DLG_SetCheck was given a negative state, so only such a
            // box goes from Checked back to PartiallyChecked.
            setCheckState(property("dlgMixed").toBool() ? Qt::PartiallyChecked : Qt::Unchecked);
            break;
        default:
            setCheckState(Qt::Unchecked);
            break;
        }
    }
};

} // namespace

QCheckBox* DLG_Check(QWidget* parent, int id, const char* label, bool triState)
{
    auto* box = new CCheckBox(label, parent);
    box->setObjectName(QString::number(id));
    box->setTristate(triState);
    return box;
}

QComboBox* DLG_Combo(QWidget* parent, int id, std::initializer_list<const char*> items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    for (const char* item : items)
        combo->addItem(item);
    // With no current item the combo shows blank until the dialog selects the gathered value.
    combo->setCurrentIndex(-1);
    return combo;
}

QLabel* DLG_Label(QWidget* parent, int id, const char* text)
{
    auto* label = new QLabel(text, parent);
    // An id of 0 leaves the label unnamed, so it is never found by identifier.
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

QPushButton* DLG_Button(QWidget* parent, int id, const char* text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // In a QDialog a push button is otherwise auto-default, and Enter would press the focused
    // button instead of OK.
    button->setAutoDefault(false);
    return button;
}

void DLG_Refuse(QWidget* dialog, const FieldRefusal& refusal)
{
    EDITOR_MessageBox(dialog, refusal.text.c_str(), "QuarnEd", MB_ICONEXCLAMATION);
    // A refusal without a field only shows its message.
    if (!refusal.field)
        return;
    refusal.field->setFocus(Qt::OtherFocusReason);
    // Only a line edit has its text selected; any other control just takes the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(refusal.field))
        edit->selectAll();
}

void DLG_KeepOnScreen(QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect placed = window->frameGeometry();
    // The left edge is clamped between the area's left and the last left that still fits. In a
    // 0..1919 area, an 800-wide window at 1500 moves to min(1500, 1120) = 1120. A 2000-wide window
    // gets min(left, -80) and is then raised to 0, keeping its left edge in sight.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    // A window already inside the area is not moved.
    if (placed.topLeft() != window->frameGeometry().topLeft())
        window->move(placed.topLeft());
}

QWidget* DLG_OkCancel(QDialog* dialog, std::function<FieldRefusal()> check)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setObjectName(QString::number(DLG_IDOK));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(DLG_IDCANCEL));
    // The check runs first on every OK; a non-empty refusal text keeps the dialog open, and only
    // an empty one reaches accept().
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, [dialog, check] {
        if (check) {
            const FieldRefusal refusal = check();
            if (!refusal.text.empty()) {
                DLG_Refuse(dialog, refusal);
                return;
            }
        }
        dialog->accept();
    });
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// A null edit reads as empty text.
static std::string dlg_Typed(const QLineEdit* edit)
{
    return edit ? edit->text().toStdString() : std::string();
}

FieldRefusal DLG_CheckNumbers(const std::vector<NumberField>& fields)
{
    for (const NumberField& field : fields) {
        const std::string text = dlg_Typed(field.edit);
        // An empty optional field is skipped. An empty required field still goes to
        // PAGEFIELD_Check, which decides on it.
        if (field.optional && text.empty())
            continue;
        double value = 0.0;
        PageRefusal refusal;
        // The first refused field ends the loop, so later fields are not checked; the value read
        // is thrown away.
        if (!PAGEFIELD_Check(0, field.range, text, value, refusal))
            return {field.edit, refusal.text};
    }
    return {};
}

bool DLG_ReadNumber(const QLineEdit* edit, double& value)
{
    return PAGEFIELD_Number(dlg_Typed(edit), value);
}

bool DLG_ReadNumber(const NumberField& field, double& value)
{
    PageRefusal refusal;
    // The same range check as DLG_CheckNumbers applies, so an out-of-range number gives false as
    // well; its refusal text is dropped.
    return PAGEFIELD_Check(0, field.range, dlg_Typed(field.edit), value, refusal);
}

FieldRefusal DLG_RefuseNumber(const NumberField& field, const char* format)
{
    return {field.edit, PAGEFIELD_Refuse(0, field.range, format, dlg_Typed(field.edit)).text};
}

void DLG_SetTextF(QLineEdit* edit, const char* format, ...)
{
    // The text is formatted into 512 bytes, with sizeof giving TEXT_FormatV its bound, and is then
    // written through DLG_SetText, which records the written bytes.
    char text[512];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    DLG_SetText(edit, text);
}

int DLG_GetCheck(const QCheckBox* box)
{
    // A null box reads as -1, the same as indeterminate.
    if (!box)
        return -1;
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::Unchecked:
        return 0;
    default:
        return -1;
    }
}

void DLG_SetCheck(QCheckBox* box, int state)
{
    if (!box)
        return;
    // Setting 0 or 1 clears the mixed mark, so that box then only toggles between ticked and
    // unticked.
    box->setProperty("dlgMixed", state < 0);
    box->setCheckState(state > 0 ? Qt::Checked : state == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
}

void DLG_SetCheckFromBit(QCheckBox* box, const Gathered<bool>& bit)
{
    // A common bit gives 0 or 1; an unset or mixed bit shows indeterminate.
    DLG_SetCheck(box, bit.state == GATHER_COMMON ? int(bit.value) : -1);
}

void GatheredText::Add(const char* next)
{
    // The first text is kept as the value. A later text that differs ignoring case makes the field
    // mixed for good: "Stone", then "STONE", stays common with "Stone", and a following "wood"
    // makes it mixed.
    if (state == GATHER_UNSET) {
        state = GATHER_COMMON;
        value = next;
    } else if (state == GATHER_COMMON && !TEXT_EqualNoCase(value.c_str(), next)) {
        state = GATHER_MIXED;
    }
}

// ---------------------------------------------------------------------------
// Up-down buttons.

CUpDown::CUpDown(QWidget* parent, int id, QLineEdit* buddy, int minimum, int maximum, bool writesBuddy)
    : QWidget(parent), m_buddy(buddy), m_minimum(minimum), m_maximum(maximum), m_position(minimum),
      m_writesBuddy(writesBuddy)
{
    setObjectName(QString::number(id));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    // A held arrow repeats its clicked signal, stepping repeatedly.
    m_up->setAutoRepeat(true);
    m_up->setFixedSize(16, 11);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setFixedSize(16, 11);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    // Each click steps from Current(), and SetPosition clamps the result. With a typed 500 and a
    // maximum of 100, up gives SetPosition(501) and writes 100.
    connect(m_up, &QToolButton::clicked, this, [this] { SetPosition(Current() + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { SetPosition(Current() - 1); });
}

int CUpDown::Current() const
{
    // An integer spin steps from the number its field shows, whether the
    // page put it there or the user typed it: the field is what OK stores.
    if (m_writesBuddy && m_buddy) {
        bool number = false;
        // The text is trimmed before it is parsed: " 12 " reads 12, while "1.5" or an empty field
        // falls back to m_position. The value read is not clamped here.
        const int shown = m_buddy->text().trimmed().toInt(&number);
        if (number)
            return shown;
    }
    return m_position;
}

void CUpDown::SetPosition(int position)
{
    // std::clamp needs m_minimum not above m_maximum.
    m_position = std::clamp(position, m_minimum, m_maximum);
    if (m_writesBuddy && m_buddy)
        m_buddy->setText(QString::number(m_position));
    // onChange runs even when the clamp left the position as it was.
    if (onChange)
        onChange(m_position);
}

// ---------------------------------------------------------------------------
// Property sheets.

CPropertySheet::CPropertySheet(QWidget* parent, const char* caption) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // The sheet is as wide as its tabs: a page whose tab scrolled out of
    // sight behind arrows would be one a user never finds.
    m_tabs->setUsesScrollButtons(false);
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(DLG_IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(DLG_IDCANCEL));
    // OK goes through Ok() rather than accept(), so that the pages' checks run first.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    // Build does nothing for a page already built, so each factory runs at most once.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { Build(index); });
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(const char* title, std::function<CSheetPage*()> factory)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    m_factories.push_back(std::move(factory));
    m_pages.push_back(nullptr);
    m_holders.push_back(holder);
    // Adding the first tab makes it current; with signals blocked, that tab is not built until
    // ShowPage or a tab change builds it.
    const bool blocked = m_tabs->blockSignals(true);
    m_tabs->addTab(holder, QString::fromUtf8(title));
    m_tabs->blockSignals(blocked);
}

void CPropertySheet::Build(int index)
{
    if (index < 0 || size_t(index) >= m_pages.size() || m_pages[size_t(index)])
        return;
    CSheetPage* page = m_factories[size_t(index)]();
    m_pages[size_t(index)] = page;
    // Adding the page to the holder's layout reparents it into the tab; Init runs only after that.
    m_holders[size_t(index)]->layout()->addWidget(page);
    page->Init();
}

void CPropertySheet::ShowPage(int index)
{
    m_tabs->setCurrentIndex(index);
    // setCurrentIndex signals only when the index changes, so the tab already current, as tab 0 is
    // at Run, is built here.
    Build(index);
}

CSheetPage* CPropertySheet::Page(int index) const
{
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)] : nullptr;
}

bool CPropertySheet::Run()
{
    ShowPage(0);
    return exec() == QDialog::Accepted;
}

void CPropertySheet::Ok()
{
    // Pages whose tab was never shown were never built; they are neither checked nor applied.
    for (size_t index = 0; index < m_pages.size(); ++index) {
        if (!m_pages[index])
            continue;
        const FieldRefusal refusal = m_pages[index]->Check();
        if (refusal.text.empty())
            continue;
        // The refusing page is brought forward before the message, so that the field it focuses is
        // visible.
        ShowPage(int(index));
        DLG_Refuse(this, refusal);
        return;
    }
    // Pages apply in tab order, only once every built page has passed its check.
    for (CSheetPage* page : m_pages)
        if (page)
            page->Apply();
    accept();
}

void CPropertySheet::reject()
{
    for (CSheetPage* page : m_pages)
        if (page)
            page->Reset();
    QDialog::reject();
}

void CPropertySheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the sheet is shown its geometry is not yet placed, so it is kept on screen only while
    // visible.
    if (isVisible())
        DLG_KeepOnScreen(this);
}

CPropertySheet* DLG_SheetOf(QWidget* page)
{
    // The page itself is tested first, then each parent up to the top.
    for (QWidget* widget = page; widget; widget = widget->parentWidget())
        if (auto* sheet = dynamic_cast<CPropertySheet*>(widget))
            return sheet;
    return nullptr;
}
