// The menu system: the menu list, the open-menu stack, the queue of menus
// waiting for a main-style menu, the input routing, the tick with the
// pending menu actions, and the frame.
#include "game/frontend/menus/menus.h"

#include "core/cvars.h"
#include "core/game.h"
#include "game/play/player_spawn.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/title.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/screen_flash.h"
#include "game/script/game_script.h"
#include "game/world/map.h"

// Owns every menu; MENU_Destruct deletes them. The open stack and the queue hold indices into this
// vector, and the back of the open stack is the top menu.
static std::vector<CMenu*> menu_menus;
static std::vector<uint32_t> menu_openMenus;
static std::vector<uint32_t> menu_queuedMenus;
// The map that START_MAP, START_ATTACK_MAP and PLAY_LEADERBOARD_REPLAY act on.
static char menu_selectedMapName[MENU_MAP_NAME_SIZE];
// The gallery picture by its name, found among the loading pictures each
// time it is wanted: loading into that list moves its records, and the
// paths that empty it (a map's loading screen, a storyboard, the credits)
// do not ask the menus. Empty while no picture is shown.
static char menu_galleryPicture[TEXTURE_NAME_SIZE];
static uint8_t menu_episodeStarted;
// Decides whether START_MAP goes through the workshop map path or the normal map change.
static uint8_t menu_workshopMap;
static uint8_t menu_leaderboardReplayReady;
// The action that menu_RunAction performs once the countdown passes 0; menu_actionArgument is
// passed along with it.
static uint32_t menu_pendingAction;
static uint32_t menu_actionArgument;
// Set to -1 while nothing is pending. Otherwise it holds the ticks left before the pending action
// runs.
static int32_t menu_countdown = -1;
// The snapshot of the menus taken at a launch, which MENU_Draw zooms during the countdown.
static TextureRecord menu_transitionPicture;
// Set while the menus are rendered into the transition picture, so that
// they, and not the old picture, are what it shows.
static bool menu_renderingTransition;

// Resets all of the state above and registers the display cvars' change callback.
void MENU_Construct()
{
    menu_galleryPicture[0] = 0;
    menu_episodeStarted = 0;
    menu_workshopMap = 0;
    menu_leaderboardReplayReady = 0;
    menu_pendingAction = MENUACTION_NONE;
    menu_actionArgument = 0;
    menu_countdown = -1;
    menu_transitionPicture = TextureRecord{};
    menu_selectedMapName[0] = 0;
    // The display menu's pending values re-enable its "Apply" row when they
    // change.
    for (CCVar* var : {static_cast<CCVar*>(&menu_displayfullscreen), static_cast<CCVar*>(&menu_displayvsync),
                       static_cast<CCVar*>(&menu_displayfov), static_cast<CCVar*>(&menu_displayvideomode)})
        var->SetChangeCallback(MENU_OnDisplaySettingChanged);
}

void MENU_Destruct()
{
    // Each menu deletes its rows.
    for (CMenu* menu : menu_menus)
        delete menu;
    menu_menus.clear();
    menu_openMenus.clear();
    menu_queuedMenus.clear();
    menu_galleryPicture[0] = 0;
    menu_pendingAction = MENUACTION_NONE;
    menu_countdown = -1;
}

std::vector<CMenu*>& MENU_GetMenus()
{
    return menu_menus;
}

std::vector<uint32_t>& MENU_GetOpenMenus()
{
    return menu_openMenus;
}

std::vector<uint32_t>& MENU_GetQueuedMenus()
{
    return menu_queuedMenus;
}

char* MENU_GetSelectedMapName()
{
    return menu_selectedMapName;
}

void MENU_SetLeaderboardReplayReady(uint8_t ready)
{
    menu_leaderboardReplayReady = ready;
}

uint8_t MENU_GetLeaderboardReplayReady()
{
    return menu_leaderboardReplayReady;
}

uint8_t MENU_GetEpisodeStarted()
{
    return menu_episodeStarted;
}

void MENU_SetEpisodeStarted(uint8_t started)
{
    menu_episodeStarted = started;
}

void menu_ClearPendingAction()
{
    menu_pendingAction = MENUACTION_NONE;
}

void menu_SetWorkshopMap(uint8_t workshop)
{
    menu_workshopMap = workshop;
}

void menu_SetGalleryPicture(const char* name)
{
    // A null name is stored as an empty name, which means that no picture is shown.
    TEXT_Copy(menu_galleryPicture, name ? name : "");
}

