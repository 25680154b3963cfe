#pragma once
// GetDevice of the objects that a device proxy made. Read-back and screenshot helpers ask a texture they are given
// for its device, so the answer is the device itself; the object keeps no reference on it.

#include <d3d11.h>

#include <atomic>
#include <cstdint>

namespace tevra {

// The live device in element deviceIndex with a reference for the caller, or null. The first answer of each class
// (className, its flag logged) is logged at WARN, since such calls are where a game leans on the device behind an
// object that the renderer alone really has.
ID3D11Device* AnswerChildDevice(uint32_t deviceIndex, const wchar_t* className, std::atomic<bool>& logged);

}  // namespace tevra
