#pragma once
// One command of the stream as a one-line text for reports, such as the renderer's report of a command that it
// refuses, and the name tables behind those texts. The texts read the record definitions and change nothing. Since a
// refused command may be malformed, a command too short for its record gives its header text alone, and lists and the
// login text end where the command ends.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tevra {

// "Cmd[<name> ch=<channel> sz=<size in bytes>]" from the command's header. command holds the command's bytes, header
// first, as far as the caller has them.
std::string FormatCommandHeader(std::span<const std::byte> command);

// The header text followed by the command's fields in braces; identifiers without a text of their own (0, 49, 71 and
// 73 to 127) give the header text alone. Reads no further than the command's size or the end of command.
std::string FormatCommandText(std::span<const std::byte> command);

// The FID_Cloud... name of 1 to 70 and 72; "<INVALID>" for 71 and anything else.
const char* FidName(int32_t fid);
// The DXGI_FORMAT name without its prefix for 0 to 99 ("R8G8B8A8_UNORM"); "<INVALID>" above.
const char* DxgiFormatName(uint32_t format);
// NOCOMPRESSION to DXT5 for the update coding's modes 0 to 6; "<INVALID>" otherwise.
const char* CompressionModeName(uint32_t mode);
// VS, HS, DS, GS, PS and CS for stages 0 to 5; "??" otherwise.
const char* ShaderStageName(uint32_t stage);
// DEFAULT, IMMUTABLE, DYNAMIC and STAGING; "<UNKNOWN>" otherwise.
const char* UsageName(uint32_t usage);
// "0", "W", "R" and "RW" for the CPU access flags; "??" for any other combination.
const char* CpuAccessName(uint32_t flags);

}  // namespace tevra
