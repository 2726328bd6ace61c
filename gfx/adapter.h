// What the device's adapter is, by its description (the OpenGL renderer
// string): a software rasteriser runs on the processor, where some
// sampling that a graphics card does for nothing costs seconds a frame.
#pragma once

// Whether the device's adapter is a software rasteriser; false without a
// device.
bool GFX_IsSoftwareRasteriser();

// Names the device's adapter as another would be named, so that a test can
// see what the callers of GFX_IsSoftwareRasteriser do on that adapter; the
// next device made has its own description again.
void GFX_SetAdapterDescription(const char* description);
