// Makes the sample data's meshes and their textures: the .x files are built
// as documents and written with the graphics layer's .x writer, the
// textures are drawn here.
//
//   bounding.x            the box that object queries scale (x and z from
//                         -1 to 1, y from 0 to 2)
//   weaponless_victory.x  two empty hands raised in a "victory" animation
//   crate.x               a crate and its lid: two frames, two materials,
//                         16 units each way as objects stand in the map
//   monster.x             text; a creature 16 units tall skinned to 20
//                         bones, with the animation sets "idle" and "walk"
//                         (looping), "attack" (1.0 s), "die" and "look" (the
//                         look-delta poses at ticks 10 and 20); a frame
//                         "gun" in its right hand for projectiles
//   missile.x             text; a finned dart pointing along y (the way a
//                         missile flies), no animation
//   sentry.x              text; a hovering gun on a ring, skinned to two
//                         bones, with "walk" (hovering, looping), "idle" and
//                         a 0.5 s "fire"; its muzzle frame is "gun"
//   weapon.x              binary; a gun under a pivot frame, its muzzle bone
//                         carrying a flash textured "muzzleflash.png"
//   hyperblade.x, pistol.x, shotgun.x, pulsar.x, bazooka.x
//                         text; the player's view models, in view space
//                         (the eye at the origin looking along +z): a
//                         "Camera" bone, the weapon on a "Pivot", its
//                         "Muzzle" with a "Flash" shown as it fires (the
//                         pulsar's "Barrel" spins about its x axis along the
//                         shot); sets "raise", "idle", "fire", "reload"
//   hyperblade_pickup.x, pistol_pickup.x, shotgun_pickup.x, pulsar_pickup.x,
//   bazooka_pickup.x
//                         text; the same weapons as they lie in the map,
//                         standing on y = 0 about the y axis
//   the pick-ups' meshes  see pickup_meshes.cpp
//
// Usage: make_sample_meshes MESHES_FOLDER MESHTEXTURES_FOLDER
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "data/generator/mesh_builder.h"
#include "data/generator/pickup_meshes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

bool WritePng(const fs::path& path, const Image& image)
{
    fs::create_directories(path.parent_path());
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

namespace {

// ---------------------------------------------------------------- textures

// Planks with grain and dark seams.
Image Wood()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const bool seam = y % 16 == 0 || (x + (y / 16) * 23) % 64 == 0;
            const float grain = 0.85f + 0.15f * std::sin(float(x) * 0.9f + Noise(0, y, 3) * 4.0f);
            const float n = 0.9f + 0.1f * Noise(x, y, 1);
            const float k = seam ? 0.45f : grain * n;
            image.Set(x, y, 176 * k, 118 * k, 62 * k);
        }
    return image;
}

// Scaly green hide with darker spots.
Image Hide()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float scale = ((x / 4 + y / 4) % 2) ? 0.92f : 1.0f;
            const float spot = Noise(x / 8, y / 8, 11) > 0.7f ? 0.7f : 1.0f;
            const float n = (0.85f + 0.15f * Noise(x, y, 5)) * scale * spot;
            image.Set(x, y, 96 * n, 168 * n, 72 * n);
        }
    return image;
}

// The face: hide with two glowing yellow eyes and a dark mouth, the front
// being the upper half of the texture.
Image Face()
{
    Image image = Hide();
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float ex = float(x % 32) - 16.0f, ey = float(y) - 14.0f;
            if (x >= 8 && x < 56 && ex * ex + ey * ey < 30.0f)
                image.Set(x, y, 255, 230, 40);
            if (y >= 36 && y < 42 && x >= 14 && x < 50)
                image.Set(x, y, 40, 10, 10);
        }
    return image;
}

// A star of flame, opaque at the centre and transparent at the rim.
Image MuzzleFlash()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / 32.0f;
            const float angle = std::atan2(dy, dx);
            const float reach = 0.55f + 0.45f * std::pow(std::fabs(std::cos(angle * 3.0f)), 4.0f);
            const float a = std::clamp(1.0f - d / reach, 0.0f, 1.0f);
            image.Set(x, y, 255, 150 + 90 * a, 30 + 110 * a * a, 255 * a);
        }
    return image;
}

// White-hot at the middle of each stripe, orange at its edges: the grunt's
// bolt, drawn over the missile's metal.
Image Ember()
{
    Image image(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const float heat = 0.5f + 0.5f * std::cos(float(x % 16) * PI / 8.0f);
            image.Set(x, y, 255, 130 + 120 * heat, 40 + 180 * heat * heat);
        }
    return image;
}

// Everything of the document s times larger: positions, frame and bone
// offsets, animated translations (rotations and normals stay).
void ScaleFrame(XFileFrame& frame, float s)
{
    for (int axis = 0; axis < 3; ++axis)
        frame.transform.m[3][axis] *= s;
    for (XFileMesh& mesh : frame.meshes) {
        for (GfxVector3& p : mesh.positions)
            p = p * s;
        for (XFileSkinWeights& bone : mesh.skinWeights)
            for (int axis = 0; axis < 3; ++axis)
                bone.offset.m[3][axis] *= s;
    }
    for (XFileFrame& child : frame.children)
        ScaleFrame(child, s);
}

XFileDocument Scaled(XFileDocument document, float s)
{
    for (XFileFrame& frame : document.frames)
        ScaleFrame(frame, s);
    for (XFileAnimationSet& set : document.animationSets)
        for (XFileAnimation& animation : set.animations)
            for (XFileVectorKey& key : animation.positionKeys)
                key.value = key.value * s;
    return document;
}

