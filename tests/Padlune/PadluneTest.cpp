// The forwarding library deployed beside a game as xinput1_3.dll, in real processes: where its calls go in each
// mode, both load orders with the main library, and the two faults that end the game.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <bit>
#include <thread>

namespace {

using tests::BinDir;
using tests::ChildOptions;
using tests::ChildResult;

std::string Quorvel()
{
    return (BinDir() / "Quorvel.dll").generic_string();
}

std::string CloudProperties(const char* mode, const std::string& library)
{
    return std::string(R"({"Cloud":{"Mode":")") + mode + R"(","Ostwin":{"XInput":")" + library +
           R"("},"Input":{"HonorRealGamepad":false}}})";
}

// A game folder with the test host and the forwarding library under the system library's name. The loader takes
// the library from there by a per-program override of the prefix's registry (an override in the environment does
// not reach a child of a Windows process); with "native" alone the system folder's copy cannot be loaded at all.
ChildOptions Deployed(const std::filesystem::path& folder, bool systemLibrary = true)
{
    const wchar_t* program = systemLibrary ? L"PadGame.exe" : L"PadGameWithoutXInput.exe";
    std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
    const wchar_t* order = systemLibrary ? L"native,builtin" : L"native";
    HKEY overrides = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &overrides, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(overrides, L"xinput1_3", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                   static_cast<DWORD>((wcslen(order) + 1) * sizeof(wchar_t)));
    RegCloseKey(overrides);

    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(tests::TestHostPath(), folder / program);
    std::filesystem::copy_file(BinDir() / "Padlune.dll", folder / "xinput1_3.dll");
    ChildOptions options;
    options.program = folder / program;
    options.workingDirectory = folder;
    return options;
}

bool Has(const ChildResult& result, const std::string& text)
{
    return result.debugOutput.find(text) != std::string::npos;
}

// The lines that the XInput calls printed, in order.
std::string XInputLines(const std::string& output)
{
    std::string lines;
    for (size_t at = output.find("XInput"); at != std::string::npos; at = output.find("XInput", at)) {
        size_t start = output.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        size_t end = output.find('\n', at);
        lines += output.substr(start, end - start + 1);
        at = end;
    }
    return lines;
}

const std::vector<std::wstring> CloudCalls = {
    L"xinput", L"XInputGetState:0",
    L"xinput", L"XInputGetState:3",
    L"xinput", L"XInputGetState:4",
    L"xinput", L"#100:2",
    L"xinput", L"#100:4",
    L"xinput", L"XInputGetCapabilities:1",
    L"xinput", L"XInputGetKeystroke:0",
    L"xinput", L"XInputGetBatteryInformation:0",
};

TEST(Padlune, CloudModeReachesTheMainLibraryInBothLoadOrders)
{
    std::filesystem::path dir = tests::ScratchDir();
    struct Order {
        const char* name;
        std::vector<std::wstring> steps;
    } orders[] = {
        {"forwarder first", {L"load", L"xinput1_3.dll"}},
        {"main library first", {L"load", tests::BinDir() / L"Quorvel.dll", L"load", L"xinput1_3.dll"}},
    };
    std::string answers;
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        ChildOptions options = Deployed(dir / order.name);
        options.properties = CloudProperties("Cloud", Quorvel());
        options.arguments = order.steps;
        options.arguments.insert(options.arguments.end(), CloudCalls.begin(), CloudCalls.end());
        // The main library is pinned: its hooks still answer after the game frees the forwarder.
        options.arguments.insert(options.arguments.end(), {L"free", L"module", L"Quorvel.dll", L"hooked",
                                                           L"user32!ShowCursor", L"showcursor", L"0"});
        ChildResult result = tests::RunChild(options);
        ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_EQ(result.reports, 0);
        EXPECT_TRUE(Has(result, "XInputGetState(0) = 0 packet 0")) << result.debugOutput;
        EXPECT_TRUE(Has(result, "XInputGetState(3) = 0 packet 0"));
        EXPECT_TRUE(Has(result, "XInputGetState(4) = 160"));
        EXPECT_TRUE(Has(result, "#100(2) = 0 packet 0"));
        EXPECT_TRUE(Has(result, "#100(4) = 160"));
        EXPECT_TRUE(Has(result, "XInputGetCapabilities(1) = 0 type 1 subtype 1 flags 0 buttons f3ff"));
        EXPECT_TRUE(Has(result, "XInputGetKeystroke(0) = 4306\n"));
        EXPECT_TRUE(Has(result, "XInputGetBatteryInformation(0) = 0 battery 1 3\n"));
        EXPECT_TRUE(Has(result, "module Quorvel.dll loaded\nuser32!ShowCursor hooked\nShowCursor = -1\n"));
        if (answers.empty()) {
            answers = XInputLines(result.debugOutput);
        } else {
            EXPECT_EQ(XInputLines(result.debugOutput), answers);
        }
    }
}

