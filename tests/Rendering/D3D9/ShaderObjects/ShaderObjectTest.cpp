// The shader objects' own methods: the token copy and its length, GetFunction, the interfaces, the device's slots
// and the life of a shader beside its device.

#include "SceneDevices.h"
#include "ShaderAssembler.h"

#include "Rendering/D3D9/Direct3D/CloudDirect3D9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using tests::Judge;
using tests::SceneDevice;

namespace {

// A failed assembly is recorded with EXPECT, which does not end the test, and the caller gets an
// empty vector. A test that inserts near the end of the result, as the copy test does at end() -
// 1, must therefore assert first that it is not empty.
std::vector<uint32_t> AssembleOrFail(const std::string& source)
{
    std::string errors;
    std::vector<uint32_t> tokens = tests::Assemble(source, errors);
    EXPECT_FALSE(tokens.empty()) << errors;
    return tokens;
}

// Tokens placed so that the end token is the last thing before a page that cannot be read: a walk that reads one
// token too many faults.
class GuardedTokens {
public:
    // The tokens are pushed up against the end of the readable span. With pages of 4096 bytes, 40
    // tokens are 160 bytes, so the span is one page and start is base + 3936; the byte after the
    // last token is the first of the unreadable page. Span and byte count are both multiples of 4,
    // so start is aligned for DWORD reads.
    explicit GuardedTokens(const std::vector<uint32_t>& tokens)
    {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        size_t bytes = tokens.size() * sizeof(uint32_t);
        size_t pages = (bytes + info.dwPageSize - 1) / info.dwPageSize;
        size_t span = pages * info.dwPageSize;
        // One page more than the tokens need is committed, to become the barrier. With a null
        // address MEM_COMMIT reserves the range as well.
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, span + info.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // VirtualProtect fails when it is given no place for the old protection, so old is passed
        // although nothing reads it.
        VirtualProtect(base + span, info.dwPageSize, PAGE_NOACCESS, &old);
        start = reinterpret_cast<DWORD*>(base + span - bytes);
        std::memcpy(start, tokens.data(), bytes);
    }
    // MEM_RELEASE wants the address that VirtualAlloc returned and a size of 0, which is why base
    // is kept beside start.
    ~GuardedTokens() { VirtualFree(base, 0, MEM_RELEASE); }
    // A copy would free the same pages a second time.
    GuardedTokens(const GuardedTokens&) = delete;
    GuardedTokens& operator=(const GuardedTokens&) = delete;