// Looks the picture up by name on every call. A failed lookup clears the name, so later calls
// return at once.
TextureRecord* MENU_GetGalleryPicture()
{
    if (!menu_galleryPicture[0])
        return nullptr;
    TextureRecord* picture = TEXTURE_FindTexture(menu_galleryPicture, TEXTURE_LOADING);
    // Its texture went with the list: nothing is left to show.
    if (!picture)
        menu_galleryPicture[0] = 0;
    return picture;
}

// The picture and its texture go (Escape, or the menus closed under it).
static void menu_TakeDownGalleryPicture()
{
    if (!menu_galleryPicture[0])
        return;
    // Frees every TEXTURE_LOADING texture, not only the gallery picture.
    TEXTURE_FreeTextures(TEXTURE_LOADING);
    menu_galleryPicture[0] = 0;
}

uint32_t MENU_GetPendingAction()
{
    return menu_pendingAction;
}

int32_t MENU_GetCountdown()
{
    return menu_countdown;
}

// A linear, case-insensitive search that returns the first match. When nothing matches it returns
// the menu count, so callers compare the result against the size.
uint32_t MENU_FindMenu(const char* name)
{
    for (size_t i = 0; i < menu_menus.size(); i++)
        if (TEXT_EqualNoCase(menu_menus[i]->GetName(), name))
            return uint32_t(i);
    return uint32_t(menu_menus.size());
}

CMenu* MENU_FindMenuByName(const char* name)
{
    const uint32_t index = MENU_FindMenu(name);
    return index < menu_menus.size() ? menu_menus[index] : nullptr;
}

CMenu* MENU_GetTopMenu()
{
    return menu_openMenus.empty() ? nullptr : menu_menus[menu_openMenus.back()];
}

bool menu_IsTopMenu(const CMenu* menu)
{
    return menu && MENU_GetTopMenu() == menu;
}

static bool menu_IsWide(const CMenu* menu)
{
    return (menu->GetFlags() & MENUFLAG_WIDE) != 0;
}

// A list menu uncovered by, or opened from, a list menu of the other width
// grows from the old width.
static void menu_StartWidthTransition(CMenu* target, const CMenu* from)
{
    // Only a sub menu replacing another sub menu of a different width animates. It starts at 960
    // wide when the old menu was wide and 576 otherwise, with a height of 576 in both cases.
    if (target->GetMenuType() != MENUTYPE_SUB || from->GetMenuType() != MENUTYPE_SUB ||
        menu_IsWide(target) == menu_IsWide(from))
        return;
    target->SetState(MENUSTATE_OPENING);
    target->SetStateTimer(0);
    static_cast<CSubMenu*>(target)->SetStartSize(menu_IsWide(from) ? 960.0f : 576.0f, 576.0f);
}

// With no menu to open from, or from a main-type menu, a sub or confirmation menu is pushed and
// opens from 256x256. A main-type target is handed over by the old main menu through SetNextMenu,
// or ignored when there is no old menu. From a sub menu, a sub menu is pushed already open and a
// confirmation menu is pushed opening. Every other pair does nothing.
void MENU_OpenMenuFrom(CMenu* from, uint32_t index)
{
    if (index >= menu_menus.size())
        return;
    CMenu* target = menu_menus[index];
    const uint32_t type = target->GetMenuType();
    auto push = [&](uint32_t state) {
        menu_openMenus.push_back(index);
        target->Open();
        target->SetState(state);
        target->SetStateTimer(0);
        if (type == MENUTYPE_SUB && state == MENUSTATE_OPENING)
            static_cast<CSubMenu*>(target)->SetStartSize(256.0f, 256.0f);
    };
    // The MENUTYPE_SUB + 100 placeholder is never compared, because a null from is tested first.
    const uint32_t fromType = from ? from->GetMenuType() : MENUTYPE_SUB + 100;
    if (!from || fromType == MENUTYPE_MAIN) {
        if (type == MENUTYPE_SUB || type == MENUTYPE_CONFIRMATION) {
            push(MENUSTATE_OPENING);
        } else if (from) {
            // The main-style menu slides out and hands over when it is done.
            from->SetState(MENUSTATE_CLOSING);
            from->SetStateTimer(0);
            from->SetNextMenu(index);
        }
    } else if (fromType == MENUTYPE_SUB) {
        if (type == MENUTYPE_SUB) {
            push(MENUSTATE_OPEN);
            menu_StartWidthTransition(target, from);
        } else if (type == MENUTYPE_CONFIRMATION) {
            push(MENUSTATE_OPENING);
        }
    }
}

