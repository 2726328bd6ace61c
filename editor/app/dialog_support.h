// What the editor's dialogs share: controls made with their identifiers as
// object names, edits read the way the dialogs read them (a number of
// characters at most), the number fields checked before OK stores anything,
// up-down buttons beside an edit, the gathered value of a field over several
// edited elements (unset, common or mixed), and the property sheet whose
// pages are built when first shown, applied in order on OK and reset on
// Cancel.
#pragma once

#include "editor/model/editing/page_fields.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The dialogs' OK and Cancel buttons are named as their identifiers.
constexpr int DLG_IDOK = 1;
constexpr int DLG_IDCANCEL = 2;

QLineEdit* DLG_Edit(QWidget* parent, int id, int maxLength = 0);
QCheckBox* DLG_Check(QWidget* parent, int id, const char* label, bool triState = true);
QComboBox* DLG_Combo(QWidget* parent, int id, std::initializer_list<const char*> items);
QLabel* DLG_Label(QWidget* parent, int id, const char* text);
QPushButton* DLG_Button(QWidget* parent, int id, const char* text);

// A field that a dialog cannot store, and what the user is told about it.
struct FieldRefusal {
    QWidget* field = nullptr;
    std::string text; // empty: nothing refused
};

// The refusal told: a message over the dialog, then the field takes the
// focus with its text selected, ready to be typed over.
void DLG_Refuse(QWidget* dialog, const FieldRefusal& refusal);

// A window moved back inside its screen's free area where it passes an edge
// (its size kept; one taller or wider than the area keeps its top or left
// edge in sight, where its title and first fields are).
void DLG_KeepOnScreen(QWidget* window);

// OK and Cancel (named 1 and 2) wired to accept and reject. With a check,
// OK first asks it: a refused field is told (DLG_Refuse) and the dialog
// stays open, nothing stored.
QWidget* DLG_OkCancel(QDialog* dialog, std::function<FieldRefusal()> check = {});

// A number field: its edit and what it takes. An empty optional field
// leaves the value as it is (a field the edited elements differ in).
struct NumberField {
    QLineEdit* edit;
    FieldRange range;
    bool optional = false;
};

// The refusal of the first field whose whole text does not read as a number
// within its range (none refused: an empty text).
FieldRefusal DLG_CheckNumbers(const std::vector<NumberField>& fields);
// The number the whole text of a checked field reads as; false when it is
// empty (or reads as none).
bool DLG_ReadNumber(const QLineEdit* edit, double& value);
// The field's number when it is one the field takes; false when it is empty
// or would be refused (a preview of what is being typed shows such a field
// as it is stored).
bool DLG_ReadNumber(const NumberField& field, double& value);
// The refusal of a field whose number the check of its range let through but
// what it would do cannot be: the format (with the field's name and the
// typed text, in that order), then what the field takes.
FieldRefusal DLG_RefuseNumber(const NumberField& field, const char* format);

// The control of a dialog by identifier, or null.
template <class T> T* DLG_Find(const QWidget* root, int id)
{
    return root ? root->findChild<T*>(QString::number(id)) : nullptr;
}

