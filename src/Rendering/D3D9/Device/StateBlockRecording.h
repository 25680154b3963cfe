#pragma once
// What the device's setters hand to the state block being recorded (between BeginStateBlock and EndStateBlock)
// instead of changing the device state.

#include <windows.h>

#include <cstdint>

namespace tevra {

class CloudDirect3DStateBlock9;

enum class ShaderConstantStage : uint8_t { Vertex, Pixel };
enum class ShaderConstantKind : uint8_t { Float, Integer, Boolean };

// Records count registers from start (already checked against the register file).
HRESULT RecordShaderConstants(CloudDirect3DStateBlock9* block, ShaderConstantStage stage, ShaderConstantKind kind,
                              UINT start, const void* data, UINT count);

}  // namespace tevra
