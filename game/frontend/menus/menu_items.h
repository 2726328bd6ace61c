// Menu rows: CMenuItem holds what every row has (label, description,
// rectangle, flags) and the operations through which the menus draw, select
// and activate it; the 33 row classes below say what each kind shows and
// does. Rows that leave the menus for play arm the menu system's pending
// action (menu_Launch, menu_Fade).
#pragma once

#include <cstddef>
#include <cstdint>

struct TextureRecord;

constexpr int MENUITEM_LABEL_SIZE = 32;
constexpr int MENUITEM_DESCRIPTION_SIZE = 64;
constexpr int MENUITEM_PATH_SIZE = 260;
constexpr int MENUITEM_COMMAND_SIZE = 512;
constexpr int MENUITEM_VALUE_SIZE = 256;

// Row flag bits.
constexpr uint32_t ITEMFLAG_DISABLED = 1;        // grey, never selected or hit
constexpr uint32_t ITEMFLAG_UNSELECTABLE = 2;    // normal colours, skipped
constexpr uint32_t ITEMFLAG_NEW = 4;             // "menu_new.png" badge
constexpr uint32_t ITEMFLAG_COMING_SOON = 8;     // "menu_comingsoon.png" badge
constexpr uint32_t ITEMFLAG_IN_DEVELOPMENT = 16; // "menu_indevelopment.png" badge
constexpr uint32_t ITEMFLAG_WORKSHOP_MAP = 32;   // quick-play row of a subscribed map

// Control hints of the footer.
enum MenuControlHint : uint32_t {
    CONTROLHINT_SELECT = 0,
    CONTROLHINT_BEGIN = 1,
    CONTROLHINT_CHANGE = 2,
};

// What GetValueText fills; the caller clears it first.
struct MenuItemValue {
    char text[MENUITEM_VALUE_SIZE];
    uint32_t mode;               // the font's measuring mode
    TextureRecord* leftIcon;     // before the value text
    TextureRecord* valueIcon;    // at the value column's end
    uint8_t arrows;              // change arrows around the selected value
};

class CMenuItem {
public:
    CMenuItem() = default;
    virtual ~CMenuItem() = default;
    CMenuItem(const CMenuItem&) = delete;
    CMenuItem& operator=(const CMenuItem&) = delete;

    // The left text (the label) and a right text placed rightOffset units
    // (of the unscaled font) after the left text's start; the caller clears
    // the outputs.
    virtual void GetDisplayText(char* left, char* right, size_t size, uint32_t* leftMode, uint32_t* rightMode,
                                float* rightOffset);
    virtual void GetValueText(MenuItemValue&) {}
    // True while a menu is open and this row is the top menu's selection.
    bool IsSelected() const;
    virtual bool IsAdjustable() const { return false; }
    // Bits 0 and 1 of GetFlags both clear.
    virtual bool IsSelectable() const;
    virtual void Activate(bool) {}
    virtual uint32_t GetControlHint() const { return CONTROLHINT_SELECT; }
    virtual const char* GetLabel() const { return m_label; }
    // At most 31 characters.
    virtual void SetLabel(const char* label);
    const char* GetDescription() const { return m_description; }
    // At most 63 characters.
    void SetDescription(const char* description);
    void GetRect(int32_t rect[4]) const;
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    const int32_t* GetRectValues() const { return m_rect; }
    virtual uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

protected:
    char m_label[MENUITEM_LABEL_SIZE] = {};
    char m_description[MENUITEM_DESCRIPTION_SIZE] = {};
    int32_t m_rect[4] = {};
    uint32_t m_flags = 0;
};

// ---------------------------------------------------------------- navigation and plain rows

class CNextMenuMenuItem : public CMenuItem {
public:
    explicit CNextMenuMenuItem(const char* target = "");
    void Activate(bool reverse) override;
    const char* GetTarget() const { return m_target; }

private:
    char m_target[64] = {};
};

// Disabled while the last input came from a game pad.
class CControlSettingsMenuItem : public CNextMenuMenuItem {
public:
    using CNextMenuMenuItem::CNextMenuMenuItem;
    uint32_t GetFlags() const override;
};

// Disabled while the last input did not come from a game pad.
class CGamepadSettingsMenuItem : public CNextMenuMenuItem {
public:
    using CNextMenuMenuItem::CNextMenuMenuItem;
    uint32_t GetFlags() const override;
};

class CBackMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

// Close modes of a command row.
enum CommandCloseMode : uint32_t {
    COMMANDCLOSE_STAY = 0,
    COMMANDCLOSE_TOP = 1,
    COMMANDCLOSE_ALL = 2,
};

class CCommandMenuItem : public CMenuItem {
public:
    CCommandMenuItem(const char* command, uint32_t closeMode);
    void Activate(bool reverse) override;
    const char* GetCommand() const { return m_command; }

private:
    char m_command[MENUITEM_COMMAND_SIZE] = {};
    uint32_t m_closeMode;
};

