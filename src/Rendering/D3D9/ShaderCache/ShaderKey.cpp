/*
 * Adds up the exact size of the parts, writes them one after another into a buffer and hashes it
 * once. The order is inputs, declarations, state, tokens; changing it changes the keys and so
 * orphans the rows already stored.
 */
#include "Rendering/D3D9/ShaderCache/ShaderKey.h"

#include "Common/Utility/Crc32cHash.h"

#include <cstring>

namespace tevra {

namespace {

class KeyWriter {
public:
    explicit KeyWriter(size_t size) : bytes_(size) {}
    void Put(const void* data, size_t size)
    {
        // There is no bounds check here: the size given to the constructor must cover every later
        // Put.
        if (size) std::memcpy(bytes_.data() + at_, data, size);
        at_ += size;
    }
    void PutU32(uint32_t value) { Put(&value, sizeof(value)); }
    void PutU16(uint32_t value)
    {
        uint16_t low = static_cast<uint16_t>(value);
        Put(&low, sizeof(low));
    }
    void PutRecords(std::span<const ShaderDeclaration> records)
    {
        PutU32(static_cast<uint32_t>(records.size()));
        Put(records.data(), records.size_bytes());
    }
    uint64_t Hash() const { return Crc32cHashAppend(bytes_.data(), at_, Crc32cHashSeed); }

private:
    std::vector<std::byte> bytes_;
    size_t at_ = 0;
};

// Three values of 16 bits each. With 100 token bytes, a state and no records, the buffer takes 106
// bytes.
constexpr size_t StateBytes = 6;

}  // namespace

uint64_t ComputeShaderKey(const ShaderKeyParts& parts)
{
    // The size sum and the writes below must test the same conditions.
    bool withInputs = parts.hashInputs && parts.inputs;
    size_t size = parts.tokens.size();
    if (withInputs) size += sizeof(uint32_t) + parts.inputs->size() * sizeof(ShaderDeclaration);
    if (!parts.declarations.empty()) size += sizeof(uint32_t) + parts.declarations.size_bytes();
    if (parts.state) size += StateBytes;

    KeyWriter writer(size);
    if (withInputs) writer.PutRecords(*parts.inputs);
    if (!parts.declarations.empty()) writer.PutRecords(parts.declarations);
    if (parts.state) {
        writer.PutU16(parts.state->alphaTestEnable);
        writer.PutU16(parts.state->alphaComparison);
        writer.PutU16(parts.state->fogEnable);
    }
    writer.Put(parts.tokens.data(), parts.tokens.size());
    return writer.Hash();
}

}  // namespace tevra
