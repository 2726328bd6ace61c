// The pick-ups' meshes: each kind has a shape and colours of its own, so
// that a player tells a medkit from a coin at a glance. Every mesh stands on
// y = 0 about the y axis, where a pick-up turns, about 16 units each way as
// the crate is (the game fits it to the pick-up's size).
//
//   medkit.x    a white case with a red cross and a handle
//   armor.x     a green plated vest with shoulder straps and a belt
//   oneup.x     a red heart
//   coin.x      a gold coin on its edge
//   shells.x    a box of six red shells with brass ends
//   charm.x     a violet gem, cut in facets
//   goblet.x    a golden goblet full of wine
//   powerup.x   an orb; each power-up's pick-up paints it in its own colour
//               ("powerup_<kind>.png" over "powerup.png")
#include "data/generator/pickup_meshes.h"

#include "data/generator/mesh_builder.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outline = std::vector<std::pair<float, float>>;

// A convex outline in x and y pushed from z0 to z1: a face at each end and
// flat sides. The ends show the texture over the box (u0, v0) to (u1, v1) of
// the xy plane; the sides take their texture at one point.
void Extrude(MeshBuilder& builder, const Outline& outline, float z0, float z1, uint32_t material, float u0, float v0,
             float u1, float v1, GfxVector2 sideUv)
{
    const auto uv = [&](float x, float y) { return GfxVector2{(x - u0) / (u1 - u0), 1.0f - (y - v0) / (v1 - v0)}; };
    for (const float z : {z0, z1}) {
        const GfxVector3 normal{0, 0, z == z0 ? -1.0f : 1.0f};
        std::vector<uint32_t> end;
        for (const auto& [x, y] : outline)
            end.push_back(builder.Vertex({x, y, z}, normal, uv(x, y)));
        builder.Face(end, normal, material);
    }
    float cx = 0, cy = 0;
    for (const auto& [x, y] : outline)
        cx += x / float(outline.size()), cy += y / float(outline.size());
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto [ax, ay] = outline[i];
        const auto [bx, by] = outline[(i + 1) % outline.size()];
        GfxVector3 normal = Normalized({by - ay, ax - bx, 0});
        if (Dot(normal, {(ax + bx) / 2 - cx, (ay + by) / 2 - cy, 0}) < 0)
            normal = normal * -1.0f;
        builder.Face({builder.Vertex({ax, ay, z0}, normal, sideUv), builder.Vertex({bx, by, z0}, normal, sideUv),
                      builder.Vertex({bx, by, z1}, normal, sideUv), builder.Vertex({ax, ay, z1}, normal, sideUv)},
                     normal, material);
    }
}

