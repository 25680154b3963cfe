/*
 * Computes the geometry, the texture and the per-frame placement of a small 3D scene in plain
 * memory, without touching a graphics API. The mesh and texture makers are meant to run once for
 * upload, while ComposeFrame builds camera and object matrices afresh from a frame number. The
 * functions share no changing state, so equal arguments give equal results. Vectors are rows, so
 * in Multiply the left matrix acts first.
 */
#include "Scene.h"

#include <cmath>

namespace garden {

namespace {

constexpr float Pi = 3.14159265f;
constexpr int CrateCount = 6;

Float3 Subtract(Float3 a, Float3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Float3 Cross(Float3 a, Float3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(Float3 a, Float3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The vector must not have zero length, which would divide by zero.
Float3 Normalise(Float3 v)
{
    const float length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

// Packs red into the lowest byte, so in little-endian memory the bytes run red, green, blue,
// alpha. Each value must be at most 255, or it would spill into the next.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16) | 0xFF000000u;
}

}  // namespace

Matrix Identity()
{
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Applies a and then b to a row vector. The sum starts from a zeroed matrix.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

Matrix Scaling(float x, float y, float z)
{
    return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

Matrix Translation(float x, float y, float z)
{
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

Matrix RotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Matrix RotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

// Builds a left-handed view with z pointing from the eye to the target. The last row moves the eye
// to the origin. The eye must differ from the target, and up must not be parallel to the line
// between them, or a zero vector is normalised.
Matrix LookAt(Float3 eye, Float3 at, Float3 up)
{
    const Float3 z = Normalise(Subtract(at, eye));
    const Float3 x = Normalise(Cross(up, z));
    const Float3 y = Cross(z, x);
    return {
        {{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}}};
}

// Puts the view depth into w and maps nearZ to 0 and farZ to 1. With 0.5 and 60, q is 60 / 59.5,
// so a depth of 0.5 gives 0.5q - 0.5q = 0 and a depth of 60 gives 59.5q / 60 = 1.
Matrix Perspective(float fovY, float aspect, float nearZ, float farZ)
{
    const float h = 1.0f / std::tan(fovY / 2), w = h / aspect, q = farZ / (farZ - nearZ);
    return {{{w, 0, 0, 0}, {0, h, 0, 0}, {0, 0, q, 1}, {0, 0, -nearZ * q, 0}}};
}

// Makes a cube from -1 to 1 with 24 vertices and 36 indices. Faces do not share corners, because
// each needs its own normal and texture coordinates.
Mesh MakeCube()
{
    // One face per axis direction: its normal and two edge directions.
    const Float3 faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    Mesh mesh;
    for (const auto& face : faces) {
        const Float3 n = face[0], right = face[1], up = face[2];
        const auto base = static_cast<uint16_t>(mesh.vertices.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            const Float3 p = {n.x + right.x * c[0] + up.x * c[1], n.y + right.y * c[0] + up.y * c[1],
                              n.z + right.z * c[0] + up.z * c[1]};
            // Maps corners from -1..1 to 0..1, with v reversed so that the picture's top row lies
            // along the up edge.
            mesh.vertices.push_back({p, n, (c[0] + 1) / 2, (1 - c[1]) / 2});
        }
        // Two triangles a face: the second face has base 4 and gets 4, 5, 6, 4, 6, 7.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<uint16_t>(base + i));
    }
    return mesh;
}

Mesh MakeFloor(float halfSize, float tiles)
{
    Mesh mesh;
    const Float3 up = {0, 1, 0};
    mesh.vertices = {{{-halfSize, 0, -halfSize}, up, 0, tiles},
                     {{-halfSize, 0, halfSize}, up, 0, 0},
                     {{halfSize, 0, halfSize}, up, tiles, 0},
                     {{halfSize, 0, -halfSize}, up, tiles, tiles}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

std::vector<std::vector<uint32_t>> MakeCrateTexture(uint32_t& size)
{
    size = 256;
    std::vector<std::vector<uint32_t>> levels(1, std::vector<uint32_t>(size * size));
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t plank = y / 32;
            // Each plank is 32 texels high with a dark line on its first two rows. Its upright
            // joints come every 128 texels and shift by 57 per plank: plank 1 has them at x = 71
            // and 72, and again at 199 and 200.
            const bool seam = y % 32 < 2 || (x + plank * 57) % 128 < 2;
            const bool frame = x < 12 || x >= size - 12 || y < 12 || y >= size - 12;
            // Stays between 0.7 and 1.0, so the colours below cannot exceed their base values.
            const float grain = 0.85f + 0.15f * std::sin((static_cast<float>(x) + 7.0f * plank) * 0.21f +
                                                         std::sin(static_cast<float>(y) * 0.37f) * 2.0f);
            uint32_t r = static_cast<uint32_t>(196 * grain), g = static_cast<uint32_t>(142 * grain),
                     b = static_cast<uint32_t>(82 * grain);
            // Frame and seam add up where they meet: a red of 196 becomes 117 and then 39.
            if (frame) r = r * 3 / 5, g = g * 3 / 5, b = b * 3 / 5;
            if (seam) r /= 3, g /= 3, b /= 3;
            levels[0][y * size + x] = Rgba(r, g, b);
        }
    }
    // Box-filtered mips down to 1 x 1.
    for (uint32_t side = size / 2; side >= 1; side /= 2) {
        // Refers into levels, so it is only good until the push_back below, which may move the
        // elements.
        const std::vector<uint32_t>& above = levels.back();
        std::vector<uint32_t> level(side * side);
        for (uint32_t y = 0; y < side; ++y) {
            for (uint32_t x = 0; x < side; ++x) {
                uint32_t sum[4] = {};
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        // The level above is twice as wide, so its rows are side * 2 texels long.
                        const uint32_t texel = above[(2 * y + dy) * side * 2 + 2 * x + dx];
                        for (int c = 0; c < 4; ++c) sum[c] += (texel >> (8 * c)) & 0xFF;
                    }
                level[y * side + x] = (sum[0] / 4) | ((sum[1] / 4) << 8) | ((sum[2] / 4) << 16) | ((sum[3] / 4) << 24);
            }
        }
        levels.push_back(std::move(level));
        if (side == 1) break;
    }
    return levels;
}

Frame ComposeFrame(uint64_t frameNumber, float aspect)
{
    // Scene time counts 60 frames to the second, whatever the real speed.
    const float t = static_cast<float>(frameNumber) / 60.0f;
    Frame frame;
    const float orbit = 0.25f * t;
    // Circles at radius 9, starting from (0, 4.5, -9).
    frame.eye = {9.0f * std::sin(orbit), 4.5f, -9.0f * std::cos(orbit)};
    frame.viewProjection = Multiply(LookAt(frame.eye, {0, 0.8f, 0}, {0, 1, 0}), Perspective(Pi / 3, aspect, 0.5f, 60));
    frame.objects.push_back({Identity(), {0.55f, 0.75f, 0.55f, 1}});
    for (int i = 0; i < CrateCount; ++i) {
        // Six crates stand 60 degrees apart, and the whole ring turns with time.
        const float angle = 2 * Pi * static_cast<float>(i) / CrateCount + 0.4f * t;
        const float bob = 0.35f * std::sin(2.0f * t + static_cast<float>(i));
        // Scales, spins, then moves; moving first would swing the crate around the origin instead
        // of its own centre.
        const Matrix world =
            Multiply(Multiply(Scaling(0.7f, 0.7f, 0.7f), Multiply(RotationX(0.6f * t + i), RotationY(t + i))),
                     Translation(3.2f * std::cos(angle), 1.2f + bob, 3.2f * std::sin(angle)));
        // Three cosines about a third of a turn apart give each crate its own tint, with channels
        // between 0.5 and 1.
        const float hue = static_cast<float>(i) / CrateCount;
        frame.objects.push_back(
            {world,
             {0.75f + 0.25f * std::cos(2 * Pi * hue), 0.75f + 0.25f * std::cos(2 * Pi * (hue - 0.33f)),
              0.75f + 0.25f * std::cos(2 * Pi * (hue - 0.67f)), 1}});
    }
    // The centre crate, larger and still, which the others pass behind and in front of.
    frame.objects.push_back(
        {Multiply(Multiply(Scaling(1.1f, 1.1f, 1.1f), RotationY(0.3f * t)), Translation(0, 1.1f, 0)), {1, 1, 1, 1}});
    return frame;
}

}  // namespace garden
