#pragma once
// The size that Cloud.GPU.BackBufferSize gives the real swap chain ("1920x1080"); both 0 when it gives none.

#include <cstdint>
#include <string>

namespace tevra {

struct BackBufferSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// "WxH" with both numbers non-zero; anything else yields 0 x 0.
BackBufferSize ParseBackBufferSize(const std::string& text);

// Reads the property again on every call.
BackBufferSize ConfiguredBackBufferSize();

}  // namespace tevra
