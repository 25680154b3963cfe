#pragma once
// Float literals for the HLSL text, the same in every locale: the short six-digit form when it reads back to the
// same value, else nine digits, and the bit pattern for infinities and NaNs, which have no literal.

#include <cstdint>
#include <string>

namespace tevra {

std::string ShaderFloatText(uint32_t bits);

}  // namespace tevra
