// Compile-or-fetch with a stand-in for the converter: what enters the key, what is converted and compiled, and what
// is kept.

#include "ShaderCacheFixture.h"

#include "Common/Utility/Crc32cHash.h"
#include "Rendering/D3D9/ShaderCache/CompileOrFetchShader.h"
#include "Rendering/D3D9/ShaderCache/ShaderKey.h"

#include <cstring>
#include <vector>

namespace {

using tevra::ShaderCacheEntry;
using tevra::ShaderConversionInput;
using tevra::ShaderConversionOutput;
using tevra::ShaderDeclaration;
using tevra::ShaderStateValues;

// ps_2_0: version, one comment token with one word, end.
const std::vector<uint32_t> PixelTokens = {0xFFFF0200, 0x0001FFFE, 0x12345678, 0x0000FFFF};

// Writes a pixel shader that returns the first token's low byte, and remembers what it was asked.
struct FakeConverter {
    // Also goes into the output records, so a test can tell which conversion a stored result came
    // from.
    int calls = 0;
    // Holds copies of the inputs, but inputSignature in them is still a pointer, which the tests
    // compare by address or with null.
    std::vector<ShaderConversionInput> seen;
    // When true, each conversion reports indirect addressing, which makes CompileOrFetchShader
    // convert a second time without split constants.
    bool indirect = false;
    // When set, replaces the generated shader text; used to hand over source that cannot compile.
    const char* text = nullptr;
    const char* semantic = "SV_Target";