XFileDocument BoundingBox()
{
    MeshBuilder builder;
    builder.mesh.name = "Bounds";
    builder.Box({-1, 0, -1}, {1, 2, 1}, 0);
    builder.mesh.hasNormals = true;
    builder.mesh.materials.push_back(Material("Bounds", "", 1, 1, 1));
    XFileFrame frame = Frame("Bounds");
    frame.meshes.push_back(std::move(builder.mesh));
    XFileDocument document;
    document.frames.push_back(std::move(frame));
    return document;
}

XFileDocument Crate()
{
    MeshBuilder body;
    body.mesh.name = "CrateBody";
    body.Box({-8, 0, -8}, {8, 13.6f, 8}, 0);
    body.mesh.hasNormals = true;
    body.mesh.materials.push_back(Material("Wood", "crate.png"));
    MeshBuilder lid;
    lid.mesh.name = "CrateLid";
    lid.Box({-8, 0, -8}, {8, 2.4f, 8}, 0);
    lid.mesh.hasNormals = true;
    lid.mesh.materials.push_back(Material("Steel", "crate_band.png"));
    XFileFrame root = Frame("Crate");
    root.meshes.push_back(std::move(body.mesh));
    XFileFrame top = Frame("Lid", {0, 13.6f, 0});
    top.meshes.push_back(std::move(lid.mesh));
    root.children.push_back(std::move(top));
    XFileDocument document;
    document.frames.push_back(std::move(root));
    return document;
}

// Keys of one frame: at each time an angle about the axis and a move from
// its rest offset.
using PoseKey = std::tuple<uint32_t, float, GfxVector3>;
XFileAnimation PoseKeys(const std::string& set, const std::string& frame, GfxVector3 rest, GfxVector3 axis,
                        const std::vector<PoseKey>& keys)
{
    XFileAnimation animation;
    animation.name = set + "-" + frame;
    animation.frameName = frame;
    animation.hasOptions = true;
    const GfxVector3 unit = Normalized(axis);
    for (const auto& [time, angle, move] : keys) {
        GfxQuaternion q;
        GFX_QuaternionRotationAxis(&q, &unit, angle);
        // Files hold rotations conjugated.
        animation.rotationKeys.push_back({time, q.w, -q.x, -q.y, -q.z});
        animation.positionKeys.push_back({time, rest + move});
    }
    return animation;
}

// Keys of one bone: rotations about an axis at even ticks, its own offset
// as the translation, lifted by the lifts given.
XFileAnimation BoneAnimation(const std::string& set, const std::string& bone, GfxVector3 offset, GfxVector3 axis,
                             const std::vector<float>& angles, uint32_t step, const std::vector<float>& lifts = {})
{
    std::vector<PoseKey> keys;
    for (size_t k = 0; k < angles.size(); ++k)
        keys.push_back({uint32_t(k) * step, angles[k], {0, k < lifts.size() ? lifts[k] : 0.0f, 0}});
    return PoseKeys(set, bone, offset, axis, keys);
}

// Keys of a whole cycle: n + 1 keys of amplitude x sin(phase), the last as
// the first so that the set loops smoothly.
std::vector<float> Cycle(uint32_t keys, float amplitude, float phase, float bias = 0)
{
    std::vector<float> values;
    for (uint32_t k = 0; k <= keys; ++k)
        values.push_back(bias + amplitude * std::sin(2 * PI * float(k % keys) / float(keys) + phase));
    return values;
}

