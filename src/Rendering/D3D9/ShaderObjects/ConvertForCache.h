#pragma once
// The conversion that compile-or-fetch runs on a miss: the converter with the options of one request.

#include "Rendering/D3D9/ShaderCache/CompileOrFetchShader.h"

namespace tevra {

void ConvertForCache(const ShaderConversionInput& input, ShaderConversionOutput& output);

}  // namespace tevra
