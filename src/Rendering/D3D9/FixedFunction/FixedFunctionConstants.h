#pragma once
// The constant buffer b0 of the fixed-function shaders. Its layout is the cbuffer Constants of the fixed-function
// source, so the offsets are a shader interface.

#include <d3d11.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>

namespace tevra {

struct FixedFunctionConstants {
    float viewport[4];  // width, height, left, top
    float projection[16];
    float view[16];
    float world[4][16];  // world matrices 0 to 3
    float textureFactor[4];
    float alphaTestRef;
    float unused[3];
};
static_assert(sizeof(FixedFunctionConstants) == 432);
static_assert(offsetof(FixedFunctionConstants, textureFactor) == 400);
static_assert(offsetof(FixedFunctionConstants, alphaTestRef) == 416);

// transforms: the device's 512 transforms by D3DTRANSFORMSTATETYPE; stage0: the 18 texture-stage values of stage 0.
void FillFixedFunctionConstants(FixedFunctionConstants& constants, const D3D11_VIEWPORT& viewport,
                                const D3DMATRIX (&transforms)[512], const uint32_t (&stage0)[18],
                                uint32_t textureFactor, uint32_t alphaRef);

// A D3DCOLOR as red, green, blue, alpha in 0 to 1.
void ColorToFloats(uint32_t color, float (&out)[4]);

}  // namespace tevra
