// Writes arbitrary bytes as the text of one command, as a refusal report quotes a malformed command: whatever the
// header claims, the text reads no further than the bytes given nor than the command's own size, and begins with the
// header's own text. The commands
// whose records carry SDK descriptions are built only with the SDK (CommandDescriptionText.cpp); here they give the
// header text alone, and the format names of the rest come from the stand-in below.

#include "Rendering/CommandBuffer/CommandFormat.h"
#include "Rendering/CommandBuffer/CommandText.h"
#include "Rendering/CommandBuffer/CommandTextParts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tevra {

std::optional<std::string> command_text::DescribedCommandText(uint32_t, std::span<const std::byte>, const std::string&)
{
    return std::nullopt;
}

const char* DxgiFormatName(uint32_t format)
{
    return format < 100 ? "FORMAT" : "<INVALID>";
}

}  // namespace tevra

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that a read past the command's end is caught.
    std::vector<std::byte> bytes(size);
    if (size) std::memcpy(bytes.data(), data, size);
    std::span<const std::byte> command(bytes);
    const std::string header = tevra::FormatCommandHeader(command);
    const std::string text = tevra::FormatCommandText(command);
    if (header.empty() || !text.starts_with(header)) std::abort();
    // The fields' text is in braces; the header text alone otherwise.
    if (text.size() != header.size() && (text[header.size()] != '{' || !text.ends_with('}'))) std::abort();
    // Bytes behind the command's size are not part of it.
    tevra::CommandHeader fields;
    if (tevra::ReadAt(command, 0, fields) && fields.SizeBytes() >= tevra::CommandHeaderSize &&
        fields.SizeBytes() < size && tevra::FormatCommandText(command.first(fields.SizeBytes())) != text) {
        std::abort();
    }
    return 0;
}