Outline Circle(float cx, float cy, float radius, int sides)
{
    Outline outline;
    for (int s = 0; s < sides; ++s) {
        const float angle = 2 * PI * float(s) / float(sides);
        outline.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return outline;
}

// A smooth sphere: sides round it and rings from the top down.
void Sphere(MeshBuilder& builder, GfxVector3 centre, float radius, uint32_t sides, uint32_t rings, uint32_t material)
{
    const uint32_t first = uint32_t(builder.mesh.positions.size());
    for (uint32_t r = 0; r <= rings; ++r)
        for (uint32_t s = 0; s <= sides; ++s) {
            const float down = PI * float(r) / float(rings), round = 2 * PI * float(s % sides) / float(sides);
            const GfxVector3 normal{std::sin(down) * std::cos(round), std::cos(down), std::sin(down) * std::sin(round)};
            builder.Vertex(centre + normal * radius, normal, {float(s) / float(sides), float(r) / float(rings)});
        }
    for (uint32_t r = 0; r < rings; ++r)
        for (uint32_t s = 0; s < sides; ++s) {
            const uint32_t a = first + r * (sides + 1) + s, b = a + sides + 1;
            const GfxVector3 out = builder.mesh.positions[a] + builder.mesh.positions[b + 1] - centre * 2.0f;
            if (r == 0)
                builder.Face({a, b + 1, b}, out, material);
            else if (r == rings - 1)
                builder.Face({a, a + 1, b}, out, material);
            else
                builder.Face({a, a + 1, b + 1, b}, out, material);
        }
}

XFileDocument Medkit()
{
    MeshBuilder kit;
    kit.Box({-8, 0, -5}, {8, 10, 5}, 0);
    kit.Box({-4, 10, -1}, {-3, 13, 1}, 1);
    kit.Box({3, 10, -1}, {4, 13, 1}, 1);
    kit.Box({-4, 12, -1}, {4, 13, 1}, 1);
    kit.mesh.materials.push_back(Material("Case", "medkit.png"));
    kit.mesh.materials.push_back(Material("Handle", "crate_band.png"));
    return Document("Medkit", kit);
}

XFileDocument Armor()
{
    MeshBuilder vest;
    vest.Box({-7, 0, -3}, {7, 11, 3}, 0);
    vest.Box({-7, 11, -3}, {-3, 15, 3}, 0);
    vest.Box({3, 11, -3}, {7, 15, 3}, 0);
    vest.Box({-7.3f, 1, -3.3f}, {7.3f, 3, 3.3f}, 1);
    vest.mesh.materials.push_back(Material("Plates", "armor.png"));
    vest.mesh.materials.push_back(Material("Belt", "armor_belt.png"));
    return Document("Armor", vest);
}

// Two round lobes and a point below, standing up.
XFileDocument Heart()
{
    MeshBuilder heart;
    const GfxVector2 side{0.5f, 0.5f};
    for (const float x : {-3.4f, 3.4f})
        Extrude(heart, Circle(x, 11, 4.2f, 16), -2.0f, 2.0f, 0, -8, 0, 8, 16, side);
    Extrude(heart, {{-7.3f, 9.8f}, {7.3f, 9.8f}, {0, 0}}, -2.0f, 2.0f, 0, -8, 0, 8, 16, side);
    heart.mesh.materials.push_back(Material("Heart", "heart.png"));
    return Document("Heart", heart);
}

XFileDocument Coin()
{
    MeshBuilder coin;
    Extrude(coin, Circle(0, 8, 7.5f, 24), -0.8f, 0.8f, 0, -7.5f, 0.5f, 7.5f, 15.5f, {0.5f, 0.03f});
    coin.mesh.materials.push_back(Material("Gold", "coin.png"));
    return Document("Coin", coin);
}

XFileDocument Shells()
{
    MeshBuilder box;
    box.Box({-7.5f, 0, -4.5f}, {7.5f, 5, 4.5f}, 0);
    for (const float x : {-4.6f, 0.0f, 4.6f})
        for (const float z : {-2.1f, 2.1f}) {
            box.Tube(x, z, 5, 7, 1.6f, 10, 1, 2);
            box.Tube(x, z, 7, 13, 1.45f, 10, 2, 1);
        }
    box.mesh.materials.push_back(Material("Box", "shellbox.png"));
    box.mesh.materials.push_back(Material("Shell", "shell.png"));
    box.mesh.materials.push_back(Material("Brass", "brass.png"));
    return Document("Shells", box);
}

// Six facets up to a point and six down to another, each flat.
XFileDocument Charm()
{
    MeshBuilder gem;
    const GfxVector3 top{0, 16, 0}, bottom{0, 0, 0};
    for (int s = 0; s < 6; ++s) {
        const float a0 = 2 * PI * float(s) / 6.0f, a1 = 2 * PI * float(s + 1) / 6.0f;
        const GfxVector3 p0{5.5f * std::cos(a0), 9, 5.5f * std::sin(a0)}, p1{5.5f * std::cos(a1), 9, 5.5f * std::sin(a1)};
        for (const GfxVector3 tip : {top, bottom}) {
            GfxVector3 normal = Normalized(Cross(p1 - p0, tip - p0));
            if (Dot(normal, p0 + p1 + tip - GfxVector3{0, 27, 0}) < 0)
                normal = normal * -1.0f;
            gem.Face({gem.Vertex(p0, normal, {0, 1}), gem.Vertex(p1, normal, {1, 1}), gem.Vertex(tip, normal, {0.5f, 0})},
                     normal, 0);
        }
    }
    gem.mesh.materials.push_back(Material("Gem", "charm.png"));
    return Document("Charm", gem);
}

// A foot, a stem with a knot and a cup, the wine at its brim.
XFileDocument Goblet()
{
    MeshBuilder goblet;
    goblet.Tube(0, 0, 0, 0.8f, 4.5f, 16, 1, 0);
    goblet.Tube(0, 0, 0.8f, 7, 1.0f, 10, 2, 0);
    goblet.Tube(0, 0, 3.5f, 4.5f, 1.8f, 10, 1, 0);
    goblet.Tube(0, 0, 7, 13.5f, 5.0f, 16, 2, 0);
    goblet.Tube(0, 0, 13.5f, 13.6f, 4.3f, 16, 1, 1);
    goblet.mesh.materials.push_back(Material("Gold", "goblet.png"));
    goblet.mesh.materials.push_back(Material("Wine", "wine.png"));
    return Document("Goblet", goblet);
}

XFileDocument Orb()
{
    MeshBuilder orb;
    Sphere(orb, {0, 7, 0}, 7, 16, 10, 0);
    orb.mesh.materials.push_back(Material("Orb", "powerup.png"));
    return Document("Orb", orb);
}

// ---------------------------------------------------------------- textures

Image Flat(int size, float r, float g, float b, float grain, int seed)
{
    Image image(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float n = 1.0f - grain + grain * Noise(x, y, seed);
            image.Set(x, y, r * n, g * n, b * n);
        }
    return image;
}

// White with a grey edge and a red cross in the middle.
Image MedkitTexture()
{
    Image image = Flat(64, 236, 236, 230, 0.08f, 21);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const bool edge = x < 3 || y < 3 || x > 60 || y > 60;
            const bool cross = (x >= 25 && x < 39 && y >= 12 && y < 52) || (y >= 25 && y < 39 && x >= 12 && x < 52);
            if (edge)
                image.Set(x, y, 150, 150, 150);
            else if (cross)
                image.Set(x, y, 205, 25, 25);
        }
    return image;
}

