// The replay module's shared state: one stream for recording and playback.
#pragma once

#include <cstdint>

struct ReplayStream {
    uint8_t* buffer = nullptr;
    uint32_t cursor = 0;   // write position while recording, read position while playing
    uint32_t used = 0;     // bytes written (recording)
    uint32_t capacity = 0; // buffer size; the loaded data's size for playback
    uint32_t recordingState = 0;
    uint32_t playbackState = 0;
    int32_t skill = -1;
};

ReplayStream& replay_Stream();
// Frees the buffer; cursor, used and capacity 0.
void replay_FreeBuffer();
// Adopts a malloc'ed block of data for playback: capacity = size, cursor 0.
void replay_AdoptBuffer(uint8_t* data, uint32_t size);