XFileDocument Monster()
{
    struct Bone {
        const char* name;
        int parent;
        GfxVector3 at; // in mesh space
    };
    static const Bone bones[] = {
        {"Hips", -1, {0, 0.95f, 0}},
        {"Spine", 0, {0, 1.1f, 0}},
        {"Chest", 1, {0, 1.3f, 0}},
        {"Neck", 2, {0, 1.5f, 0}},
        {"Head", 3, {0, 1.6f, 0}},
        {"Jaw", 4, {0, 1.62f, -0.08f}},
        {"LeftShoulder", 2, {-0.18f, 1.45f, 0}},
        {"LeftUpperArm", 6, {-0.32f, 1.45f, 0}},
        {"LeftForearm", 7, {-0.32f, 1.15f, 0}},
        {"LeftHand", 8, {-0.32f, 0.88f, 0}},
        {"RightShoulder", 2, {0.18f, 1.45f, 0}},
        {"RightUpperArm", 10, {0.32f, 1.45f, 0}},
        {"RightForearm", 11, {0.32f, 1.15f, 0}},
        {"RightHand", 12, {0.32f, 0.88f, 0}},
        {"LeftThigh", 0, {-0.12f, 0.9f, 0}},
        {"LeftShin", 14, {-0.12f, 0.5f, 0}},
        {"LeftFoot", 15, {-0.12f, 0.1f, 0}},
        {"RightThigh", 0, {0.12f, 0.9f, 0}},
        {"RightShin", 17, {0.12f, 0.5f, 0}},
        {"RightFoot", 18, {0.12f, 0.1f, 0}},
    };
    const uint32_t count = sizeof(bones) / sizeof(bones[0]);
    std::vector<std::string> names;
    std::vector<GfxVector3> bind;
    for (const Bone& bone : bones)
        names.push_back(bone.name), bind.push_back(bone.at);

    MeshBuilder builder;
    builder.mesh.name = "MonsterBody";
    enum { HIDE, FACE };
    builder.BindAlongY(builder.Tube(0, 0, 0.85f, 1.5f, 0.22f, 10, 6, HIDE), {{2, 1.5f}, {1, 1.2f}, {0, 1.0f}},
                       0.1f);
    builder.Bind(builder.Box({-0.15f, 1.55f, -0.15f}, {0.15f, 1.85f, 0.15f}, FACE), 4);
    builder.Bind(builder.Box({-0.1f, 1.5f, -0.2f}, {0.1f, 1.6f, -0.05f}, HIDE), 5);
    for (int side = 0; side < 2; ++side) {
        const float x = side ? 0.32f : -0.32f;
        const uint32_t shoulder = side ? 10 : 6;
        builder.Bind(builder.Box({x - 0.12f, 1.38f, -0.1f}, {x + 0.12f, 1.52f, 0.1f}, HIDE), shoulder);
        builder.BindAlongY(builder.Tube(x, 0, 0.9f, 1.42f, 0.07f, 8, 4, HIDE),
                           {{shoulder + 1, 1.45f}, {shoulder + 2, 1.15f}}, 0.06f);
        builder.Bind(builder.Box({x - 0.06f, 0.72f, -0.06f}, {x + 0.06f, 0.9f, 0.06f}, HIDE), shoulder + 3);
        const float legX = side ? 0.12f : -0.12f;
        const uint32_t thigh = side ? 17 : 14;
        builder.BindAlongY(builder.Tube(legX, 0, 0.1f, 0.9f, 0.09f, 8, 4, HIDE), {{thigh, 0.9f}, {thigh + 1, 0.5f}},
                           0.08f);
        builder.Bind(builder.Box({legX - 0.08f, 0, -0.25f}, {legX + 0.08f, 0.12f, 0.08f}, HIDE), thigh + 2);
    }
    builder.mesh.materials.push_back(Material("Hide", "monster.png"));
    builder.mesh.materials.push_back(Material("Face", "monster_face.png"));
    builder.Skin(names, bind);

    // The frames: the bones' offsets from their parents.
    std::vector<XFileFrame> frames(count);
    for (uint32_t b = 0; b < count; ++b) {
        const GfxVector3 parentAt = bones[b].parent < 0 ? GfxVector3{0, 0, 0} : bones[bones[b].parent].at;
        frames[b] = Frame(bones[b].name, bones[b].at - parentAt);
    }
    // Where its projectiles leave: ahead of the right hand.
    frames[13].children.push_back(Frame("gun", {0, -0.1f, -0.12f}));
    for (int b = int(count) - 1; b > 0; --b)
        frames[bones[b].parent].children.insert(frames[bones[b].parent].children.begin(), std::move(frames[b]));
    XFileFrame root = Frame("Monster");
    root.meshes.push_back(std::move(builder.mesh));
    root.children.push_back(std::move(frames[0]));
    XFileDocument document;
    document.frames.push_back(std::move(root));

    const auto offset = [&](uint32_t b) {
        return bones[b].at - (bones[b].parent < 0 ? GfxVector3{0, 0, 0} : bones[bones[b].parent].at);
    };
    const GfxVector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    // Idle: two seconds of breathing, a look round and hanging arms.
    XFileAnimationSet idle;
    idle.name = "idle";
    idle.ticksPerSecond = 30;
    idle.animations.push_back(BoneAnimation("idle", "Chest", offset(2), X, Cycle(4, 0.05f, 0), 15));
    idle.animations.push_back(BoneAnimation("idle", "Head", offset(4), Y, Cycle(4, 0.25f, 0.5f), 15));
    idle.animations.push_back(BoneAnimation("idle", "Jaw", offset(5), X, Cycle(4, 0.1f, 0, 0.1f), 15));
    idle.animations.push_back(BoneAnimation("idle", "LeftUpperArm", offset(7), Z, Cycle(4, 0.05f, 0, -0.15f), 15));
    idle.animations.push_back(BoneAnimation("idle", "RightUpperArm", offset(11), Z, Cycle(4, 0.05f, 0, 0.15f), 15));
    document.animationSets.push_back(std::move(idle));
    // Walk: one second per stride, legs and arms swinging against each other.
    XFileAnimationSet walk;
    walk.name = "walk";
    walk.ticksPerSecond = 30;
    walk.animations.push_back(
        BoneAnimation("walk", "Hips", offset(0), Y, Cycle(6, 0.12f, 0), 5, Cycle(6, 0.03f, PI / 2)));
    walk.animations.push_back(BoneAnimation("walk", "LeftThigh", offset(14), X, Cycle(6, 0.6f, 0), 5));
    walk.animations.push_back(BoneAnimation("walk", "RightThigh", offset(17), X, Cycle(6, 0.6f, PI), 5));
    walk.animations.push_back(BoneAnimation("walk", "LeftShin", offset(15), X, Cycle(6, 0.35f, -PI / 2, -0.35f), 5));
    walk.animations.push_back(BoneAnimation("walk", "RightShin", offset(18), X, Cycle(6, 0.35f, PI / 2, -0.35f), 5));
    walk.animations.push_back(BoneAnimation("walk", "LeftUpperArm", offset(7), X, Cycle(6, 0.5f, PI), 5));
    walk.animations.push_back(BoneAnimation("walk", "RightUpperArm", offset(11), X, Cycle(6, 0.5f, 0), 5));
    walk.animations.push_back(BoneAnimation("walk", "LeftForearm", offset(8), X, Cycle(6, 0.2f, PI, 0.4f), 5));
    walk.animations.push_back(BoneAnimation("walk", "RightForearm", offset(12), X, Cycle(6, 0.2f, 0, 0.4f), 5));
    document.animationSets.push_back(std::move(walk));
    // Attack: one second, a claw of the right arm with the chest behind it.
    XFileAnimationSet attack;
    attack.name = "attack";
    attack.ticksPerSecond = 30;
    attack.animations.push_back(
        BoneAnimation("attack", "RightUpperArm", offset(11), X, {0, 1.2f, 1.7f, 0.6f, -0.3f, -0.1f, 0}, 5));
    attack.animations.push_back(
        BoneAnimation("attack", "RightForearm", offset(12), X, {0, 0.6f, 0.9f, 0.2f, 0, 0, 0}, 5));
    attack.animations.push_back(
        BoneAnimation("attack", "Chest", offset(2), X, {0, 0.1f, 0.25f, -0.15f, -0.1f, 0, 0}, 5));
    attack.animations.push_back(BoneAnimation("attack", "Jaw", offset(5), X, {0.1f, 0.4f, 0.5f, 0.2f, 0.1f, 0.1f, 0.1f}, 5));
    document.animationSets.push_back(std::move(attack));
    // Die: a second and a half falling onto its back, legs out ahead and
    // arms flung wide.
    XFileAnimationSet die;
    die.name = "die";
    die.ticksPerSecond = 30;
    die.animations.push_back(BoneAnimation("die", "Hips", offset(0), X, {0, 0.3f, 0.8f, 1.3f, 1.5f, 1.57f}, 9,
                                           {0, -0.1f, -0.3f, -0.55f, -0.7f, -0.75f}));
    die.animations.push_back(BoneAnimation("die", "LeftThigh", offset(14), X, {0, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f}, 9));
    die.animations.push_back(BoneAnimation("die", "RightThigh", offset(17), X, {0, 0.3f, 0.35f, 0.2f, 0.1f, 0.1f}, 9));
    die.animations.push_back(BoneAnimation("die", "LeftShin", offset(15), X, {0, -0.3f, -0.5f, -0.3f, -0.1f, -0.05f}, 9));
    die.animations.push_back(BoneAnimation("die", "RightShin", offset(18), X, {0, -0.4f, -0.6f, -0.3f, -0.2f, -0.1f}, 9));
    die.animations.push_back(BoneAnimation("die", "LeftUpperArm", offset(7), Z, {0, -0.4f, -0.9f, -1.2f, -1.3f, -1.3f}, 9));
    die.animations.push_back(BoneAnimation("die", "RightUpperArm", offset(11), Z, {0, 0.4f, 0.9f, 1.2f, 1.3f, 1.3f}, 9));
    die.animations.push_back(BoneAnimation("die", "Head", offset(4), X, {0, -0.2f, -0.3f, 0.1f, 0.2f, 0.2f}, 9));
    document.animationSets.push_back(std::move(die));
    // Look: the two poses the look-delta blend works from, the head turned
    // 75 degrees one way at tick 10 (used for targets at smaller yaws) and
    // the other way at tick 20 (larger yaws), held to tick 30 so that tick
    // 20 is not the set's end, where it starts again. The blend turns the
    // head by the inverse of a pose, so each pose turns away from its side.
    XFileAnimationSet look;
    look.name = "look";
    look.ticksPerSecond = 60;
    const float most = 75.0f * PI / 180.0f;
    look.animations.push_back(BoneAnimation("look", "Head", offset(4), Y, {0, most, -most, -most}, 10));
    look.animations.push_back(BoneAnimation("look", "Neck", offset(3), Y, {0, most / 3, -most / 3, -most / 3}, 10));
    document.animationSets.push_back(std::move(look));
    // A bone that a set leaves out keeps the pose the last set gave it:
    // every set holds the others' bones at rest, so that an attack after a
    // walk does not keep the stride. (The look set only turns the head.)
    for (XFileAnimationSet& set : document.animationSets) {
        if (set.name == "look")
            continue;
        uint32_t end = 0;
        for (const XFileAnimation& animation : set.animations)
            for (const XFileQuaternionKey& key : animation.rotationKeys)
                end = std::max(end, key.time);
        for (uint32_t b = 0; b < count; ++b) {
            const bool keyed = std::any_of(set.animations.begin(), set.animations.end(),
                                           [&](const XFileAnimation& a) { return a.frameName == bones[b].name; });
            if (!keyed)
                set.animations.push_back(BoneAnimation(set.name, bones[b].name, offset(b), X, {0, 0}, end));
        }
    }
    return document;
}