// A red heart lit from the top left.
Image HeartTexture()
{
    Image image(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const float dx = float(x) - 10.0f, dy = float(y) - 9.0f;
            const float shine = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 12.0f);
            image.Set(x, y, 220 + 35 * shine, 40 + 120 * shine, 70 + 120 * shine);
        }
    return image;
}

// Gold with a darker rim and a bright five-pointed star.
Image CoinTexture()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
            const float d = std::sqrt(dx * dx + dy * dy), angle = std::atan2(dy, dx) + PI / 2;
            const float star = 9.0f + 9.0f * std::pow(std::fabs(std::cos(angle * 2.5f)), 3.0f);
            const float n = 0.9f + 0.1f * Noise(x, y, 23);
            const float k = d > 27.0f ? 0.7f : d < star ? 1.2f : 0.95f;
            image.Set(x, y, 235 * k * n, 180 * k * n, 50 * k * n);
        }
    return image;
}

// Red card with a yellow band round it.
Image ShellBoxTexture()
{
    Image image = Flat(32, 150, 40, 30, 0.12f, 29);
    for (int y = 12; y < 20; y++)
        for (int x = 0; x < 32; x++)
            image.Set(x, y, 230, 190, 40);
    return image;
}

// Violet glass, lighter towards one corner.
Image CharmTexture()
{
    Image image(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const float k = 0.75f + 0.25f * float(x + (31 - y)) / 62.0f + 0.05f * Noise(x, y, 31);
            image.Set(x, y, 160 * k, 70 * k, 235 * k);
        }
    return image;
}

// Bands of a colour round the orb, bright at its middle.
Image OrbTexture(float r, float g, float b)
{
    Image image(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const float band = 0.8f + 0.2f * std::sin(float(x) * PI / 4.0f + float(y) * PI / 8.0f);
            const float glow = 0.75f + 0.4f * std::sin(PI * float(y) / 31.0f);
            image.Set(x, y, r * band * glow, g * band * glow, b * band * glow);
        }
    return image;
}

struct OrbColour {
    const char* kind;
    float r, g, b;
};
const OrbColour ORB_COLOURS[] = {
    {"rage", 235, 50, 40},      {"shield", 60, 120, 240},   {"haste", 240, 220, 60},
    {"stopwatch", 225, 225, 235}, {"scatter", 245, 140, 40}, {"spring", 80, 220, 90},
    {"nightsight", 40, 200, 170}, {"overdrive", 225, 60, 205},
};

} // namespace

bool PICKUPS_Write(const fs::path& meshes, const fs::path& textures)
{
    bool ok = Write(meshes / "medkit.x", Medkit(), XFILE_TEXT) && Write(meshes / "armor.x", Armor(), XFILE_TEXT) &&
              Write(meshes / "oneup.x", Heart(), XFILE_TEXT) && Write(meshes / "coin.x", Coin(), XFILE_TEXT) &&
              Write(meshes / "shells.x", Shells(), XFILE_TEXT) && Write(meshes / "charm.x", Charm(), XFILE_TEXT) &&
              Write(meshes / "goblet.x", Goblet(), XFILE_TEXT) && Write(meshes / "powerup.x", Orb(), XFILE_TEXT);
    ok = ok && WritePng(textures / "medkit.png", MedkitTexture()) &&
         WritePng(textures / "armor.png", Plating(70, 150, 80, 0)) &&
         WritePng(textures / "armor_belt.png", Metal(70, 55, 40)) && WritePng(textures / "heart.png", HeartTexture()) &&
         WritePng(textures / "coin.png", CoinTexture()) && WritePng(textures / "shellbox.png", ShellBoxTexture()) &&
         WritePng(textures / "shell.png", Flat(16, 200, 30, 30, 0.1f, 37)) &&
         WritePng(textures / "brass.png", Metal(205, 160, 70)) && WritePng(textures / "charm.png", CharmTexture()) &&
         WritePng(textures / "goblet.png", Flat(32, 235, 185, 60, 0.15f, 41)) &&
         WritePng(textures / "wine.png", Flat(16, 120, 10, 35, 0.1f, 43)) &&
         WritePng(textures / "powerup.png", OrbTexture(200, 200, 200));
    for (const OrbColour& colour : ORB_COLOURS)
        ok = ok && WritePng(textures / ("powerup_" + std::string(colour.kind) + ".png"),
                            OrbTexture(colour.r, colour.g, colour.b));
    return ok;
}