TEST(Padlune, OtherModesNeverLoadTheMainLibrary)
{
    std::filesystem::path dir = tests::ScratchDir();
    struct Case {
        const char* name;
        std::optional<std::string> named;       // the file that TEVRA_CONFIG names
        std::optional<std::string> hostFolder;  // CloudProperties.json beside the game
        bool mainLibrary;
    } cases[] = {
        {"no properties file", std::nullopt, std::nullopt, false},
        {"System", CloudProperties("System", Quorvel()), std::nullopt, false},
        {"Logging by the angle rule",
         R"({"Cloud":{"Mode":"Cloud","Ostwin":{"D3D11":"<Logging>","XInput":")" + Quorvel() + R"("}}})", std::nullopt,
         false},
        {"Tevra", CloudProperties("tevra", Quorvel()), std::nullopt, false},
        {"local", CloudProperties("local", Quorvel()), std::nullopt, true},
        {"the game's folder", std::nullopt, CloudProperties("Cloud", Quorvel()), true},
        {"a named file wins even when missing", "", CloudProperties("Cloud", Quorvel()), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildOptions options = Deployed(dir / std::to_string(n++));
        if (c.named && !c.named->empty()) options.properties = *c.named;
        if (c.named && c.named->empty()) options.environment[L"TEVRA_CONFIG"] = (dir / "missing.json").wstring();
        if (c.hostFolder) tests::WriteText(options.workingDirectory / "CloudProperties.json", *c.hostFolder);
        options.arguments = {L"load",   L"xinput1_3.dll", L"xinput",         L"XInputGetState:0", L"xinput",
                             L"#100:0", L"xinput",        L"XInputEnable:1", L"module",           L"Quorvel.dll"};
        ChildResult result = tests::RunChild(options);
        ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_TRUE(Has(result, options.program.string())) << "the forwarder names its host";
        EXPECT_TRUE(Has(result, c.mainLibrary ? "module Quorvel.dll loaded" : "module Quorvel.dll absent"));
        // Without a pad the system library and the empty entries of "Tevra" both answer "not connected".
        std::string state = c.mainLibrary ? "= 0 packet" : "= 1167 packet";
        EXPECT_TRUE(Has(result, "XInputGetState(0) " + state)) << result.debugOutput;
        EXPECT_TRUE(Has(result, "#100(0) " + state));
    }
}

TEST(Padlune, TheMainLibraryWorksWithoutTheSystemLibrary)
{
    // Native only: the system folder holds no real copy, so loading it by its full path fails.
    ChildOptions options = Deployed(tests::ScratchDir(), false);
    options.properties = CloudProperties("Cloud", Quorvel());
    options.arguments = {L"load",   L"xinput1_3.dll",  L"xinput", L"XInputGetState:1",
                         L"xinput", L"XInputEnable:1", L"xinput", L"XInputGetKeystroke:0"};
    ChildResult result = tests::RunChild(options);
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    EXPECT_TRUE(Has(result, "Could not resolve the system XInput function 'XInputGetKeystroke'")) << result.debugOutput;
    EXPECT_TRUE(Has(result, "XInputGetState(1) = 0 packet 0"));
    EXPECT_TRUE(Has(result, "XInputGetKeystroke(0) = 4306\n"));
}

// Closes the first message box with the caption, keeping its text.
class MessageBoxCloser {
public:
    explicit MessageBoxCloser(const wchar_t* caption)
        : thread([this, caption] {
              auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!stop && std::chrono::steady_clock::now() < deadline) {
                  // The box's window appears before its text does: close it once the text is there.
                  if (HWND box = FindWindowW(nullptr, caption)) {
                      EnumChildWindows(box, &TakeText, reinterpret_cast<LPARAM>(&text));
                      if (!text.empty()) {
                          PostMessageW(box, WM_COMMAND, IDOK, 0);
                          return;
                      }
                  }
                  Sleep(10);
              }
          })
    {
    }
    ~MessageBoxCloser()
    {
        stop = true;
        thread.join();
    }
    std::wstring Text()
    {
        stop = true;
        thread.join();
        thread = std::thread([] {});
        return text;
    }

private:
    static BOOL CALLBACK TakeText(HWND child, LPARAM out)
    {
        wchar_t name[16] = {}, text[512] = {};
        GetClassNameW(child, name, 16);
        GetWindowTextW(child, text, 512);
        if (_wcsicmp(name, L"Static") == 0 && text[0]) {
            *std::bit_cast<std::wstring*>(out) = text;
            return FALSE;
        }
        return TRUE;
    }

    std::atomic<bool> stop{false};
    std::wstring text;
    std::thread thread;
};

TEST(Padlune, AMissingMainLibraryOrExportEndsTheGame)
{
    std::filesystem::path dir = tests::ScratchDir();
    std::string absent = (dir / "absent.dll").generic_string();
    struct Case {
        const char* name;
        std::string properties;
        const wchar_t* caption;
        std::wstring text;
    } cases[] = {
        {"missing library", CloudProperties("Local", absent), L"Missing XInput",
         std::wstring(absent.begin(), absent.end())},
        {"missing export", CloudProperties("Cloud", (BinDir() / "XInputStub.dll").generic_string()),
         L"Missing XInput entry point", L"CloudXInputGetKeystroke"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildOptions options = Deployed(dir / std::to_string(n++));
        options.properties = c.properties;
        options.arguments = {L"load", L"xinput1_3.dll", L"print", L"game goes on\n"};
        MessageBoxCloser closer(c.caption);
        ChildResult result = tests::RunChild(options);
        EXPECT_EQ(closer.Text(), c.text);
        EXPECT_EQ(result.exitCode, 4u) << result.debugOutput;
        EXPECT_FALSE(Has(result, "game goes on"));
    }
}

}  // namespace
