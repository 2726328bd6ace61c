// What the sample mesh generators share: pictures drawn pixel by pixel, a
// builder of .x meshes with normals, texture coordinates and skin weights,
// and the writing of a mesh document.
#pragma once

#include "gfx/xfile_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline const float PI = 3.14159265358979f;

struct Image {
    int width, height;
    std::vector<uint8_t> rgba;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void Set(int x, int y, float r, float g, float b, float a = 255)
    {
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        const auto clamp = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); };
        p[0] = clamp(r), p[1] = clamp(g), p[2] = clamp(b), p[3] = clamp(a);
    }
};

inline float Noise(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Brushed steel with rivets.
inline Image Metal(float r, float g, float b)
{
    Image image(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const float n = 0.85f + 0.15f * Noise(x / 4, y, 7);
            const float dx = float(x % 16) - 7.5f, dy = float(y % 16) - 7.5f;
            const float rivet = dx * dx + dy * dy < 5.0f ? 1.25f : 1.0f;
            image.Set(x, y, r * n * rivet, g * n * rivet, b * n * rivet);
        }
    return image;
}

// Plates of a colour with a panel line and bolts.
inline Image Plating(float r, float g, float b, float rust)
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float n = 0.85f + 0.15f * Noise(x / 2, y / 2, 13);
            const bool seam = x % 32 == 0 || y % 32 == 0;
            const float dx = float(x % 32) - 4.0f, dy = float(y % 32) - 4.0f;
            const bool bolt = dx * dx + dy * dy < 3.0f;
            const float k = seam ? 0.5f : bolt ? 1.3f : n;
            const float spot = rust > 0 && Noise(x / 6, y / 6, 17) > 1.0f - rust ? 1.0f : 0.0f;
            image.Set(x, y, (r * (1 - spot) + 150 * spot) * k, (g * (1 - spot) + 72 * spot) * k,
                      (b * (1 - spot) + 30 * spot) * k);
        }
    return image;
}

// ---------------------------------------------------------------- meshes

