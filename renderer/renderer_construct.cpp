// The start-up step that creates the game's renderer.
#include "core/renderer.h"
#include "renderer/d3d_renderer.h"

#include <new>

void RENDERER_Construct()
{
    RENDERER_Install(new (std::nothrow) CD3DRenderer());
}
