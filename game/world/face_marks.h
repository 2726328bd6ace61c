// Marks of one walk over the map's faces, kept on the calling thread. The
// walks that the object workers run at once leave the faces' own marks
// alone; with these they still meet a face listed in several octree leaves
// once. A face's mark is the stamp of the last walk that met it.
#pragma once

#include <cstdint>

struct FaceMarks {
    uint32_t* stamps; // one for each of the map's faces
    uint32_t stamp;   // this walk's
};

// Starts a walk on this thread: no face is marked.
FaceMarks FACEMARKS_Start();

// True the first time the walk meets the face (an index below the map's
// face count), false after.
inline bool FACEMARKS_Visit(FaceMarks& marks, uint32_t face)
{
    if (marks.stamps[face] == marks.stamp)
        return false;
    marks.stamps[face] = marks.stamp;
    return true;
}