// An edit's text as UTF-8, cut at a whole character to at most count bytes
// (the reading of a field of count + 1 bytes), and written. Bytes that are
// no UTF-8 (older maps' texts) show as the characters of the Western Windows
// code page they stand for; a text written by DLG_SetText and left as it
// was reads back as the very bytes it was written from.
std::string DLG_GetText(const QLineEdit* edit, int count);
void DLG_SetText(QLineEdit* edit, const char* text);
// What can be typed into the edit: at most count bytes of UTF-8, what a
// field of count + 1 bytes keeps. A character typed past it is refused, a
// paste keeps what fits of its beginning, whole characters each. A written
// text already longer (an older map's) is not cut: characters can be taken
// from it, and added only once it is within the count. DLG_Edit limits its
// edits so, in bytes as many as the characters it is given.
void DLG_LimitBytes(QLineEdit* edit, int count);
// A text field checked at OK: its edit, the bytes of UTF-8 it keeps (as
// DLG_GetText reads it) and its name as its caption has it.
struct TextLimit {
    QLineEdit* edit;
    int count;
    std::string name;
};
// The refusal of the first field whose text was changed, takes more bytes
// of UTF-8 than the field keeps, and would lose to the cut characters that
// were not edited: an older map's text, whose letters took a byte each,
// edited but still too long. Such a text is refused rather than cut; what
// was typed or pasted past the field alone is cut as DLG_GetText reads it.
FieldRefusal DLG_CheckTexts(const std::vector<TextLimit>& fields);
// A caption's text without its colon ("Argument 0:" names "Argument 0").
std::string DLG_FieldName(const QLabel* caption);
void DLG_SetTextF(QLineEdit* edit, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A three-state box: 1 checked, 0 unchecked, -1 indeterminate.
int DLG_GetCheck(const QCheckBox* box);
void DLG_SetCheck(QCheckBox* box, int state);

// Up-down buttons beside an edit: a position in a range. An integer spin
// writes its position into the edit itself; the others call onChange.
class CUpDown : public QWidget {
public:
    CUpDown(QWidget* parent, int id, QLineEdit* buddy, int minimum, int maximum, bool writesBuddy);
    void SetPosition(int position);
    int Position() const { return m_position; }
    // Where an arrow steps from: an integer spin's field as it reads now
    // (its position while the field holds no number), else the position.
    int Current() const;
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    std::function<void(int)> onChange;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum, m_maximum, m_position;
    bool m_writesBuddy;
};

// A field gathered over the edited elements.
enum GatherState { GATHER_UNSET, GATHER_COMMON, GATHER_MIXED };

template <class T> struct Gathered {
    GatherState state = GATHER_UNSET;
    T value{};
    void Add(const T& next)
    {
        if (state == GATHER_UNSET) {
            state = GATHER_COMMON;
            value = next;
        } else if (state == GATHER_COMMON && !(value == next)) {
            state = GATHER_MIXED;
        }
    }
    bool Common() const { return state == GATHER_COMMON; }
};

// Texts compare without regard to case.
struct GatheredText {
    GatherState state = GATHER_UNSET;
    std::string value;
    void Add(const char* next);
    bool Common() const { return state == GATHER_COMMON; }
};

// A check box of a bit gathered over the elements.
void DLG_SetCheckFromBit(QCheckBox* box, const Gathered<bool>& bit);

// ---------------------------------------------------------------------------
// Property sheets.

class CSheetPage : public QWidget {
public:
    CSheetPage() = default;
    // Fills the controls (the page is shown for the first time).
    virtual void Init() = 0;
    // OK, before any page applies: the first field this page cannot apply.
    virtual FieldRefusal Check() { return {}; }
    // OK: writes the controls back.
    virtual void Apply() {}
    // Cancel.
    virtual void Reset() {}
};

class CPropertySheet : public QDialog {
public:
    CPropertySheet(QWidget* parent, const char* caption);
    ~CPropertySheet() override;
    // A page made by the factory when its tab is first shown.
    void AddPage(const char* title, std::function<CSheetPage*()> factory);
    // Shows the first page and runs the sheet; true on OK.
    bool Run();
    // The page of that tab once built, or null.
    CSheetPage* Page(int index) const;
    QTabWidget* Tabs() const { return m_tabs; }
    void ShowPage(int index);
    // Cancel, the close box and Escape: the opened pages reset.
    void reject() override;
    // A page that needs more room grows the sheet: it stays inside the
    // screen.
    void resizeEvent(QResizeEvent* event) override;
    // OK: when a page refuses a field, that page is shown, a message says
    // why, the field takes the focus and nothing is applied; else every
    // opened page applies in order and the sheet closes.
    void Ok();

private:
    void Build(int index);

    QTabWidget* m_tabs;
    std::vector<std::function<CSheetPage*()>> m_factories;
    std::vector<CSheetPage*> m_pages;
    std::vector<QWidget*> m_holders;
};

// The sheet that holds a page (its parent chain), or null.
CPropertySheet* DLG_SheetOf(QWidget* page);