void MENU_OpenMenu(const char* name)
{
    MENU_OpenMenuFrom(nullptr, MENU_FindMenu(name));
}

void MENU_PopTopMenu()
{
    if (menu_openMenus.empty())
        return;
    const CMenu* closed = menu_menus[menu_openMenus.back()];
    menu_openMenus.pop_back();
    CMenu* uncovered = MENU_GetTopMenu();
    // Only an uncovered sub menu is reopened, and it comes back already open. Any other uncovered
    // menu is left as it was.
    if (!uncovered || uncovered->GetMenuType() != MENUTYPE_SUB)
        return;
    uncovered->Open();
    uncovered->SetState(MENUSTATE_OPEN);
    uncovered->SetStateTimer(0);
    menu_StartWidthTransition(uncovered, closed);
}

void MENU_CloseAllMenus()
{
    // A map change, the credits or the title take the gallery's picture
    // down with the menus it was opened from.
    menu_TakeDownGalleryPicture();
    // Clears the open stack but leaves the queue in place, and frees the menu and title textures.
    menu_openMenus.clear();
    TEXTURE_FreeTextures(TEXTURE_MENU);
    TEXTURE_FreeTextures(TEXTURE_TITLE);
}

bool MENU_IsMenuOpen(bool alsoPending)
{
    return !menu_openMenus.empty() || (alsoPending && menu_countdown >= 0);
}

void MENU_ResizeMenus()
{
    for (CMenu* menu : menu_menus)
        menu->UpdateItemRects();
}

static TextureRecord menu_RenderTransitionPicture()
{
    static const RenderCallback callback{MENU_Draw};
    menu_renderingTransition = true;
    TextureRecord picture = RENDERER_RenderCallbackToTexture(&callback);
    menu_renderingTransition = false;
    return picture;
}

void MENU_OnDeviceReset()
{
    // The reset released the texture the picture was rendered into. It is
    // drawn down to the countdown's last tick (0) included.
    if (menu_pendingAction >= MENUACTION_START_MAP && menu_pendingAction <= MENUACTION_PLAY_DOWNLOADED_REPLAY &&
        menu_countdown >= 0)
        menu_transitionPicture = menu_RenderTransitionPicture();
}

void menu_Launch(uint32_t action, uint32_t argument)
{
    menu_PlaySound("menu_gamestart.wav");
    // The snapshot is taken before the action is set, and menu_renderingTransition makes sure the
    // render draws the menus rather than an older snapshot.
    menu_transitionPicture = menu_RenderTransitionPicture();
    SOUND_StartFade(0, 1, 0, 60);
    menu_pendingAction = action;
    menu_actionArgument = argument;
    // Sixty ticks, over which MENU_Draw's zoom amount rises from 0 at 60 to 1 at 0. For example, a
    // countdown of 30 gives 0.5.
    menu_countdown = 60;
}

// Leaves menu_actionArgument at whatever value it already held. The screen flash stands in for the
// snapshot, and the countdown is 30 ticks.
void menu_Fade(uint32_t action)
{
    menu_PlaySound("menu_activate.wav");
    SCREENFLASH_AddFlash(0, 0xFF000000u, 30);
    menu_pendingAction = action;
    menu_countdown = 30;
}

// ---------------------------------------------------------------- input

static bool menu_IsConsidered(const InputEvent& event, bool open)
{
    // With no menu open, only presses of four codes are considered. With a menu open, presses,
    // holds, mouse moves, button releases and wheel events are considered.
    if (!open)
        return event.type == INPUTEVENT_PRESSED &&
               (event.code == 1 || event.code == 15 || event.code == 270 || event.code == 271);
    switch (event.type) {
    case INPUTEVENT_PRESSED:
    case INPUTEVENT_HELD:
    case INPUTEVENT_MOUSEMOVED:
    case INPUTEVENT_LEFTUP:
    case INPUTEVENT_RIGHTUP:
    case INPUTEVENT_WHEEL:
        return true;
    default:
        return false;
    }
}