// An empty spacer: no text, never selectable.
class CBlankMenuItem : public CMenuItem {
public:
    void GetDisplayText(char*, char*, size_t, uint32_t*, uint32_t*, float*) override {}
    bool IsSelectable() const override { return false; }
    const char* GetLabel() const override { return ""; }
    void SetLabel(const char*) override {}
};

class CQuitToTitleMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

class CConfirmQuicksaveMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

class CRestartMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

class CQuitToAttackMenuMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

// ---------------------------------------------------------------- settings rows

// Value styles of the bool and int rows.
enum MenuValueStyle : uint32_t {
    VALUESTYLE_PLAIN = 0,
    VALUESTYLE_OFF_ON = 1,
    VALUESTYLE_NO_YES = 2,
    VALUESTYLE_FALSE_TRUE = 3,
    VALUESTYLE_DISABLED_ENABLED = 4,
    VALUESTYLE_ANISOTROPY = 7,
    VALUESTYLE_MULTISAMPLE = 8,
    VALUESTYLE_SPEAKERS = 9,
    VALUESTYLE_CAMERA = 10,
};

// Replaces the value string by the style's text for the integer x.
void menu_StyleValueText(char (&text)[MENUITEM_VALUE_SIZE], uint32_t style, int32_t x);

class CBoolCVarMenuItem : public CMenuItem {
public:
    CBoolCVarMenuItem(const char* cvar, uint32_t style);
    void GetValueText(MenuItemValue& value) override;
    bool IsAdjustable() const override { return true; }
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_CHANGE; }

private:
    char m_cvar[32] = {};
    uint32_t m_style;
};

class CIntCVarMenuItem : public CMenuItem {
public:
    CIntCVarMenuItem(const char* cvar, int32_t minimum, int32_t maximum, int32_t step, uint32_t style);
    void GetValueText(MenuItemValue& value) override;
    bool IsAdjustable() const override { return true; }
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_CHANGE; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }

protected:
    char m_cvar[32] = {};
    int32_t m_minimum, m_maximum, m_step;
    uint32_t m_style;
};

class CFloatCVarMenuItem : public CMenuItem {
public:
    CFloatCVarMenuItem(const char* cvar, float minimum, float maximum, float step);
    void GetValueText(MenuItemValue& value) override;
    bool IsAdjustable() const override { return true; }
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_CHANGE; }

private:
    char m_cvar[32] = {};
    float m_minimum, m_maximum, m_step;
};

// The crosshair's name in a string variable; cycles None, first, ..., last.
class CCrosshairMenuItem : public CIntCVarMenuItem {
public:
    explicit CCrosshairMenuItem(const char* cvar);
    void GetValueText(MenuItemValue& value) override;
    void Activate(bool reverse) override;
};

// The display mode whose index is the variable's value.
class CVideoModeMenuItem : public CIntCVarMenuItem {
public:
    CVideoModeMenuItem(const char* cvar, int32_t minimum, int32_t maximum, int32_t step);
    void GetValueText(MenuItemValue& value) override;
};

// The action bound to one game-pad button; cycles through ten actions.
class CGamepadBindingMenuItem : public CMenuItem {
public:
    explicit CGamepadBindingMenuItem(uint16_t button);
    void GetValueText(MenuItemValue& value) override;
    bool IsAdjustable() const override { return true; }
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_CHANGE; }
    // At most 255 characters.
    void SetActionName(const char* name);
    void SetActionIndex(uint32_t index) { m_actionIndex = index; }
    uint32_t GetActionIndex() const { return m_actionIndex; }
    const char* GetActionName() const { return m_actionName; }
    uint16_t GetButton() const { return m_button; }

private:
    uint16_t m_button;
    char m_actionName[256] = "None";
    uint32_t m_actionIndex = 0;
};

// The key bound to a command; activating it opens the capture dialog.
class CBindingMenuItem : public CMenuItem {
public:
    CBindingMenuItem(const char* command, uint8_t hold);
    void GetValueText(MenuItemValue& value) override;
    void Activate(bool reverse) override;
    const char* GetCommand() const { return m_command; }
    uint8_t GetHold() const { return m_hold; }
    // At most 255 characters.
    void SetKeyName(const char* name);
    const char* GetKeyName() const { return m_keyName; }
    // The first key bound to the command, by its name; "???" when none.
    void RefreshKeyName();

private:
    char m_command[MENUITEM_COMMAND_SIZE] = {};
    char m_keyName[256] = {};
    uint8_t m_hold;
};

// Copies the display menu's pending values into the display settings and
// resets the device.
class CApplyMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

// Statistic kinds.
enum MenuStatistic : uint32_t {
    STATISTIC_KILLS = 11,
    STATISTIC_TREASURE = 12,
    STATISTIC_SECRETS = 13,
    STATISTIC_TIME = 14,
    STATISTIC_SCORE = 15,
    STATISTIC_MAP_SCORE = 16,
    STATISTIC_LONGEST_CHAIN = 17,
};

