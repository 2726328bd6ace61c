// Builds a map in the editor's map model from a readable source file, so that
// the sample maps are made with the same code as the editor's own maps.
//
// A source is a list of blocks read with the definition-file tokenizer:
//
//   info { name "..." author "..." description "..." nextmap "..."
//          storyboard "..." skybox "..." music "..." bossmusic "..."
//          ambientsound "..." ambientvolume 50 partime 90 parscore 1000
//          quickplayorder 1 fog 0xFF404050 256 2048 flags 0 }
//   room NAME { min x y z  max x y z  floor "t"  ceiling "t"  wall "t"
//               opening north|south|east|west a0 a1 y0 y1   (a hole in a wall)
//               scale s  light l }                 faces look into the room
//   box NAME { min x y z  max x y z  texture "t"  tag n  flags n
//              action "face action"  activation n  activatedby n
//              effects n  scale s  light l  color 0xAARRGGBB  nobottom }
//                                                  faces look out; the colour's
//                                                  alpha below 0xFF sees through
//   pillars NAME { min x y z  count nx nz  size w h  spacing s  texture "t"
//                  color 0xAARRGGBB }
//   zone NAME { type normal|secret|bigsecret  tag n  faces NAME ... }
//   group NAME { faces NAME ... }
//   thing TYPE { position x y z  yaw deg  pitch deg  tag n  flags n
//                action "a"  activation n  arg0 "..." .. arg4 "..."
//                color r g b  intensity f  radius f  fade n  inner f  outer f
//                script "s"  corona 0xAARRGGBB  spawntag n
//                amplitude x y z  frequency x y z  timeoffset n
//                cosine 0|1 0|1 0|1  facing 0|1|2 }  (the last five: sentries;
//                                    amplitudes in whole units, frequencies
//                                    in seconds a cycle, facing 0 keeps the
//                                    yaw, 1 faces the origin, 2 away)
//   script "file"        the map script, a file beside the source
//
// Names of rooms, boxes and pillars name their faces for zones and groups.
// Coordinates are map units, y up. The editor camera is created as for a new
// map; a "thing EditorCamera" block moves it.
#pragma once

#include <string>
#include <vector>

struct MapBuildOptions {
    std::vector<std::string> definitionFiles; // objectdef files read after the built-in types
    std::vector<std::string> textureFolders;  // searched for the textures' picture sizes
};

// Starts the model (types, textures) for building maps; call once.
void MAPBUILD_Construct(const MapBuildOptions& options);

// Clears the map and builds it from the source. False with the message (file
// and line first) when the source is wrong.
bool MAPBUILD_BuildMap(const char* sourcePath, std::string& error);
