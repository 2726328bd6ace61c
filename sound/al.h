// OpenAL with its extensions (EFX, loopback, float formats), called directly:
// OpenAL Soft exports every extension function.
#pragma once

#ifndef AL_ALEXT_PROTOTYPES
#define AL_ALEXT_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