class CStatisticsMenuItem : public CMenuItem {
public:
    explicit CStatisticsMenuItem(uint32_t kind) : m_kind(kind) {}
    void GetValueText(MenuItemValue& value) override;

private:
    uint32_t m_kind;
};

// ---------------------------------------------------------------- rows that start play

class CEpisodeMenuItem : public CMenuItem {
public:
    explicit CEpisodeMenuItem(const char* firstMap);
    void Activate(bool reverse) override;

private:
    char m_firstMap[MENUITEM_PATH_SIZE] = {};
};

class CQuickPlayMenuItem : public CMenuItem {
public:
    explicit CQuickPlayMenuItem(const char* map);
    void GetValueText(MenuItemValue& value) override;
    void Activate(bool reverse) override;
    const char* GetMap() const { return m_map; }

private:
    char m_map[MENUITEM_PATH_SIZE] = {};
};

class CSkillMenuItem : public CMenuItem {
public:
    explicit CSkillMenuItem(uint32_t skill) : m_skill(skill) {}
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_BEGIN; }
    uint32_t GetSkill() const { return m_skill; }

private:
    uint32_t m_skill;
};

// A map of the time- or score-attack list; keeps the builder's constant
// name itself.
class CAttackMenuItem : public CMenuItem {
public:
    CAttackMenuItem(const char* map, uint32_t attackMode) : m_map(map), m_attackMode(attackMode) {}
    void Activate(bool reverse) override;
    const char* GetMap() const { return m_map; }

private:
    const char* m_map;
    uint32_t m_attackMode;
};

class CStartTimeAttackMapMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_BEGIN; }
};

class CStartScoreAttackMapMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
    uint32_t GetControlHint() const override { return CONTROLHINT_BEGIN; }
};

class CPlayTimeAttackMapReplayMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

class CPlayScoreAttackMapReplayMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

// The quicksave (is-autosave off) or an autosave slot.
class CLoadGameMenuItem : public CMenuItem {
public:
    CLoadGameMenuItem(int32_t autosave, uint8_t isAutosave) : m_autosave(autosave), m_isAutosave(isAutosave) {}
    void Activate(bool reverse) override;
    int32_t GetAutosave() const { return m_autosave; }
    uint8_t IsAutosave() const { return m_isAutosave; }
    uint8_t Exists() const { return m_exists; }
    void SetExists(uint8_t exists) { m_exists = exists; }
    // What the load game list shows for the slot.
    char mapText[MENUITEM_PATH_SIZE] = {};
    char timeText[MENUITEM_PATH_SIZE] = {};
    int32_t score = 0;

private:
    int32_t m_autosave;
    uint8_t m_isAutosave;
    uint8_t m_exists = 0;
};

class CConfirmQuickloadMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

// ---------------------------------------------------------------- content rows

constexpr const char* MENU_LOCKED_LABEL = "????????";

class CGalleryMenuItem : public CMenuItem {
public:
    explicit CGalleryMenuItem(const char* picture);
    void Activate(bool reverse) override;
    const char* GetPicture() const { return m_picture; }

private:
    char m_picture[MENUITEM_PATH_SIZE] = {};
};

class CSubscribedModMenuItem : public CMenuItem {
public:
    CSubscribedModMenuItem(const char* modFile, uint8_t enabled);
    void GetValueText(MenuItemValue& value) override;
    void Activate(bool reverse) override;
    const char* GetModFile() const { return m_modFile; }
    uint8_t IsEnabled() const { return m_enabled; }
    void SetEnabled(uint8_t enabled) { m_enabled = enabled; }

private:
    char m_modFile[MENUITEM_PATH_SIZE] = {};
    uint8_t m_enabled;
};

class CResetSubscribedContentMenuItem : public CMenuItem {
public:
    void Activate(bool reverse) override;
};

// Board kinds of a leaderboard row.
enum MenuBoardKind : uint32_t {
    BOARDKIND_TIME_ATTACK = 5,
    BOARDKIND_SCORE_ATTACK = 6,
};

class CLeaderboardMenuItem : public CMenuItem {
public:
    CLeaderboardMenuItem(uint32_t rank, uint32_t score, uint32_t boardKind, uint8_t isOwnEntry, uint64_t replayHandle,
                         uint8_t hasReplay);
    void GetDisplayText(char* left, char* right, size_t size, uint32_t* leftMode, uint32_t* rightMode,
                        float* rightOffset) override;
    void GetValueText(MenuItemValue& value) override;
    void Activate(bool reverse) override;
    uint64_t GetReplayHandle() const { return m_replayHandle; }
    uint8_t HasReplay() const { return m_hasReplay; }

private:
    uint32_t m_rank;
    uint32_t m_score;
    uint32_t m_boardKind;
    uint8_t m_isOwnEntry;
    uint64_t m_replayHandle;
    uint8_t m_hasReplay;
};

// A time-attack time in ticks as "%02d:%02d.%02d".
void menu_FormatAttackTime(char* out, size_t size, uint32_t ticks);
// A number with thousands separators.
void menu_FormatNumber(char* out, size_t size, uint32_t number);