bool MENU_HandleInput(const InputEvent& event)
{
    const bool open = !menu_openMenus.empty();
    // Input is ignored during a countdown. The return value says whether a menu is open, so events
    // are swallowed while menus are up and passed on otherwise.
    if (menu_countdown >= 0)
        return open;
    if (!menu_IsConsidered(event, open))
        return open; // swallowed while a menu is open, passed on otherwise
    // While the gallery picture is up, it consumes every considered event. Only a press of code 1
    // or 277 takes it down.
    if (MENU_GetGalleryPicture()) {
        if (event.type == INPUTEVENT_PRESSED && (event.code == 1 || event.code == 277)) {
            menu_TakeDownGalleryPicture();
            menu_PlaySound("menu_deactivate.wav");
        }
        return true;
    }
    CMenu* top = MENU_GetTopMenu();
    if (top && top->HandleEvent(event))
        return true;
    // Anything the top menu left unhandled that is not a press stops here.
    if (event.type != INPUTEVENT_PRESSED)
        return true;
    const bool running = MAP_GetMapState() == MAPSTATE_RUNNING;
    // With no menu open and a map running, codes 1 and 270 open the pause menu for the current
    // game mode, and codes 15 and 271 open the statistics menu. A considered press is consumed
    // even when it opens nothing.
    if (!top) {
        if ((event.code == 1 || event.code == 270) && running) {
            menu_PlaySound("menu_activate.wav");
            MENU_OpenMenu(GAME_GetGameMode() != GAMEMODE_NORMAL ? "attack pause menu" : "pause menu");
            SOUND_StartFade(1, 2, 0, 5);
        } else if ((event.code == 15 || event.code == 271) && running) {
            menu_PlaySound("menu_activate.wav");
            MENU_OpenMenu("statistics menu");
        }
    } else if (event.code == 1 || event.code == 277) {
        // Code 1 or 277 goes to the top menu a second time when it asks for Escape as an event;
        // otherwise the menu closes.
        if (top->GetFlags() & MENUFLAG_ESC_TO_EVENT)
            top->HandleEvent(event);
        else
            top->Close();
    }
    return true;
}

// ---------------------------------------------------------------- tick and pending actions

static void menu_RunAction()
{
    // The launch cases clear the open stack before loading, so no menu is left over the map.
    const uint32_t action = menu_pendingAction;
    switch (action) {
    case MENUACTION_START_MAP:
        menu_openMenus.clear();
        PLAYER_ClearCarriedState();
        if (menu_workshopMap) {
            LOADING_PickTipAndImage();
            MAP_PlayWorkshopMap(menu_selectedMapName);
        } else {
            MAP_ChangeMapOrCredits(menu_selectedMapName);
        }
        break;
    case MENUACTION_START_ATTACK_MAP:
        menu_openMenus.clear();
        PLAYER_ClearCarriedState();
        LOADING_PickTipAndImage();
        MAP_ChangeMap(menu_selectedMapName);
        REPLAY_StartRecording(menu_selectedMapName);
        break;
    case MENUACTION_LOAD_AUTOSAVE: {
        const CMenu* top = MENU_GetTopMenu();
        // The selected row is read before the stack is cleared, because once the stack is empty
        // there is no top menu to read it from.
        const CLoadGameMenuItem* row =
            top ? dynamic_cast<const CLoadGameMenuItem*>(top->GetItem(top->GetSelectedIndex())) : nullptr;
        menu_openMenus.clear();
        if (row)
            SAVEDGAME_LoadAutosave(row->GetAutosave(), false);
        break;
    }
    case MENUACTION_LOAD_QUICKSAVE:
        menu_openMenus.clear();
        SAVEDGAME_LoadQuicksave(false);
        break;
    case MENUACTION_PLAY_LEADERBOARD_REPLAY:
        menu_openMenus.clear();
        REPLAY_PlayLeaderboardReplay(menu_selectedMapName, menu_actionArgument);
        break;
    case MENUACTION_PLAY_DOWNLOADED_REPLAY:
        menu_openMenus.clear();
        REPLAY_PlayReplayInMemory();
        break;
    case MENUACTION_QUIT_TO_TITLE:
        menu_openMenus.clear();
        MAP_UnloadMap();
        INTERMISSION_Reset();
        GAMEOVER_Stop();
        PLAYER_ClearCarriedState();
        TITLE_Start();
        REPLAY_StopAll();
        SOUND_StartFade(1, 0, 0, 0);
        SCREENFLASH_AddFlash(1, 0xFF000000u, 30);
        break;
    case MENUACTION_TIME_ATTACK_MENUS:
    case MENUACTION_SCORE_ATTACK_MENUS:
        menu_openMenus.clear();
        if (action == MENUACTION_TIME_ATTACK_MENUS)
            MENU_OpenTimeAttackMenu();
        else
            MENU_OpenScoreAttackMenu();
        // Returns before the pending action is cleared at the end, which does not matter here: the
        // attack menu opener already clears it through menu_StartMenuMusic.
        SOUND_StartFade(1, 0, 0, 0);
        return;
    case MENUACTION_RESTART_MAP: {
        // Keeps the map's secret total across the reset by calling INTERMISSION_AddSecretTotal
        // until the old count is reached. For example, if the total was 5 and the reset leaves 0,
        // that takes five calls.
        const uint32_t secrets = INTERMISSION_GetSecretTotal();
        INTERMISSION_Reset();
        GAMEOVER_Stop();
        for (uint32_t total = INTERMISSION_GetSecretTotal(); total < secrets; total++)
            INTERMISSION_AddSecretTotal();
        // The recording restarts only when one is in progress.
        if (REPLAY_GetRecordingState() != 0)
            REPLAY_RestartRecording(MAP_GetMapName());
        GAMESCRIPT_SendEvent("player wants restart");
        MENU_PopTopMenu();
        SOUND_StartFade(1, 0, 0, 0);
        return;
    }
    default:
        return;
    }
    menu_pendingAction = MENUACTION_NONE;
}

