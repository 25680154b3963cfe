#pragma once
// The little scene of the sample game: a textured floor and a ring of spinning crates under one sun, with a camera
// that circles them. Positions depend on the frame number only, so that every run draws the same pictures.

#include <cstdint>
#include <vector>

namespace garden {

struct Float3 {
    float x, y, z;
};

// Row-major, for row vectors: v' = v x M.
struct Matrix {
    float m[4][4];
};

Matrix Identity();
Matrix Multiply(const Matrix& a, const Matrix& b);
Matrix Scaling(float x, float y, float z);
Matrix Translation(float x, float y, float z);
Matrix RotationX(float angle);
Matrix RotationY(float angle);
Matrix LookAt(Float3 eye, Float3 at, Float3 up);
Matrix Perspective(float fovY, float aspect, float nearZ, float farZ);

struct Vertex {
    Float3 position;
    Float3 normal;
    float u, v;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

Mesh MakeCube();
Mesh MakeFloor(float halfSize, float tiles);

// Mip chain of a 256 x 256 RGBA texture: planks with darker seams and some grain.
std::vector<std::vector<uint32_t>> MakeCrateTexture(uint32_t& size);

struct Object {
    Matrix world;
    float tint[4];
};

struct Frame {
    Matrix viewProjection;
    Float3 eye;
    std::vector<Object> objects;  // the floor first
};

Frame ComposeFrame(uint64_t frameNumber, float aspect);

}  // namespace garden
