#include "game/world/face_marks.h"

#include "game/world/map.h"

#include <algorithm>
#include <vector>

FaceMarks FACEMARKS_Start()
{
    thread_local std::vector<uint32_t> stamps;
    thread_local uint32_t stamp = 0;
    const size_t count = MAP_GetNumFaces();
    if (stamps.size() < count)
        stamps.resize(count, 0);
    // After the stamps have gone round, an old mark could read as this
    // walk's: every mark is cleared then.
    if (++stamp == 0) {
        std::fill(stamps.begin(), stamps.end(), 0);
        stamp = 1;
    }
    return {stamps.data(), stamp};
}
