// The shader manager on a real device: the permutation layout of every kind, the compiled overlay shaders from the
// program's own resources, and the failures of kinds or permutations that have no shader.

#include "Rendering/D3D/Shader/ShaderManager.h"
#include "Rendering/D3D/Shader/ShaderPermutationTable.h"

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <d3d11.h>
#include <wrl/client.h>

namespace {

using namespace tevra;
using Microsoft::WRL::ComPtr;

// Gives an empty pointer when no device can be made, since the HRESULT is dropped; the callers
// assert on the pointer before they use it.
ComPtr<ID3D11Device> MakeDevice()
{
    ComPtr<ID3D11Device> device;
    // Level 11_0 is the only one asked for, so creation fails on weaker hardware instead of
    // falling back to a lower level.
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION, &device, nullptr,
                      nullptr);
    return device;
}

TEST(ShaderPermutationTable, SlotsAreSizedByTheirMacros)
{
    // The count is two to the number of macro bits: the nine vertex macros of the fixed-function
    // kind take 13 bits, hence 8192. A count of 0 marks a stage that the kind does not have.
    struct Case {
        uint32_t kind, stage, count;
    } cases[] = {
        {ShaderKindFixedFunction, ShaderStageVertex, 8192},
        {ShaderKindFixedFunction, ShaderStagePixel, 1024},
        {ShaderKindFixedFunction, ShaderStageCompute, 0},
        {ShaderKindPresentBlit, ShaderStageVertex, 2},
        {3, ShaderStageVertex, 0},
        {3, ShaderStagePixel, 1},
        {13, ShaderStageVertex, 16},
        {19, ShaderStagePixel, 16},
        {21, ShaderStagePixel, 32},
        {28, ShaderStagePixel, 4},
        {34, ShaderStageCompute, 1},
        {ShaderKindGuiText, ShaderStagePixel, 1},
    };
    // No device is needed here, because only the sizes set up by the constructor are read and no
    // shader is created.
    ShaderManager manager(nullptr);
    for (const Case& c : cases) {
        const uint32_t slot = ShaderSlot(c.kind, c.stage);
        EXPECT_EQ(manager.permutationCounts[slot], c.count) << c.kind << "/" << c.stage;
        EXPECT_EQ(manager.shaders[slot].size(), c.count) << c.kind << "/" << c.stage;
    }
    // The kinds 13 to 19 share one vertex table, and kind 21 leaves its last permutation outside its table.
    EXPECT_EQ(FindShaderDescriptor(13, ShaderStageVertex), FindShaderDescriptor(19, ShaderStageVertex));
    EXPECT_EQ(FindShaderDescriptor(21, ShaderStagePixel)->permutationTableLength, 31u);
    // A kind or a stage out of range gives null, so a caller can test the pointer instead of
    // checking both indices first.
    EXPECT_EQ(FindShaderDescriptor(ShaderKindCount, ShaderStageVertex), nullptr);
    EXPECT_EQ(FindShaderDescriptor(0, ShaderStageCount), nullptr);
}

TEST(ShaderPermutationTable, MacrosArePackedFromTheLowestBit)
{
    const ShaderDescriptor& vertex = *FindShaderDescriptor(ShaderKindFixedFunction, ShaderStageVertex);
    // POSITION 1, POSITIONT 1, BLENDWEIGHTS 2, BLENDINDICES 1, NORMAL 1, PSIZE 1, DIFFUSE 1, SPECULAR 1, TEXCOUNT 4.
    const uint32_t permutation = 1u | (3u << 2) | (1u << 5) | (8u << 9);
    // The permutation is 1 + 12 + 32 + 4096 = 4141. BLENDWEIGHTS sits in bits 2 and 3 and reads 3,
    // NORMAL is bit 5 and reads 1, and TEXCOUNT starts at bit 9 and reads 8.
    const uint32_t expected[] = {1, 0, 3, 0, 1, 0, 0, 0, 8};
    // The loop runs to the descriptor's own macro count, so expected must hold a value for each
    // macro, in table order.
    for (uint32_t i = 0; i < vertex.macroCount; ++i)
        EXPECT_EQ(ShaderMacroValue(vertex, i, permutation), expected[i]) << vertex.macros[i].name;
    const ShaderDescriptor& pixel = *FindShaderDescriptor(ShaderKindFixedFunction, ShaderStagePixel);
    // Macro 3 fills bits 3 to 6 and macro 4 bits 7 to 9, which ends the pixel permutation at 10
    // bits, the 1024 of the layout test.
    EXPECT_EQ(ShaderMacroValue(pixel, 3, 15u << 3), 15u);
    EXPECT_EQ(ShaderMacroValue(pixel, 4, 7u << 7), 7u);
}