// A dart: a body, a pointed nose and four fins.
XFileDocument Missile()
{
    MeshBuilder dart;
    dart.mesh.name = "Dart";
    dart.Tube(0, 0, -1.5f, 1.0f, 0.3f, 8, 2, 0);
    for (uint32_t s = 0; s < 8; ++s) {
        const float a0 = 2 * PI * float(s) / 8.0f, a1 = 2 * PI * float(s + 1) / 8.0f, mid = (a0 + a1) / 2;
        const GfxVector3 out{std::cos(mid), 0.4f, std::sin(mid)};
        const uint32_t p0 = dart.Vertex({0.3f * std::cos(a0), 1.0f, 0.3f * std::sin(a0)}, out, {0, 0});
        const uint32_t p1 = dart.Vertex({0.3f * std::cos(a1), 1.0f, 0.3f * std::sin(a1)}, out, {1, 0});
        const uint32_t apex = dart.Vertex({0, 2.0f, 0}, out, {0.5f, 1});
        dart.Face({p0, p1, apex}, out, 1);
    }
    for (int fin = 0; fin < 4; ++fin) {
        const float a = PI / 2 * float(fin);
        const GfxVector3 along{std::cos(a), 0, std::sin(a)};
        const GfxVector3 side{-std::sin(a), 0, std::cos(a)};
        for (float facing : {1.0f, -1.0f}) {
            std::vector<uint32_t> quad;
            for (const auto& [r, y] : {std::pair{0.3f, -1.5f}, std::pair{0.9f, -1.7f}, std::pair{0.9f, -1.1f},
                                       std::pair{0.3f, -0.6f}})
                quad.push_back(dart.Vertex(along * r + GfxVector3{0, y, 0}, side * facing, {r, y + 2}));
            dart.Face(quad, side * facing, 1);
        }
    }
    dart.mesh.hasNormals = true;
    dart.mesh.materials.push_back(Material("Body", "missile.png"));
    dart.mesh.materials.push_back(Material("Fins", "missile.png", 1.0f, 0.45f, 0.25f));
    // Built along y: a missile's pitch is stored a quarter turn down from
    // its flight's, and its drawing turns that back, so y points along the
    // flight.
    XFileFrame root = Frame("Missile");
    root.meshes.push_back(std::move(dart.mesh));
    XFileDocument document;
    document.frames.push_back(std::move(root));
    return document;
}