    tevra::ShaderConvertFunction Function()
    {
        // The function captures this, so the converter must outlive each use of it.
        return [this](const ShaderConversionInput& input, ShaderConversionOutput& output) {
            ++calls;
            seen.push_back(input);
            // A split conversion returns 1 and an unsplit one 2, so the compiled bytecode shows
            // which of them was used.
            output.text = text ? text
                               : std::string("float4 main() : ") + semantic + " { return " +
                                     std::to_string(input.splitConstants ? 1 : 2) + "; }";
            output.inputs = {{9, 0x0FE40000, 0, 5, 0}};
            output.outputs = {{18, 0x0FE40000, 0, 0, static_cast<uint32_t>(calls)}};
            output.hasIndirectAddressing = indirect;
        };
    }
};

// Builds the expected bytes by hand and hashes them, so a change in the order, width or presence
// of a part shows up as another key. Such a change would also make keys already stored
// unreachable.
TEST_F(ShaderCacheFolder, TheKeyLaysItsPartsOutInTheirOrder)
{
    std::vector<ShaderDeclaration> inputs = {{16, 0x0FE40001, 1, 5, 0}};
    ShaderDeclaration declarations[] = {{0, 0x0FE40000, 0xFFFFFFFF, 0, 3}, {0, 0x0FE40000, 0xFFFFFFFF, 3, 3}};
    // The first value does not fit in 16 bits: 0x10001 is cut to 1, which is what low expects in
    // the hashed bytes.
    ShaderStateValues state{0x10001, 4, 1};
    auto append = [](std::vector<uint8_t>& buffer, const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
    };
    auto hash = [](const std::vector<uint8_t>& buffer) {
        return tevra::Crc32cHashAppend(buffer.data(), buffer.size(), tevra::Crc32cHashSeed);
    };

    // A pixel shader: the input count and records, the three state values in 16 bits, then the tokens.
    std::vector<uint8_t> expected;
    uint32_t one = 1;
    uint16_t low[] = {1, 4, 1};
    append(expected, &one, 4);
    append(expected, inputs.data(), 20);
    append(expected, low, 6);
    append(expected, PixelTokens.data(), PixelTokens.size() * 4);
    tevra::ShaderKeyParts parts;
    parts.inputs = &inputs;
    parts.hashInputs = true;
    parts.state = &state;
    parts.tokens = std::as_bytes(std::span(PixelTokens));
    EXPECT_EQ(tevra::ComputeShaderKey(parts), hash(expected));
    // Count, record and state take 4 + 20 + 6 = 30 bytes and the four tokens 16 more. Both 30 and
    // 46 are two short of a multiple of four, and the key's top two bits must carry that 2.
    EXPECT_EQ(tevra::ComputeShaderKey(parts) >> 62, 2u) << "30 bytes owe two to the last group";

    // An empty input description still writes its count.
    std::vector<ShaderDeclaration> none;
    parts.inputs = &none;
    // Four zero bytes are the count 0. The state values and tokens follow as before, because parts
    // keeps them.
    expected.assign(4, 0);
    append(expected, low, 6);
    append(expected, PixelTokens.data(), PixelTokens.size() * 4);
    EXPECT_EQ(tevra::ComputeShaderKey(parts), hash(expected));

    // A vertex shader: its own inputs are not hashed; the declaration's count and records are.
    parts = {};
    // The reset also cleared hashInputs and the state. The inputs are given but must leave no
    // trace in the key, so the expected bytes start with the declaration count.
    parts.inputs = &inputs;
    parts.declarations = declarations;
    parts.tokens = std::as_bytes(std::span(PixelTokens));
    uint32_t two = 2;
    expected.clear();
    append(expected, &two, 4);
    append(expected, declarations, sizeof(declarations));
    append(expected, PixelTokens.data(), PixelTokens.size() * 4);
    EXPECT_EQ(tevra::ComputeShaderKey(parts), hash(expected));
}

// Runs once with the memory cache and once without; in the second round the repeated request can
// be answered only from the database.
TEST_F(ShaderCacheFolder, AMissIsConvertedCompiledAndStoredAndARepeatIsFetched)
{
    for (bool keepInMemory : {true, false}) {
        SCOPED_TRACE(keepInMemory ? "memory" : "database only");
        // Removes what the previous round stored; otherwise the first request of the second round
        // would be a hit and the converter would not be called.
        std::filesystem::remove("shader_cache.sqlite");
        SetProperties(keepInMemory ? "{}" : R"({"Cloud":{"Performance":{"ShaderRAMCache":false}}})");
        tevra::ShaderCache::Create();
        FakeConverter converter;
        std::vector<ShaderDeclaration> vertexOutputs = {{16, 0x0FE40000, 0, 5, 0}};
        // The two states differ only in their values, and that alone must give two keys for the
        // same tokens.
        ShaderStateValues alphaOff{0, 8, 0}, alphaOn{1, 5, 0};
        tevra::ShaderCompileRequest request;
        request.tokens = PixelTokens;
        request.profile = "ps_4_0";
        request.inputs = &vertexOutputs;
        request.hashInputs = true;
        request.state = &alphaOff;

        ShaderCacheEntry first, second;
        ASSERT_EQ(tevra::CompileOrFetchShader(request, converter.Function(), first), S_OK);
        ASSERT_TRUE(first.bytecode);
        EXPECT_EQ(converter.seen[0].inputSignature, &vertexOutputs) << "the pixel side only reads the vertex outputs";
        EXPECT_EQ(first.inputs.size(), 1u);
        // The request's record has kind 16 and the converter reports kind 9, so 16 shows that the
        // request's record was kept.
        EXPECT_EQ(first.inputs[0].kind, 16) << "the stored inputs are the ones hashed, not the conversion's own";
        ASSERT_EQ(tevra::CompileOrFetchShader(request, converter.Function(), second), S_OK);
        // Still 1 after two requests, so the second was fetched.
        EXPECT_EQ(converter.calls, 1);
        EXPECT_EQ(second.bytecode->GetBufferSize(), first.bytecode->GetBufferSize());

        // Another surrounding is another key.
        request.state = &alphaOn;
        ASSERT_EQ(tevra::CompileOrFetchShader(request, converter.Function(), second), S_OK);
        EXPECT_EQ(converter.calls, 2);
        // The cache is destroyed before the file is queried, so the rows counted are those that
        // outlive it: one for each alpha state.
        tevra::ShaderCache::Destroy();
        CacheFile file;
        EXPECT_EQ(file.Query("SELECT count(*) FROM Shader_Bytecode_IO;"), "2");
    }
}

TEST_F(ShaderCacheFolder, AVertexShaderTakesItsDescriptionsAndAnIndirectOneIsConvertedUnsplit)
{
    tevra::ShaderCache::Create();
    FakeConverter converter;
    converter.indirect = true;
    converter.semantic = "SV_Position";
    std::vector<uint32_t> tokens = {0xFFFE0200, 0x0000FFFF};
    ShaderDeclaration declarations[] = {{0, 0x0FE40000, 0xFFFFFFFF, 0, 3}};
    std::vector<ShaderDeclaration> own;  // the shader object's inputs, empty before its first variant
    tevra::ShaderCompileRequest request;
    request.tokens = tokens;
    request.profile = "vs_4_0";
    request.inputs = &own;
    request.declarations = declarations;

    ShaderCacheEntry made;
    ASSERT_EQ(tevra::CompileOrFetchShader(request, converter.Function(), made), S_OK);
    // The first conversion is split and reports indirect addressing, which calls for the second,
    // unsplit one.
    ASSERT_EQ(converter.calls, 2);
    EXPECT_TRUE(converter.seen[0].splitConstants);
    // Null because own is still empty: there is no earlier variant whose inputs would have to be
    // matched.
    EXPECT_EQ(converter.seen[0].inputSignature, nullptr);
    EXPECT_FALSE(converter.seen[1].splitConstants);
    EXPECT_NE(converter.seen[1].inputSignature, nullptr) << "the second conversion matches the first one's inputs";
    EXPECT_EQ(converter.seen[0].vertexInputs.size(), 1u);
    EXPECT_EQ(made.hasIndirectAddressing, 1u);
    ASSERT_EQ(made.inputs.size(), 1u);
    ASSERT_EQ(made.outputs.size(), 1u);
    // The converter writes its call number into this field, so 2 means the second conversion.
    EXPECT_EQ(made.outputs[0].componentType, 2u) << "the outputs of the unsplit conversion";

    // The unsplit text is what was compiled and kept.
    Microsoft::WRL::ComPtr<ID3DBlob> unsplit;
    // Compiles the unsplit text directly and compares the bytes. Had the split text been kept, it
    // would return 1 and the bytecode would differ.
    ASSERT_EQ(tevra::CompileShader("float4 main() : SV_Position { return 2; }", "vs_4_0", unsplit), S_OK);
    std::vector<uint8_t> a(static_cast<uint8_t*>(unsplit->GetBufferPointer()),
                           static_cast<uint8_t*>(unsplit->GetBufferPointer()) + unsplit->GetBufferSize());
    std::vector<uint8_t> b(static_cast<uint8_t*>(made.bytecode->GetBufferPointer()),
                           static_cast<uint8_t*>(made.bytecode->GetBufferPointer()) + made.bytecode->GetBufferSize());
    EXPECT_EQ(a, b);

    // Once the object holds its inputs they are matched again, and the key does not change.
    own = made.inputs;
    ShaderCacheEntry fetched;
    ASSERT_EQ(tevra::CompileOrFetchShader(request, converter.Function(), fetched), S_OK);
    EXPECT_EQ(converter.calls, 2);
    // The converter does not run this time, so the flag has to come from the stored entry.
    EXPECT_EQ(fetched.hasIndirectAddressing, 1u);
}

// A failure must leave no entry behind, neither in the result nor in the database; a kept one
// would answer the next request with a shader that has no bytecode.
TEST_F(ShaderCacheFolder, AShaderThatDoesNotCompileIsNotKept)
{
    tevra::ShaderCache::Create();
    FakeConverter converter;
    converter.text = "float4 main( : SV_Target {";
    tevra::ShaderCompileRequest request;
    request.tokens = PixelTokens;
    request.profile = "ps_4_0";
    request.hashInputs = true;
    ShaderCacheEntry out;
    // The same request is made twice: a call count equal to the attempt shows that the first
    // failure was not remembered.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_TRUE(FAILED(tevra::CompileOrFetchShader(request, converter.Function(), out)));
        EXPECT_FALSE(out.bytecode);
        EXPECT_TRUE(out.outputs.empty());
        EXPECT_EQ(converter.calls, attempt) << "converted again on every request";
    }
    tevra::ShaderCache::Destroy();
    CacheFile file;
    EXPECT_EQ(file.Query("SELECT count(*) FROM Shader_Bytecode_IO;"), "0");
}

}  // namespace
