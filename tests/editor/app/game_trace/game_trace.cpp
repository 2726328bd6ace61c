// The game's side of the editor's saved-map tests, as a program of its own
// (the editor's map model and the game's map module share their names, so
// one process cannot hold both): loads a map file through the game's own
// map loading, over the build's sample data with the file as a package's
// map, and traces segments through it as the game's collision does.
//
//     quarn_game_trace <map file> x0 y0 z0 x1 y1 z1 [x0 y0 z0 x1 y1 z1 ...]
//
// After the game's progress lines, a line for each segment, in map units:
// "segment hit <face> <distance> <normal y>" (the face's index, how far
// along the segment, the up part of the plane met's normal) or "segment
// miss". Exit status 1 when the map does not load.
#include "tests/game/play/game_world.h"

#include "game/world/collision.h"
#include "geometry/collision_segment.h"
#include "game/world/map.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

int32_t Fixed(const char* text)
{
    return int32_t(atof(text) * 65536.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc - 2) % 6 != 0) {
        fprintf(stderr, "usage: %s <map file> x0 y0 z0 x1 y1 z1 ...\n", argv[0]);
        return 2;
    }
    if (!GameWorld::SampleDataBuilt()) {
        fprintf(stderr, "%s: the build made no sample data\n", argv[0]);
        return 1;
    }
    GameWorld world(GameWorld::SampleData{}, {{{"maps/traced.map", TEST_ReadFile(argv[1])}}});
    try {
        // The loading thread takes its own time: ticks until it is done.
        bool loaded = MAP_ChangeMap("traced");
        for (int turn = 0; loaded && turn < 100 && !GameWorld::TickUntil(MAPSTATE_LOADED); ++turn)
            loaded = MAP_GetMapState() != MAPSTATE_NONE;
        if (!loaded || MAP_GetMapState() != MAPSTATE_LOADED) {
            fprintf(stderr, "%s: %s did not load\n", argv[0], argv[1]);
            return 1;
        }
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s did not load: %s\n", argv[0], argv[1], error.what());
        return 1;
    }
    for (int i = 2; i + 5 < argc; i += 6) {
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, {Fixed(argv[i]), Fixed(argv[i + 1]), Fixed(argv[i + 2])},
                               {Fixed(argv[i + 3]), Fixed(argv[i + 4]), Fixed(argv[i + 5])});
        TraceResult hit;
        COLLISION_TraceSegment(hit, segment, PASS_PLAYER);
        if (hit.hit && hit.face >= 0)
            printf("segment hit %d %.3f %.3f\n", hit.face, hit.distance / 65536.0, hit.plane.b / 65536.0);
        else
            printf("segment miss\n");
    }
    return 0;
}