    const DWORD* Get() const { return start; }

private:
    uint8_t* base = nullptr;
    DWORD* start = nullptr;
};

// Asks twice: a null buffer yields the length in bytes, then a buffer of size / 4 tokens is
// filled. The vector takes its length from the shader, so comparing it with the source stream
// checks the length as well as the content.
std::vector<uint32_t> FunctionOf(IDirect3DVertexShader9* shader)
{
    UINT size = 0;
    EXPECT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    std::vector<uint32_t> tokens(size / 4);
    EXPECT_EQ(shader->GetFunction(tokens.data(), &size), D3D_OK);
    return tokens;
}

std::vector<uint32_t> FunctionOf(IDirect3DPixelShader9* shader)
{
    UINT size = 0;
    EXPECT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    std::vector<uint32_t> tokens(size / 4);
    EXPECT_EQ(shader->GetFunction(tokens.data(), &size), D3D_OK);
    return tokens;
}

// A constant whose low half reads as an end (0xFFFF) or a comment (0xFFFE) token, a frc and a comment: the copy
// must follow the instruction lengths, and must stop at the end token.
TEST(ShaderObjectTest, CopiesExactlyTheGameStream)
{
    SceneDevice device(Judge::Emulation);
    ASSERT_TRUE(device);
    // 0.99999994 is stored as 0x3F7FFFFF and 0.9999999 as 0x3F7FFFFE. A scan that tested every
    // token instead of stepping over the operands of def would stop early at the first or skip
    // ahead at the second. The two searches below make sure that the assembler really rounded the
    // text to these patterns.
    std::vector<uint32_t> vertex = AssembleOrFail("vs_1_1\n"
                                                  "def c10, 0.99999994, 0.9999999, 1, 2\n"
                                                  "dcl_position v0\n"
                                                  "frc r0.xy, v0\n"
                                                  "add oPos, v0, c10\n"
                                                  "mov oD0, r0\n");
    ASSERT_FALSE(vertex.empty());
    // Both constants carry the awkward bit patterns.
    ASSERT_NE(std::find(vertex.begin(), vertex.end(), 0x3F7FFFFFu), vertex.end());
    ASSERT_NE(std::find(vertex.begin(), vertex.end(), 0x3F7FFFFEu), vertex.end());
    // A comment before the end token: 3 tokens of text.
    vertex.insert(vertex.end() - 1, {0x0003FFFEu, 0x41414141u, 0x42424242u, 0x00000000u});

    // Instruction tokens before shader model 2 carry no length, so a walk has to know how many
    // operands follow each opcode: none after phase, two after the texld of ps_1_4.
    std::vector<uint32_t> pixel = AssembleOrFail("ps_1_4\n"
                                                 "texld r0, t0\n"
                                                 "phase\n"
                                                 "texld r1, t1\n"
                                                 "add r0, r0, r1\n");
    ASSERT_FALSE(pixel.empty());

    GuardedTokens vertexTokens(vertex);
    GuardedTokens pixelTokens(pixel);
    ComPtr<IDirect3DVertexShader9> vertexShader;
    ComPtr<IDirect3DPixelShader9> pixelShader;
    ASSERT_EQ(device->CreateVertexShader(vertexTokens.Get(), &vertexShader), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(pixelTokens.Get(), &pixelShader), D3D_OK);
    EXPECT_EQ(FunctionOf(vertexShader.Get()), vertex);
    EXPECT_EQ(FunctionOf(pixelShader.Get()), pixel);

    // A short buffer takes what fits and still learns the whole size.
    UINT size = 8;
    // The 8 bytes offered hold two tokens. The third word is a marker: a copy that ignored the
    // given size would overwrite it.
    uint32_t head[3] = {0, 0, 0xCCCCCCCC};
    EXPECT_EQ(vertexShader->GetFunction(head, &size), D3D_OK);
    EXPECT_EQ(size, vertex.size() * 4);
    EXPECT_EQ(head[0], vertex[0]);
    EXPECT_EQ(head[1], vertex[1]);
    EXPECT_EQ(head[2], 0xCCCCCCCCu);
}

TEST(ShaderObjectTest, RefusesStreamsItCannotMeasure)
{
    SceneDevice device(Judge::Emulation);
    ASSERT_TRUE(device);
    std::vector<uint32_t> pixel = AssembleOrFail("ps_2_0\nmov oC0, c0\n");
    std::vector<uint32_t> vertex = AssembleOrFail("vs_2_0\nmov oPos, c0\n");
    // 0xFFFE in the high half marks a vertex shader, here of version 4.0. The end token follows
    // directly, so the refusal has to come from the version and not from a stream without an end.
    const DWORD unknownVersion[] = {0xFFFE0400, 0x0000FFFF};
    struct Case {
        const char* name;
        const DWORD* tokens;
        bool vertex;
    } cases[] = {
        {"no tokens", nullptr, true},
        {"a version no shader model has", unknownVersion, true},
        {"pixel tokens as a vertex shader", reinterpret_cast<const DWORD*>(pixel.data()), true},
        {"vertex tokens as a pixel shader", reinterpret_cast<const DWORD*>(vertex.data()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.vertex) {
            // The out pointer starts as 1, so the check for null proves that the failing call
            // wrote to it.
            IDirect3DVertexShader9* shader = reinterpret_cast<IDirect3DVertexShader9*>(1);
            EXPECT_EQ(device->CreateVertexShader(c.tokens, &shader), D3DERR_INVALIDCALL);
            EXPECT_EQ(shader, nullptr);
        } else {
            IDirect3DPixelShader9* shader = reinterpret_cast<IDirect3DPixelShader9*>(1);
            EXPECT_EQ(device->CreatePixelShader(c.tokens, &shader), D3DERR_INVALIDCALL);
            EXPECT_EQ(shader, nullptr);
        }
    }
}

TEST(ShaderObjectTest, InterfacesAndDeviceSlots)
{
    SceneDevice device(Judge::Emulation);
    ASSERT_TRUE(device);
    std::vector<uint32_t> tokens = AssembleOrFail("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    ComPtr<IDirect3DVertexShader9> shader;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens.data()), &shader), D3D_OK);

    ComPtr<IUnknown> unknown;
    EXPECT_EQ(shader->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.GetAddressOf())), S_OK);
    // shader and unknown hold one reference each, so AddRef returns 3 and Release goes back to 2.
    EXPECT_EQ(shader->AddRef(), 3u);
    EXPECT_EQ(shader->Release(), 2u);
    // The marker 7 shows that a refused query leaves the out pointer as it was. The expected code
    // is E_NOTIMPL, not the E_NOINTERFACE usual in COM.
    void* untouched = reinterpret_cast<void*>(7);
    EXPECT_EQ(shader->QueryInterface(IID_IDirect3DPixelShader9, &untouched), E_NOTIMPL);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(7));
    unknown.Reset();

