// The list menus that replace a few operations of CSubMenu: the Workshop
// lists, quick play, load game, the time- and score-attack lists and their
// map menus, the leaderboards, the gallery, the settings, controls, game-pad
// and video menus, the two pause menus and the level statistics.
#pragma once

#include "game/frontend/board_name.h"
#include "game/frontend/menus/menu_classes.h"
#include "services/leaderboard_store.h"

// The refreshing flag both subscribed-content lists share.
class CSubscribedListMenu : public CSubMenu {
public:
    bool HandleEvent(const InputEvent& event) override;
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
    bool IsReady() override { return !m_refreshing; }
    uint8_t IsRefreshing() const { return m_refreshing; }
    void SetRefreshing(uint8_t refreshing) { m_refreshing = refreshing; }

private:
    uint8_t m_refreshing = 1;
};

class CSubscribedModsMenu : public CSubscribedListMenu {
public:
    void Open() override;
    // Unless refreshing: the enabled mods into the configuration file, and
    // the restart question when that changed it.
    void Close() override;
};

class CSubscribedMapsMenu : public CSubscribedListMenu {
};

class CQuickPlayMenu : public CSubMenu {
public:
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
};

class CLoadGameMenu : public CSubMenu {
public:
    void Open() override;
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
};

class CTimeAttackMenu : public CSubMenu {
public:
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
    uint32_t GetMaxVisibleItems() const override { return 9; }
};

class CScoreAttackMenu : public CSubMenu {
public:
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
    uint32_t GetMaxVisibleItems() const override { return 9; }
};

// The map menus of the two attack modes (1 time attack, 2 score attack).
class CStartAttackMapMenu : public CSubMenu {
public:
    explicit CStartAttackMapMenu(uint32_t attackMode) : m_attackMode(attackMode) {}
    void Open() override;

private:
    uint32_t m_attackMode;
};

class CStartTimeAttackMapMenu : public CStartAttackMapMenu {
public:
    CStartTimeAttackMapMenu() : CStartAttackMapMenu(1) {}
};

class CStartScoreAttackMapMenu : public CStartAttackMapMenu {
public:
    CStartScoreAttackMapMenu() : CStartAttackMapMenu(2) {}
};

class CLeaderboardMenu : public CSubMenu {
public:
    explicit CLeaderboardMenu(int32_t attackMode) : m_attackMode(attackMode) {}
    bool HandleEvent(const InputEvent& event) override;
    void Open() override;
    // Deletes every row.
    void Close() override;
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
    void DrawControlHints() override;
    uint32_t GetMaxVisibleItems() const override { return 10; }
    uint32_t GetItemHeight() const override { return 32; }
    bool IsReady() override;
    // Asks for the board once the handler is free, when it was busy as the
    // menu opened.
    void Tick() override;
    int32_t GetRequestKind() const { return m_requestKind; }
    int32_t GetAttackMode() const { return m_attackMode; }
    // The board this menu lists: the selected map's, of its mode.
    const char* GetBoardName() const { return m_boardName; }

private:
    void RequestBoard();

    int32_t m_requestKind = LEADERBOARDREQUEST_GLOBAL;
    int32_t m_rangeStart = 0;
    int32_t m_rangeEnd = 50;
    int32_t m_attackMode;
    char m_boardName[BOARDNAME_SIZE] = "";
    bool m_boardRequested = false;
};

class CGalleryMenu : public CSubMenu {
public:
    // Builds the 50 rows from the profile's medals.
    void Open() override;
    // Deletes every row.
    void Close() override;
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
};

class CSettingsMenu : public CSubMenu {
public:
    void Tick() override;
    void Open() override;

private:
    // Moves the selection off a disabled row; true when it moved.
    bool SkipDisabledRow();
};

class CControlsMenu : public CSubMenu {
public:
    void Open() override;
};

class CGamepadMenu : public CSubMenu {
public:
    void Open() override;
};

class CVideoMenu : public CSubMenu {
public:
    void Open() override;
};

class CPauseMenu : public CSubMenu {
public:
    bool HandleEvent(const InputEvent& event) override;
    void Close() override;
};

class CAttackPauseMenu : public CSubMenu {
public:
    void Open() override;
    void Close() override;
};

class CStatisticsMenu : public CSubMenu {
public:
    bool HandleEvent(const InputEvent& event) override;
    void Open() override;
    uint32_t GetMaxVisibleItems() const override { return 9; }
};
