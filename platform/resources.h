// The program's built-in pictures, drawn from pixel data of our own: the
// window icon and the 720 x 450 splash picture.
#pragma once

struct SDL_Surface;

constexpr int RESOURCE_SPLASH_WIDTH = 720;
constexpr int RESOURCE_SPLASH_HEIGHT = 450;
constexpr int RESOURCE_ICON_SIZE = 32;

// New 24-bit surfaces; the caller frees them (SDL_FreeSurface).
SDL_Surface* RESOURCE_CreateSplashBitmap();
SDL_Surface* RESOURCE_CreateIcon();
