// What the map's mesh precache asks of an object that shows a mesh (mesh
// map objects and mesh weapons): its mesh and texture loads, and the links
// to what was loaded, made again whenever meshes or textures were loaded
// since.
#pragma once

class CMeshUser {
public:
    virtual ~CMeshUser() = default;
    // Loads the object's mesh (and those it brings along).
    virtual void PrecacheMesh() = 0;
    // Loads the object's textures.
    virtual void PrecacheTexture() = 0;
    // Finds the loaded mesh again (fatal, naming function, when it is
    // missing) and, with computeScale, fits it to the object's size.
    virtual void LinkMesh(const char* function, bool computeScale) = 0;
    // Resolves the texture override pairs of the type, loading them when
    // asked; a missing replacement is fatal, naming function.
    virtual void LinkMeshTextures(const char* function, bool load) = 0;
    // The object's own controller and frame copy (made when it has none
    // yet), its animations on the tracks again and its frames brought up to
    // its animation time.
    virtual void LinkMeshInstance() = 0;
};

// The object as a mesh user, or null.
class CObject;
CMeshUser* MESHUSER_Get(CObject* object);
