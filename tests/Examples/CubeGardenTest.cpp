// The sample game on the system's own Direct3D 11, as a player would run it without the library: it draws a lit,
// textured scene that moves from frame to frame and ends with its own exit code.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

std::filesystem::path LibraryFolder()
{
    return tests::BinDir().parent_path() / "examples" / "CubeGardenOnQuorvel";
}

// Whether the library beside the forwarders has its device exports yet; nothing of it runs.
bool LibraryHasDeviceExports()
{
    HMODULE library = LoadLibraryExW((LibraryFolder() / "Quorvel.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!library) return false;
    const bool found = GetProcAddress(library, "CloudD3D11CreateDeviceAndSwapChain") != nullptr;
    FreeLibrary(library);
    return found;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return p[2] << 16 | p[1] << 8 | p[0];
    }
};

// The game's screenshot: a 32-bit top-down bitmap.
Image ReadBitmap(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image image;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return image;
    auto read32 = [&](size_t at) {
        return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const int32_t offset = read32(10);
    image.width = read32(18);
    image.height = -read32(22);
    if (image.width <= 0 || image.height <= 0 ||
        bytes.size() < static_cast<size_t>(offset) + static_cast<size_t>(image.width) * image.height * 4) {
        return {};
    }
    image.bgra.assign(bytes.begin() + offset, bytes.begin() + offset + image.width * image.height * 4);
    return image;
}

// The game as built, or (onLibrary) the copy beside the forwarding libraries and Quorvel.dll, in local mode.
Image RunGame(int frames, bool onLibrary = false)
{
    const std::filesystem::path shot =
        tests::ScratchDir() / ("frame" + std::to_string(frames) + (onLibrary ? "-library" : "") + ".bmp");
    tests::ChildOptions options;
    options.program = onLibrary ? LibraryFolder() / "CubeGarden.exe" : tests::BinDir() / "CubeGarden.exe";
    options.arguments = {L"--frames", std::to_wstring(frames), L"--size", L"640x360", L"--screenshot", shot.wstring()};
    options.timeout = std::chrono::seconds(60);
    if (onLibrary) {
        // The game's XInput is the forwarding library too, which loads the library by its full path.
        tests::PreferNativeLibraries(L"CubeGarden.exe", L"d3d11,dxgi,xinput1_3");
        std::string library;
        for (char c : (LibraryFolder() / "Quorvel.dll").string())
            library += c == '\\' ? std::string(2, c) : std::string(1, c);
        options.properties =
            R"({"Cloud":{"Mode":"local","Session":{"UserId":"garden"},"Ostwin":{"XInput":")" + library + R"("}}})";
        options.workingDirectory = tests::ScratchDir();
    }
    const tests::ChildResult result = tests::RunChild(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    return ReadBitmap(shot);
}

TEST(CubeGarden, DrawsAMovingLitTexturedSceneOnTheSystemDevice)
{
    const Image early = RunGame(20);
    const Image late = RunGame(80);
    ASSERT_EQ(early.width, 640);
    ASSERT_EQ(early.height, 360);
    ASSERT_EQ(late.width, 640);

    // Sky above, the floor and the crates below, with many shades of texture and light.
    constexpr uint32_t Sky = 0x739ED1;
    auto similar = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(similar(early.At(320, 5), Sky));
    EXPECT_FALSE(similar(early.At(320, 355), Sky));
    std::set<uint32_t> colours;
    int changed = 0;
    for (int y = 0; y < early.height; y += 2) {
        for (int x = 0; x < early.width; x += 2) {
            colours.insert(early.At(x, y));
            changed += early.At(x, y) != late.At(x, y);
        }
    }
    EXPECT_GT(colours.size(), 1000u);
    EXPECT_GT(changed, 5000) << "the scene moves";
}

// The game's own screenshot is read back through the library, from the frame that the local renderer replayed on
// the system device: it shows the picture that the game draws without the library.
TEST(CubeGarden, RunsOnTheLibraryThroughTheForwardingLibraries)
{
    if (!LibraryHasDeviceExports()) GTEST_SKIP() << "Quorvel.dll has no device exports yet";
    const Image direct = RunGame(30);
    const Image replayed = RunGame(30, true);
    ASSERT_EQ(replayed.width, direct.width);
    ASSERT_EQ(replayed.height, direct.height);
    int different = 0;
    for (int y = 0; y < direct.height; ++y) {
        for (int x = 0; x < direct.width; ++x) {
            const uint32_t a = direct.At(x, y), b = replayed.At(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) {
                    ++different;
                    break;
                }
            }
        }
    }
    EXPECT_LT(different, direct.width * direct.height / 100);
}

TEST(CubeGarden, RefusesUnknownOptions)
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "CubeGarden.exe";
    options.arguments = {L"--size", L"0x0"};
    EXPECT_EQ(tests::RunChild(options).exitCode, 2u);
}

}  // namespace
