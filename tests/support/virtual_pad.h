// A game pad of SDL's own making, which the game's input finds as it finds
// any pad plugged in: every button and axis of SDL's game controller, in
// SDL's order (SDL_JoystickSetVirtualButton and SDL_JoystickSetVirtualAxis
// move them).
#pragma once

#include <SDL.h>

// Attaches one named so, its rumble going to the callback (none: null); its
// device index, or -1 with SDL_GetError saying why.
inline int TEST_AttachVirtualPad(const char* name, int(SDLCALL* rumble)(void*, Uint16, Uint16) = nullptr)
{
    SDL_VirtualJoystickDesc pad;
    SDL_zero(pad);
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = name;
    pad.Rumble = rumble;
    return SDL_JoystickAttachVirtualEx(&pad);
}