    ComPtr<IDirect3DDevice9> owner;
    EXPECT_EQ(shader->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner.Get(), device.Get());

    // A recording state block takes the shader and leaves the slot alone until it is applied.
    ComPtr<IDirect3DStateBlock9> block;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->SetVertexShader(shader.Get()), D3D_OK);
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    ComPtr<IDirect3DVertexShader9> current;
    EXPECT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current.Get(), nullptr);
    ASSERT_EQ(block->Apply(), D3D_OK);
    EXPECT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current.Get(), shader.Get());
    current.Reset();
    // With the block gone before the lifetime check below, it cannot be what keeps the shader
    // alive.
    block.Reset();

    EXPECT_EQ(device->SetVertexShader(shader.Get()), D3D_OK);
    EXPECT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current.Get(), shader.Get());
    current.Reset();
    // The slot keeps the shader alive after the game lets go of it.
    IDirect3DVertexShader9* raw = shader.Detach();
    // Detach gave up the pointer without releasing it, so this call drops the last reference that
    // the test holds. From here raw serves only as an address to compare; the tokens are read
    // through current.
    raw->Release();
    EXPECT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current.Get(), raw);
    EXPECT_EQ(FunctionOf(current.Get()), tokens);
    current.Reset();
    // Emptying the slot ends its hold on the shader. current was reset just before, and raw is not
    // used again.
    EXPECT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    EXPECT_EQ(device->GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current.Get(), nullptr);
}

// A multithreaded device's shaders share its lock: releasing one after the game has let go of the device must not
// enter a lock that is gone.
TEST(ShaderObjectTest, ShaderOutlivesItsMultithreadedDevice)
{
    HWND window =
        CreateWindowW(L"STATIC", L"shaders", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    tevra::CloudDirect3D9* made = nullptr;
    ASSERT_TRUE(SUCCEEDED(tevra::CloudDirect3D9::Create(D3D_SDK_VERSION, false, &made)));
    ComPtr<IDirect3D9> direct3d;
    // Attach takes over the reference that came with made; an assignment would add a second one
    // that nobody releases.
    direct3d.Attach(made);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    ComPtr<IDirect3DDevice9> device;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &parameters,
                                     &device),
              D3D_OK);
    std::vector<uint32_t> tokens = AssembleOrFail("ps_2_0\nmov oC0, c0\n");
    ComPtr<IDirect3DPixelShader9> shader;
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(tokens.data()), &shader), D3D_OK);
    // The shader is left bound on purpose: the device goes away while its slot still refers to it.
    device->SetPixelShader(shader.Get());
    device.Reset();
    EXPECT_EQ(FunctionOf(shader.Get()), tokens);
    // A count of 0 means that the test held the last reference, so the slot of the released device
    // no longer counts. Detach keeps the ComPtr from releasing a second time.
    EXPECT_EQ(shader.Detach()->Release(), 0u);
    direct3d.Reset();
    DestroyWindow(window);
}

}  // namespace