void MENU_Tick()
{
    if (CMenu* top = MENU_GetTopMenu())
        top->Tick();
    // Only the top menu ticks. A countdown of 60 reaches 0 after 60 ticks, its last drawn frame,
    // and the action runs on the 61st tick, when the count reaches -1.
    if (menu_countdown >= 0 && --menu_countdown == -1)
        menu_RunAction();
}

// ---------------------------------------------------------------- frame

void MENU_DrawGalleryImage()
{
    const TextureRecord* picture = MENU_GetGalleryPicture();
    if (!picture || picture->imageWidth == 0 || picture->imageHeight == 0)
        return;
    const uint32_t displayWidth = RENDERER_GetDisplayWidth(), displayHeight = RENDERER_GetDisplayHeight();
    if (displayWidth == 0 || displayHeight == 0)
        return;
    // Fits the picture inside the display while keeping its aspect ratio. For a 1000x1000 picture
    // on a 1920x1080 display, the display ratio is not smaller, so the scale is 1.08, the size is
    // 1080x1080, and x = 960 - 500*1.08 = 420. The halves use integer division.
    const float w = float(picture->imageWidth), h = float(picture->imageHeight);
    float x = 0, y = 0, width, height;
    if (float(displayWidth) / float(displayHeight) < w / h) {
        const float scale = float(displayWidth) / w;
        width = float(displayWidth);
        height = h * scale;
        y = float(displayHeight / 2) - float(picture->imageHeight / 2) * scale;
    } else {
        const float scale = float(displayHeight) / h;
        width = w * scale;
        height = float(displayHeight);
        x = float(displayWidth / 2) - float(picture->imageWidth / 2) * scale;
    }
    // Draws an opaque white quad under the picture, covering the same rectangle.
    menu_DrawColorQuad(x, y, width, height, 1.0f, 1.0f, 1.0f, 1.0f);
    RENDERER_DrawQuad(picture, x, y, RENDER_SIZE, double(width), double(height), RENDER_END);
}

void MENU_Draw()
{
    // The gallery picture hides everything else.
    if (MENU_GetGalleryPicture()) {
        MENU_DrawGalleryImage();
        return;
    }
    if (!menu_renderingTransition && menu_pendingAction >= MENUACTION_START_MAP &&
        menu_pendingAction <= MENUACTION_PLAY_DOWNLOADED_REPLAY && menu_countdown >= 0) {
        // The black overlay's alpha follows the zoom amount, going from clear at a countdown of 60
        // to opaque at 0.
        const float amount = float(60 - menu_countdown) / 60.0f;
        RENDERER_DrawZoomedScreenImage(&menu_transitionPicture, amount);
        if (const ScreenRect* rect = RENDERER_GetScreenRect())
            menu_DrawColorQuad(0.0f, 0.0f, float(rect->right), float(rect->bottom), 0.0f, 0.0f, 0.0f, amount);
        return;
    }
    // Draws in layers (main, then sub, then confirmation), and for each type only the open menu
    // nearest the top of the stack. Lower menus of the same type are not drawn.
    for (uint32_t type : {MENUTYPE_MAIN, MENUTYPE_SUB, MENUTYPE_CONFIRMATION})
        for (size_t i = menu_openMenus.size(); i-- > 0;) {
            CMenu* menu = menu_menus[menu_openMenus[i]];
            if (menu->GetMenuType() == type) {
                menu->Draw();
                break;
            }
        }
}
