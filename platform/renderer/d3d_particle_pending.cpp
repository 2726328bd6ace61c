// Placeholder until the particle drawing lands with the weapon view model:
// the particles of the translucent pass draw nothing yet.
#include "platform/renderer/d3d_renderer.h"

void CD3DRenderer::RenderParticle(CMapObject*) {}
