#pragma once
// The name of a pattern's hashed folder. Players' files live in folders named by it, so it is computed exactly so
// forever, including its oddity: it covers only the first half of the pattern's UTF-16 bytes, and patterns that agree
// there share a folder.

#include <cstdint>
#include <string_view>

namespace tevra {

constexpr uint64_t RedirectFolderHashSeed = 0x04C11DB7EDB88320ull;

// CRC-32C steps over the first N bytes of the N-unit text in UTF-16LE: four bytes at a time into the low 32 bits, the
// whole state rotated right by 16 bits after each group; the last N mod 4 bytes one by one, without rotation.
uint64_t RedirectFolderHash(std::wstring_view text);

}  // namespace tevra