// A gun on a hovering ring: the ring follows the base bone, the head (and
// its barrel) the head bone, which turns and kicks back.
XFileDocument Sentry()
{
    MeshBuilder builder;
    builder.mesh.name = "SentryBody";
    builder.Bind(builder.Tube(0, 0, 0.0f, 0.25f, 0.9f, 16, 1, 0), 0);
    builder.Bind(builder.Tube(0, 0, 0.25f, 0.9f, 0.25f, 8, 2, 0), 0);
    builder.Bind(builder.Box({-0.5f, 0.9f, -0.5f}, {0.5f, 1.5f, 0.5f}, 0), 1);
    builder.Bind(builder.Box({-0.12f, 1.08f, -1.4f}, {0.12f, 1.32f, -0.5f}, 1), 1);
    builder.mesh.materials.push_back(Material("Shell", "sentinel.png"));
    builder.mesh.materials.push_back(Material("Barrel", "sentinel.png", 0.5f, 0.5f, 0.55f));
    builder.Skin({"Base", "Head"}, {{0, 0, 0}, {0, 1.2f, 0}});
    XFileFrame root = Frame("Sentry");
    root.meshes.push_back(std::move(builder.mesh));
    XFileFrame base = Frame("Base");
    XFileFrame head = Frame("Head", {0, 1.2f, 0});
    head.children.push_back(Frame("gun", {0, 0, -1.45f}));
    base.children.push_back(std::move(head));
    root.children.push_back(std::move(base));
    XFileDocument document;
    document.frames.push_back(std::move(root));

    const GfxVector3 X{1, 0, 0}, Y{0, 1, 0};
    XFileAnimationSet walk;
    walk.name = "walk";
    walk.ticksPerSecond = 30;
    walk.animations.push_back(BoneAnimation("walk", "Base", {0, 0, 0}, Y, Cycle(6, 0.05f, 0), 5,
                                            Cycle(6, 0.08f, 0, 0.1f)));
    document.animationSets.push_back(std::move(walk));
    XFileAnimationSet idle;
    idle.name = "idle";
    idle.ticksPerSecond = 30;
    idle.animations.push_back(BoneAnimation("idle", "Head", {0, 1.2f, 0}, Y, Cycle(4, 0.6f, 0), 15));
    document.animationSets.push_back(std::move(idle));
    XFileAnimationSet fire;
    fire.name = "fire";
    fire.ticksPerSecond = 30;
    fire.animations.push_back(BoneAnimation("fire", "Head", {0, 1.2f, 0}, X, {0, -0.25f, -0.1f, 0}, 5,
                                            {0, 0.05f, 0.02f, 0}));
    document.animationSets.push_back(std::move(fire));
    return document;
}

