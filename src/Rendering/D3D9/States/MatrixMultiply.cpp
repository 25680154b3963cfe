/*
 * Multiplies two 4x4 matrices, storing each element as soon as it is summed, so out must not alias
 * an input.
 */
#include "Rendering/D3D9/States/DeviceStateUtilities.h"

namespace tevra {

D3DMATRIX* MatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
            out->m[i][j] = sum;
        }
    }
    return out;
}

}  // namespace tevra