TEST(ShaderManager, OverlayShadersComeFromTheResourcesOnceEach)
{
    ComPtr<ID3D11Device> device = MakeDevice();
    ASSERT_TRUE(device);
    // Declared after the device, so the manager and its shaders are destroyed while the device
    // still exists.
    ShaderManager manager(device.Get());
    for (uint32_t kind : {ShaderKindGuiText, ShaderKindGuiSurface, ShaderKindGuiRectangle}) {
        Shader* vertex = manager.GetShader(kind, ShaderStageVertex, 0);
        Shader* pixel = manager.GetShader(kind, ShaderStagePixel, 0);
        ASSERT_NE(vertex, nullptr) << kind;
        ASSERT_NE(pixel, nullptr) << kind;
        EXPECT_EQ(vertex->stage, 0);
        EXPECT_TRUE(vertex->vertexShader);
        EXPECT_FALSE(vertex->bytecode.empty());
        EXPECT_EQ(pixel->stage, 1);
        EXPECT_TRUE(pixel->pixelShader);
        EXPECT_TRUE(pixel->bytecode.empty());
        // A second request returns the same object, so the manager keeps ownership and callers
        // hold plain pointers.
        EXPECT_EQ(manager.GetShader(kind, ShaderStageVertex, 0), vertex);
        // The bytecode kept for input layouts takes the overlay's one position element.
        const D3D11_INPUT_ELEMENT_DESC element = {
            "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        ComPtr<ID3D11InputLayout> layout;
        // Direct3D checks the elements against the input signature in the bytecode, so S_OK also
        // shows that the kept bytes are intact.
        EXPECT_EQ(device->CreateInputLayout(&element, 1, vertex->bytecode.data(), vertex->bytecode.size(), &layout),
                  S_OK)
            << kind;
    }
}

TEST(ShaderManager, KindsAndPermutationsWithoutAShaderFail)
{
    ComPtr<ID3D11Device> device = MakeDevice();
    ASSERT_TRUE(device);
    ShaderManager manager(device.Get());
    std::unique_ptr<Shader> shader;
    struct Case {
        uint32_t kind, stage, permutation;
    } precompiled[] = {
        {20, ShaderStageVertex, 0},  // a row without a resource
        {13, ShaderStageVertex, 0},  // id 0
        {21, ShaderStagePixel, 3},   // id 0 inside the table
        {21, ShaderStagePixel, 31},  // beyond the table
        {ShaderKindGuiText, ShaderStagePixel, 1},
    };
    for (const Case& c : precompiled) {
        const ShaderDescriptor* descriptor = FindShaderDescriptor(c.kind, c.stage);
        // Each of these pairs has a descriptor, so the failure below comes from loading the
        // permutation and not from a missing row.
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(manager.LoadPrecompiledShader(*descriptor, c.permutation, shader), E_FAIL) << c.kind;
        EXPECT_FALSE(shader);
        EXPECT_EQ(manager.GetShader(c.kind, c.stage, c.permutation), nullptr) << c.kind;
    }
    // Outside the slot's array, and a stage that the kind does not have.
    EXPECT_EQ(manager.GetShader(ShaderKindGuiText, ShaderStageVertex, 1), nullptr);
    // This slot has a count of 0, so even permutation 0 lies outside it.
    EXPECT_EQ(manager.GetShader(3, ShaderStageVertex, 0), nullptr);
    EXPECT_EQ(manager.GetShader(ShaderKindCount, ShaderStageVertex, 0), nullptr);
    // A fixed-function texture count of 9 to 15 fails before anything is compiled.
    const ShaderDescriptor& vertex = *FindShaderDescriptor(ShaderKindFixedFunction, ShaderStageVertex);
    // 9 << 9 is 4608 and 15 << 9 is 7680, both below 8192: the slot has room for them, and it is
    // the macro's value that is refused.
    for (uint32_t count : {9u, 15u})
        EXPECT_EQ(manager.LoadShaderFromSource(vertex, count << 9, shader), E_FAIL) << count;
    EXPECT_EQ(manager.GetShader(ShaderKindFixedFunction, ShaderStageVertex, 9u << 9), nullptr);
}

TEST(ShaderManager, AFailedCompilationNamesItsDefinesToTheDebugger)
{
    // The compilation runs in a child process so that its debugger output can be captured and its
    // HRESULT read as the exit code.
    tests::ChildOptions options;
    options.program = tests::BinDir() / "ShaderCompileChild.exe";
    // FIRST_MACRO 1, SECOND_MACRO 1: compiled, and refused by the compiler.
    options.arguments = {L"5"};
    tests::ChildResult result = tests::RunChild(options);
    // Any failure code will do, as the compiler chooses it. The child's 2 for a wrong argument
    // count is a success code and would not pass.
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(result.exitCode)));
    const std::string& output = result.debugOutput;
    // The text stops at the parenthesis, so the test does not depend on what follows it. Later
    // searches start from this match, which also checks the order of the messages.
    const size_t first = output.find("Ostwin/Rendering/D3D/Shader/ShaderManager(");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("): ----------\nError compiling shader permutation\n", first), std::string::npos) << output;
    const size_t defines = output.find("): Shader Defines: (, FIRST_MACRO:1, SECOND_MACRO:1)\n", first);
    ASSERT_NE(defines, std::string::npos) << output;
    EXPECT_GT(output.size(), output.find('\n', defines) + 1) << "the compiler's own text follows";

    // FIRST_MACRO 3 is above its maximum: refused before the compiler sees it.
    options.arguments = {L"3"};
    result = tests::RunChild(options);
    // Permutation 3 sets both bits of FIRST_MACRO, whose maximum is 2, and here the code must be
    // exactly E_FAIL.
    EXPECT_EQ(static_cast<HRESULT>(result.exitCode), E_FAIL);
    EXPECT_EQ(result.debugOutput.find("Error compiling"), std::string::npos) << result.debugOutput;
}

}  // namespace