// The muzzle flash of the view models: a star facing the eye and two
// crossed blades along the shot, both sides of each, 1.6 units across.
XFileMesh FlashMesh()
{
    MeshBuilder flash;
    flash.mesh.name = "Flash";
    const GfxVector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    const struct {
        GfxVector3 across, along, normal;
        float from, to;
    } blades[3] = {{X, Y, Z * -1.0f, -1.0f, 1.0f}, {X, Z, Y, 0.0f, 2.0f}, {Y, Z, X, 0.0f, 2.0f}};
    for (const auto& blade : blades)
        for (float facing : {1.0f, -1.0f}) {
            std::vector<uint32_t> quad;
            for (const auto& [a, d] : {std::pair{-1.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{1.0f, 1.0f},
                                       std::pair{-1.0f, 1.0f}}) {
                const float b = blade.from + (blade.to - blade.from) * d;
                quad.push_back(flash.Vertex((blade.across * a + blade.along * b) * 1.6f + Z * 0.05f,
                                            blade.normal * facing, {0.5f + 0.5f * a, d}));
            }
            flash.Face(quad, blade.normal * facing, 0);
        }
    flash.mesh.hasNormals = true;
    flash.mesh.materials.push_back(Material("Flash", "muzzleflash.png"));
    return std::move(flash.mesh);
}

// The view model, in view space: right of and below the eye, pointing ahead.
XFileDocument Weapon()
{
    MeshBuilder gun;
    gun.mesh.name = "Gun";
    gun.Box({-0.6f, -1.2f, 0.8f}, {0.6f, 0.0f, 5.0f}, 0);
    gun.Box({-0.45f, -2.6f, 1.2f}, {0.45f, -1.2f, 2.2f}, 0);
    gun.Box({-0.35f, -0.95f, 5.0f}, {0.35f, -0.25f, 6.0f}, 1);
    gun.mesh.hasNormals = true;
    gun.mesh.materials.push_back(Material("Body", "weapon.png"));
    gun.mesh.materials.push_back(Material("Barrel", "weapon.png", 0.6f, 0.6f, 0.7f));

    XFileFrame root = Frame("Weapon");
    XFileFrame pivot = Frame("Pivot", {0, 0, 2.0f});
    XFileFrame body = Frame("Body", {0, 0, -2.0f});
    body.meshes.push_back(std::move(gun.mesh));
    XFileFrame muzzle = Frame("Muzzle", {0, -0.6f, 6.0f});
    muzzle.meshes.push_back(FlashMesh());
    body.children.push_back(std::move(muzzle));
    pivot.children.push_back(std::move(body));
    root.children.push_back(std::move(pivot));
    XFileDocument document;
    document.frames.push_back(std::move(root));

    // A recoil kick of the body about the pivot.
    XFileAnimationSet fire;
    fire.name = "fire";
    fire.ticksPerSecond = 30;
    fire.animations.push_back(BoneAnimation("fire", "Body", {0, 0, -2.0f}, {1, 0, 0}, {0, -0.3f, -0.1f, 0}, 3));
    document.animationSets.push_back(std::move(fire));
    return document;
}

// What makes one of the player's view models: boxes of the body (in the
// body's space: the grip at the origin, the shot along +z), where the
// muzzle is, where the body is held in view space, and its fire animation.
struct ViewModelBox {
    GfxVector3 low, high;
    uint32_t material; // 0 the body, 1 the barrel or blade
};
struct ViewModelSpec {
    const char* name;
    std::vector<ViewModelBox> boxes;
    GfxVector3 held;        // the pivot in view space (right, up, ahead of the eye)
    GfxVector3 muzzle;      // in the body's space
    uint32_t fireTicks;     // at 30 a second
    float recoil;           // radians the body kicks up
    float kickBack;         // units it moves back
    float flash;            // the size of the muzzle flash at each shot (0 for none)
    GfxVector3 swingAxis;   // a blade's swing (zero length for none)
    float barrelColor[3];
    bool spinningBarrel;    // a "Barrel" frame whose x axis runs along the shot
};

// The flash shown at its size when the set begins and gone by its middle
// (only in "fire"), else hidden.
XFileAnimation FlashKeys(const std::string& set, uint32_t ticks, float shown)
{
    XFileAnimation animation;
    animation.name = set + "-Flash";
    animation.frameName = "Flash";
    animation.hasOptions = true;
    for (const auto& [time, size] : {std::pair{0u, shown}, std::pair{std::max(ticks / 2, 1u), 0.0f},
                                     std::pair{ticks, 0.0f}})
        animation.scaleKeys.push_back({time, {size, size, size}});
    return animation;
}

// A view model: frames "<name>" (the root), "Camera" (the view's bone),
// "Pivot" (where it is held) with "Body" under it, "Muzzle" and its
// "Flash"; sets "raise" (0.5 s, up from below), "idle" (2 s, looping
// sway), "fire" and "reload" (1 s, tipped down and back).
XFileDocument ViewModel(const ViewModelSpec& spec)
{
    MeshBuilder body;
    body.mesh.name = std::string(spec.name) + "Body";
    for (const ViewModelBox& box : spec.boxes)
        if (!spec.spinningBarrel || box.material == 0)
            body.Box(box.low, box.high, box.material);
    body.mesh.hasNormals = true;
    body.mesh.materials.push_back(Material("Body", "weapon.png"));
    body.mesh.materials.push_back(
        Material("Barrel", "weapon.png", spec.barrelColor[0], spec.barrelColor[1], spec.barrelColor[2]));

    XFileFrame root = Frame(spec.name);
    root.children.push_back(Frame("Camera"));
    XFileFrame pivot = Frame("Pivot", spec.held);
    XFileFrame bodyFrame = Frame("Body");
    bodyFrame.meshes.push_back(std::move(body.mesh));
    if (spec.spinningBarrel) {
        // The barrels turn about their length: the frame's x axis along +z.
        MeshBuilder barrels;
        barrels.mesh.name = std::string(spec.name) + "Barrels";
        for (const ViewModelBox& box : spec.boxes)
            if (box.material == 1)
                barrels.Box(box.low, box.high, 0);
        barrels.mesh.hasNormals = true;
        barrels.mesh.materials.push_back(
            Material("Barrel", "weapon.png", spec.barrelColor[0], spec.barrelColor[1], spec.barrelColor[2]));
        XFileFrame barrel = Frame("Barrel");
        GfxMatrix turn, at;
        GFX_MatrixRotationY(&turn, -PI / 2);
        GFX_MatrixTranslation(&at, 0, 0.15f, 4.0f);
        GFX_MatrixMultiply(&barrel.transform, &turn, &at);
        barrel.meshes.push_back(std::move(barrels.mesh));
        bodyFrame.children.push_back(std::move(barrel));
    }
    XFileFrame muzzle = Frame("Muzzle", spec.muzzle);
    XFileFrame flash = Frame("Flash");
    if (spec.flash > 0)
        flash.meshes.push_back(FlashMesh());
    muzzle.children.push_back(std::move(flash));
    bodyFrame.children.push_back(std::move(muzzle));
    pivot.children.push_back(std::move(bodyFrame));
    root.children.push_back(std::move(pivot));
    XFileDocument document;
    document.frames.push_back(std::move(root));

    const GfxVector3 X{1, 0, 0}, none{0, 0, 0};
    const bool blade = spec.swingAxis.x != 0 || spec.swingAxis.y != 0 || spec.swingAxis.z != 0;
    const auto set = [&](const char* name, uint32_t ticks, bool flashShown, XFileAnimation pivotKeys,
                         std::vector<PoseKey> cameraKeys) {
        XFileAnimationSet animations;
        animations.name = name;
        animations.ticksPerSecond = 30;
        animations.animations.push_back(std::move(pivotKeys));
        animations.animations.push_back(FlashKeys(name, ticks, flashShown ? spec.flash : 0.0f));
        animations.animations.push_back(PoseKeys(name, "Camera", none, X, cameraKeys));
        document.animationSets.push_back(std::move(animations));
    };
    const std::vector<PoseKey> still = {{0, 0.0f, none}, {30, 0.0f, none}};
    set("raise", 15, false,
        PoseKeys("raise", "Pivot", spec.held, X, {{0, 1.3f, {0, -4, 0}}, {10, 0.2f, {0, -0.5f, 0}}, {15, 0.0f, none}}),
        still);
    std::vector<PoseKey> sway;
    for (uint32_t k = 0; k <= 4; ++k) {
        const float phase = 2 * PI * float(k % 4) / 4.0f;
        sway.push_back({k * 15, 0.03f * std::sin(phase), {0, 0.12f * std::cos(phase), 0}});
    }
    set("idle", 60, false, PoseKeys("idle", "Pivot", spec.held, X, sway), still);
    const uint32_t t = spec.fireTicks;
    if (blade) {
        // A swing across the view and back to rest.
        set("fire", t, false,
            PoseKeys("fire", "Pivot", spec.held, spec.swingAxis,
                     {{0, 0.0f, none}, {t / 4, 0.9f, {1, 0.5f, 0}}, {t / 2, -1.2f, {-2, -0.5f, 1}}, {t, 0.0f, none}}),
            still);
    } else {
        set("fire", t, true,
            PoseKeys("fire", "Pivot", spec.held, X,
                     {{0, 0.0f, none}, {std::max(t / 4, 1u), -spec.recoil, {0, 0.1f, -spec.kickBack}}, {t, 0.0f, none}}),
            {{0, 0.0f, none}, {std::max(t / 4, 1u), -spec.recoil * 0.1f, none}, {t, 0.0f, none}});
    }
    set("reload", 30, false,
        PoseKeys("reload", "Pivot", spec.held, X,
                 {{0, 0.0f, none}, {8, 0.9f, {0, -1.5f, 0}}, {22, 0.9f, {0, -1.5f, 0}}, {30, 0.0f, none}}),
        still);
    return document;
}

const ViewModelSpec VIEW_MODELS[] = {
    {"Hyperblade",
     {{{-0.3f, -1.2f, -0.3f}, {0.3f, 0.4f, 0.3f}, 0},
      {{-1.0f, 0.4f, -0.35f}, {1.0f, 0.7f, 0.35f}, 0},
      {{-0.12f, 0.7f, -0.4f}, {0.12f, 9.0f, 0.4f}, 1}},
     {4.0f, -5.0f, 7.0f}, {0, 9.0f, 0}, 12, 0, 0, 0.0f, {0.3f, 1.0f, 0.2f}, {0.6f, 0.9f, 1.6f}, false},
    {"Pistol",
     {{{-0.5f, -0.2f, -1.0f}, {0.5f, 0.8f, 4.0f}, 0},
      {{-0.4f, -2.2f, -1.0f}, {0.4f, -0.2f, 0.6f}, 0},
      {{-0.3f, 0.0f, 4.0f}, {0.3f, 0.6f, 4.6f}, 1}},
     {4.0f, -3.5f, 6.0f}, {0, 0.3f, 4.8f}, 9, 0.35f, 0.4f, 1.0f, {0, 0, 0}, {0.6f, 0.6f, 0.7f}, false},
    {"Shotgun",
     {{{-0.5f, 0.0f, -2.0f}, {0.5f, 1.0f, 8.0f}, 1},
      {{-0.6f, -0.5f, 3.0f}, {0.6f, 0.1f, 5.5f}, 0},
      {{-0.4f, -1.2f, -5.0f}, {0.4f, 0.4f, -2.0f}, 0}},
     {3.5f, -4.0f, 5.0f}, {0, 0.5f, 8.3f}, 15, 0.45f, 0.8f, 1.4f, {0, 0, 0}, {0.5f, 0.5f, 0.55f}, false},
    {"Pulsar",
     {{{-0.9f, -0.6f, -2.0f}, {0.9f, 0.9f, 4.0f}, 0},
      {{-0.4f, -2.4f, -0.5f}, {0.4f, -0.6f, 1.0f}, 0},
      {{0.0f, 0.3f, -0.12f}, {3.0f, 0.55f, 0.12f}, 1},
      {{0.0f, -0.4f, 0.2f}, {3.0f, -0.15f, 0.44f}, 1},
      {{0.0f, -0.4f, -0.44f}, {3.0f, -0.15f, -0.2f}, 1}},
     {4.0f, -4.0f, 5.0f}, {0, 0.15f, 7.2f}, 3, 0.08f, 0.15f, 0.8f, {0, 0, 0}, {0.5f, 0.8f, 1.4f}, true},
    {"Bazooka",
     {{{-0.9f, -0.9f, -6.0f}, {0.9f, 0.9f, 6.0f}, 1},
      {{-0.4f, -3.0f, 0.0f}, {0.4f, -0.9f, 1.2f}, 0},
      {{-0.5f, 0.9f, 1.0f}, {0.5f, 1.6f, 3.0f}, 0}},
     {3.5f, -2.5f, 3.0f}, {0, 0, 6.3f}, 18, 0.3f, 1.2f, 2.2f, {0, 0, 0}, {0.45f, 0.55f, 0.4f}, false},
};

// A weapon as it lies in the map: its view model's boxes without the view's
// frames, moved to stand on y = 0 about the y axis.
XFileDocument WeaponPickup(const ViewModelSpec& spec)
{
    GfxVector3 low = spec.boxes[0].low, high = spec.boxes[0].high;
    for (const ViewModelBox& box : spec.boxes) {
        low = {std::min(low.x, box.low.x), std::min(low.y, box.low.y), std::min(low.z, box.low.z)};
        high = {std::max(high.x, box.high.x), std::max(high.y, box.high.y), std::max(high.z, box.high.z)};
    }
    const GfxVector3 shift{-(low.x + high.x) / 2, -low.y, -(low.z + high.z) / 2};
    MeshBuilder body;
    for (const ViewModelBox& box : spec.boxes)
        body.Box(box.low + shift, box.high + shift, box.material);
    body.mesh.materials.push_back(Material("Body", "weapon.png"));
    body.mesh.materials.push_back(
        Material("Barrel", "weapon.png", spec.barrelColor[0], spec.barrelColor[1], spec.barrelColor[2]));
    return Document((std::string(spec.name) + "Pickup").c_str(), body);
}

XFileDocument VictoryHands()
{
    MeshBuilder hands;
    hands.mesh.name = "Hands";
    for (int side = 0; side < 2; ++side) {
        const float x = side ? 1.5f : -1.5f;
        hands.Bind(hands.Box({x - 0.5f, -0.5f, 3.0f}, {x + 0.5f, 0.9f, 3.6f}, 0), uint32_t(side));
        hands.Bind(hands.Tube(x, 3.3f, -3.0f, -0.5f, 0.3f, 8, 2, 0), uint32_t(side));
    }
    hands.mesh.materials.push_back(Material("Skin", "hands.png"));
    hands.Skin({"LeftHand", "RightHand"}, {{-1.5f, 0, 3.3f}, {1.5f, 0, 3.3f}});
    XFileFrame root = Frame("Victory");
    root.meshes.push_back(std::move(hands.mesh));
    root.children.push_back(Frame("LeftHand", {-1.5f, 0, 3.3f}));
    root.children.push_back(Frame("RightHand", {1.5f, 0, 3.3f}));
    XFileDocument document;
    document.frames.push_back(std::move(root));
    XFileAnimationSet victory;
    victory.name = "victory";
    victory.ticksPerSecond = 30;
    const std::vector<float> rise = {0, 0.8f, 1.6f, 1.6f};
    victory.animations.push_back(
        BoneAnimation("victory", "LeftHand", {-1.5f, 0, 3.3f}, {0, 0, 1}, {0, 0.2f, 0.3f, 0.3f}, 10, rise));
    victory.animations.push_back(
        BoneAnimation("victory", "RightHand", {1.5f, 0, 3.3f}, {0, 0, 1}, {0, -0.2f, -0.3f, -0.3f}, 10, rise));
    document.animationSets.push_back(std::move(victory));
    return document;
}

Image Skin()
{
    Image image(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const float n = 0.9f + 0.1f * Noise(x, y, 9);
            image.Set(x, y, 224 * n, 172 * n, 140 * n);
        }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_sample_meshes MESHES_FOLDER MESHTEXTURES_FOLDER\n");
        return 2;
    }
    const fs::path meshes = argv[1], textures = argv[2];
    bool ok = Write(meshes / "bounding.x", BoundingBox(), XFILE_TEXT) &&
              Write(meshes / "weaponless_victory.x", VictoryHands(), XFILE_TEXT) &&
              Write(meshes / "crate.x", Crate(), XFILE_TEXT) &&
              Write(meshes / "monster.x", Scaled(Monster(), 9.0f), XFILE_TEXT) &&
              Write(meshes / "missile.x", Missile(), XFILE_TEXT) &&
              Write(meshes / "sentry.x", Scaled(Sentry(), 6.0f), XFILE_TEXT) &&
              Write(meshes / "weapon.x", Weapon(), XFILE_BINARY);
    for (const ViewModelSpec& spec : VIEW_MODELS) {
        std::string file = spec.name;
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        ok = ok && Write(meshes / (file + ".x"), ViewModel(spec), XFILE_TEXT) &&
             Write(meshes / (file + "_pickup.x"), WeaponPickup(spec), XFILE_TEXT);
    }
    ok = ok && PICKUPS_Write(meshes, textures);
    ok = ok && WritePng(textures / "crate.png", Wood()) &&
         WritePng(textures / "crate_band.png", Metal(150, 156, 170)) && WritePng(textures / "monster.png", Hide()) &&
         WritePng(textures / "monster_face.png", Face()) && WritePng(textures / "weapon.png", Metal(90, 94, 104)) &&
         WritePng(textures / "muzzleflash.png", MuzzleFlash()) && WritePng(textures / "hands.png", Skin()) &&
         WritePng(textures / "missile.png", Metal(200, 196, 180)) &&
         WritePng(textures / "bolt_glow.png", Ember()) &&
         WritePng(textures / "sentinel.png", Plating(120, 132, 150, 0)) &&
         WritePng(textures / "sentinel_rust.png", Plating(120, 132, 150, 0.35f));
    if (!ok) {
        fprintf(stderr, "make_sample_meshes: could not write the sample meshes\n");
        return 1;
    }
    return 0;
}