inline GfxVector3 Cross(GfxVector3 a, GfxVector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Dot(GfxVector3 a, GfxVector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline GfxVector3 Normalized(GfxVector3 v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1.0f / length) : v;
}

// A mesh with a normal and a texture coordinate per position, faces made
// clockwise as seen from outside (the front faces of a left-handed view),
// and the bones each position follows.
struct MeshBuilder {
    XFileMesh mesh;
    std::map<uint32_t, std::vector<std::pair<uint32_t, float>>> weights; // position: (bone, weight)

    uint32_t Vertex(GfxVector3 position, GfxVector3 normal, GfxVector2 uv)
    {
        mesh.positions.push_back(position);
        mesh.normals.push_back(Normalized(normal));
        mesh.textureCoords.push_back(uv);
        return uint32_t(mesh.positions.size() - 1);
    }

    // A polygon facing outward along the normal (its corners are turned
    // round when they were given the other way).
    void Face(std::vector<uint32_t> corners, GfxVector3 outward, uint32_t material)
    {
        const GfxVector3 a = mesh.positions[corners[0]], b = mesh.positions[corners[1]], c = mesh.positions[corners[2]];
        if (Dot(Cross(b - a, c - a), outward) < 0)
            std::reverse(corners.begin(), corners.end());
        mesh.faceSizes.push_back(uint32_t(corners.size()));
        for (uint32_t corner : corners) {
            mesh.faceIndices.push_back(corner);
            mesh.faceNormalIndices.push_back(corner);
        }
        mesh.faceMaterials.push_back(material);
    }

    // An axis-aligned box with flat faces, each face the whole texture.
    std::vector<uint32_t> Box(GfxVector3 low, GfxVector3 high, uint32_t material)
    {
        std::vector<uint32_t> made;
        const GfxVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const GfxVector3 normal = axes[axis] * (side ? 1.0f : -1.0f);
                const auto corner = [&](int i, int j) {
                    GfxVector3 p = side ? high : low;
                    const float* lo = &low.x;
                    const float* hi = &high.x;
                    float* q = &p.x;
                    q[(axis + 1) % 3] = i ? hi[(axis + 1) % 3] : lo[(axis + 1) % 3];
                    q[(axis + 2) % 3] = j ? hi[(axis + 2) % 3] : lo[(axis + 2) % 3];
                    return Vertex(p, normal, {float(i), float(1 - j)});
                };
                const std::vector<uint32_t> quad = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
                Face(quad, normal, material);
                made.insert(made.end(), quad.begin(), quad.end());
            }
        return made;
    }

    // A round tube along y from y0 to y1 at (x, z), smooth sides and flat
    // caps; returns its positions.
    std::vector<uint32_t> Tube(float x, float z, float y0, float y1, float radius, uint32_t sides, uint32_t rings,
                               uint32_t material)
    {
        std::vector<uint32_t> made;
        const uint32_t first = uint32_t(mesh.positions.size());
        for (uint32_t r = 0; r <= rings; ++r)
            for (uint32_t s = 0; s <= sides; ++s) {
                const float angle = 2 * PI * float(s % sides) / float(sides);
                const float y = y0 + (y1 - y0) * float(r) / float(rings);
                made.push_back(Vertex({x + radius * std::cos(angle), y, z + radius * std::sin(angle)},
                                      {std::cos(angle), 0, std::sin(angle)},
                                      {float(s) / float(sides), float(r) / float(rings)}));
            }
        for (uint32_t r = 0; r < rings; ++r)
            for (uint32_t s = 0; s < sides; ++s) {
                const uint32_t a = first + r * (sides + 1) + s;
                const float angle = 2 * PI * (float(s) + 0.5f) / float(sides);
                Face({a, a + 1, a + sides + 2, a + sides + 1}, {std::cos(angle), 0, std::sin(angle)}, material);
            }
        for (int end = 0; end < 2; ++end) {
            const float y = end ? y1 : y0;
            const GfxVector3 normal{0, end ? 1.0f : -1.0f, 0};
            std::vector<uint32_t> cap;
            for (uint32_t s = 0; s < sides; ++s) {
                const float angle = 2 * PI * float(s) / float(sides);
                cap.push_back(Vertex({x + radius * std::cos(angle), y, z + radius * std::sin(angle)}, normal,
                                     {0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)}));
            }
            Face(cap, normal, material);
            made.insert(made.end(), cap.begin(), cap.end());
        }
        return made;
    }

    void Bind(const std::vector<uint32_t>& positions, uint32_t bone)
    {
        for (uint32_t p : positions)
            weights[p] = {{bone, 1.0f}};
    }

    // Along y: each position follows the two bones whose heights it lies
    // between, blended over the band around the joint.
    void BindAlongY(const std::vector<uint32_t>& positions, const std::vector<std::pair<uint32_t, float>>& bones,
                    float band)
    {
        for (uint32_t p : positions) {
            const float y = mesh.positions[p].y;
            std::vector<std::pair<uint32_t, float>> w;
            // bones: (bone, height of its joint), from the top down; the
            // part below joint i belongs to bone i.
            uint32_t owner = 0;
            for (uint32_t i = 0; i < bones.size(); ++i)
                if (y <= bones[i].second + 1e-4f)
                    owner = i;
            w.push_back({bones[owner].first, 1.0f});
            // Near the joint of the owner (its top), blend with the bone above.
            if (owner > 0) {
                const float d = bones[owner].second - y;
                if (d < band) {
                    const float t = 0.5f + 0.5f * d / band;
                    w = {{bones[owner].first, t}, {bones[owner - 1].first, 1.0f - t}};
                }
            }
            weights[p] = w;
        }
    }

    void Skin(const std::vector<std::string>& boneNames, const std::vector<GfxVector3>& bindPositions)
    {
        mesh.hasNormals = true;
        mesh.skinWeights.resize(boneNames.size());
        for (size_t b = 0; b < boneNames.size(); ++b) {
            mesh.skinWeights[b].boneName = boneNames[b];
            GFX_MatrixTranslation(&mesh.skinWeights[b].offset, -bindPositions[b].x, -bindPositions[b].y,
                                  -bindPositions[b].z);
        }
        uint32_t most = 1;
        for (const auto& [position, list] : weights) {
            most = std::max(most, uint32_t(list.size()));
            for (const auto& [bone, weight] : list) {
                mesh.skinWeights[bone].vertices.push_back(position);
                mesh.skinWeights[bone].weights.push_back(weight);
            }
        }
        mesh.hasSkinHeader = true;
        mesh.maxSkinWeightsPerVertex = uint16_t(most);
        mesh.maxSkinWeightsPerFace = uint16_t(std::min<uint32_t>(most * 3, boneNames.size()));
        mesh.skinBones = uint16_t(boneNames.size());
    }
};

inline XFileMaterial Material(const char* name, const char* texture, float r = 1, float g = 1, float b = 1)
{
    return XFileMaterial{name, {r, g, b, 1.0f}, 8.0f, {0.1f, 0.1f, 0.1f}, {0.0f, 0.0f, 0.0f}, texture};
}

inline XFileFrame Frame(const char* name, GfxVector3 at = {0, 0, 0})
{
    XFileFrame frame;
    frame.name = name;
    GFX_MatrixTranslation(&frame.transform, at.x, at.y, at.z);
    return frame;
}

// A document of one frame holding the built mesh, both named so.
inline XFileDocument Document(const char* name, MeshBuilder& builder)
{
    builder.mesh.name = name;
    builder.mesh.hasNormals = true;
    XFileFrame frame = Frame(name);
    frame.meshes.push_back(std::move(builder.mesh));
    XFileDocument document;
    document.frames.push_back(std::move(frame));
    return document;
}

inline bool Write(const std::filesystem::path& path, XFileDocument document, XFileFormat format)
{
    document.format = format;
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Written as a PNG file (make_sample_meshes.cpp holds the image writer).
bool WritePng(const std::filesystem::path& path, const Image& image);
