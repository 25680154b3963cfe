// A stand-in game for the tests: it performs the steps named on its command line, in order, and exits with 0 unless
// a step says otherwise. A step that fails prints why and exits with 3.
//
//   load NAME      LoadLibraryW of NAME (a path, or a DLL beside this program)
//   free           FreeLibrary of the library loaded last
//   call NAME      call the export NAME of the library loaded last, as a function without arguments
//   print TEXT     OutputDebugStringA of TEXT
//   touch PATH     create (or empty) the file PATH and close it again
//   sleep MS       Sleep
//   exit CODE      ExitProcess with CODE
//   module NAME    print whether the module NAME is loaded
//   hooked M!F     print whether the entry of function F of module M starts with a jump (an inline hook)
//   xinput F:I     call the XInput function F (an export name, or #ORDINAL for XInputGetState) of the library
//                  loaded last with user index I, and print its result and what it wrote
//   showcursor B   ShowCursor(B), printing the display counter
//   setcursor X,Y  SetCursorPos
//   getcursor      GetCursorPos, printing the point
//   cursorinfo     GetCursorInfo, printing its flags and position
//   joy ID         joyGetPosEx for joystick ID with JOY_RETURNALL, printing the result and the record
//   await NAME     wait until the test sets the named event NAME
//   dinput8create NAME, cocreatedinput NAME, dinput COMMAND
//                  the game's DirectInput, see TestHostDirectInput.h
//
// Arguments that begin with "-" are not steps: they stand for a game's own options, which the library may read from
// the command line.

#include "Support/ChildGame.h"
#include "Support/TestHostDirectInput.h"

#include <windows.h>

#include <mmsystem.h>
#include <xinput.h>

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

HMODULE lastLibrary = nullptr;

[[noreturn]] void Fail(const std::wstring& text)
{
    std::fwprintf(stderr, L"TestHost: %ls\n", text.c_str());
    std::fflush(stderr);
    ExitProcess(3);
}

std::string Narrow(const std::wstring& text)
{
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

using tests::Print;

FARPROC ExportOf(HMODULE library, const std::string& name)
{
    if (!name.empty() && name[0] == '#') {
        return GetProcAddress(library, MAKEINTRESOURCEA(std::strtoul(name.c_str() + 1, nullptr, 10)));
    }
    return GetProcAddress(library, name.c_str());
}

template <typename Function>
Function* As(FARPROC address)
{
    return std::bit_cast<Function*>(address);
}

// Calls one XInput function by the kind its name tells and prints "F(I) = RESULT" and the fields it wrote.
void CallXInput(const std::wstring& argument)
{
    size_t colon = argument.rfind(L':');
    if (colon == std::wstring::npos) Fail(L"xinput needs FUNCTION:INDEX");
    std::string name = Narrow(argument.substr(0, colon));
    DWORD index = static_cast<DWORD>(std::wcstoul(argument.c_str() + colon + 1, nullptr, 10));
    FARPROC address = ExportOf(lastLibrary, name);
    if (!address) Fail(L"no export " + argument.substr(0, colon));
    auto has = [&](const char* kind) { return name.find(kind) != std::string::npos; };
    if (has("GetCapabilities")) {
        XINPUT_CAPABILITIES caps{};
        DWORD result = As<decltype(XInputGetCapabilities)>(address)(index, XINPUT_FLAG_GAMEPAD, &caps);
        Print("%s(%lu) = %lu type %u subtype %u flags %u buttons %04x triggers %u %u thumbs %d %d %d %d\n",
              name.c_str(), index, result, caps.Type, caps.SubType, caps.Flags, caps.Gamepad.wButtons,
              caps.Gamepad.bLeftTrigger, caps.Gamepad.bRightTrigger, caps.Gamepad.sThumbLX, caps.Gamepad.sThumbLY,
              caps.Gamepad.sThumbRX, caps.Gamepad.sThumbRY);
    } else if (has("GetKeystroke")) {
        XINPUT_KEYSTROKE keystroke{};
        DWORD result = As<decltype(XInputGetKeystroke)>(address)(index, 0, &keystroke);
        Print("%s(%lu) = %lu\n", name.c_str(), index, result);
    } else if (has("SetState")) {
        XINPUT_VIBRATION vibration{};
        DWORD result = As<decltype(XInputSetState)>(address)(index, &vibration);
        Print("%s(%lu) = %lu\n", name.c_str(), index, result);
    } else if (has("GetBatteryInformation")) {
        XINPUT_BATTERY_INFORMATION battery{};
        DWORD result = As<decltype(XInputGetBatteryInformation)>(address)(index, BATTERY_DEVTYPE_GAMEPAD, &battery);
        Print("%s(%lu) = %lu battery %u %u\n", name.c_str(), index, result, battery.BatteryType, battery.BatteryLevel);
    } else if (has("Enable")) {
        As<decltype(XInputEnable)>(address)(index != 0);
        Print("%s(%lu) done\n", name.c_str(), index);
    } else if (has("GetDSoundAudioDeviceGuids")) {
        GUID render{}, capture{};
        DWORD result = As<decltype(XInputGetDSoundAudioDeviceGuids)>(address)(index, &render, &capture);
        Print("%s(%lu) = %lu\n", name.c_str(), index, result);
    } else {
        XINPUT_STATE state{};
        DWORD result = As<decltype(XInputGetState)>(address)(index, &state);
        Print("%s(%lu) = %lu packet %lu buttons %04x triggers %u %u thumbs %d %d %d %d\n", name.c_str(), index, result,
              state.dwPacketNumber, state.Gamepad.wButtons, state.Gamepad.bLeftTrigger, state.Gamepad.bRightTrigger,
              state.Gamepad.sThumbLX, state.Gamepad.sThumbLY, state.Gamepad.sThumbRX, state.Gamepad.sThumbRY);
    }
}

void PrintHooked(const std::wstring& argument)
{
    size_t bang = argument.find(L'!');
    if (bang == std::wstring::npos) Fail(L"hooked needs MODULE!FUNCTION");
    HMODULE module = GetModuleHandleW(argument.substr(0, bang).c_str());
    if (!module) module = LoadLibraryW(argument.substr(0, bang).c_str());
    FARPROC function = module ? GetProcAddress(module, Narrow(argument.substr(bang + 1)).c_str()) : nullptr;
    if (!function) Fail(L"no function " + argument);
    const unsigned char* entry = reinterpret_cast<const unsigned char*>(function);
    Print("%s %s\n", Narrow(argument).c_str(), entry[0] == 0xE9 ? "hooked" : "unhooked");
}

using Step = std::function<void(const std::wstring&)>;

const std::map<std::wstring, Step>& Steps()
{
    static const std::map<std::wstring, Step> steps = {
        {L"load",
         [](const std::wstring& name) {
             lastLibrary = LoadLibraryW(name.c_str());
             if (!lastLibrary) Fail(L"cannot load " + name + L": " + std::to_wstring(GetLastError()));
         }},
        {L"free",
         [](const std::wstring&) {
             if (!lastLibrary || !FreeLibrary(lastLibrary)) Fail(L"FreeLibrary failed");
         }},
        {L"call",
         [](const std::wstring& name) {
             auto function = As<void()>(GetProcAddress(lastLibrary, Narrow(name).c_str()));
             if (!function) Fail(L"no export " + name);
             function();
         }},
        {L"print", [](const std::wstring& text) { OutputDebugStringA(Narrow(text).c_str()); }},
        {L"touch",
         [](const std::wstring& path) {
             HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
             if (file == INVALID_HANDLE_VALUE) Fail(L"cannot create " + path);
             if (!CloseHandle(file)) Fail(L"CloseHandle failed for " + path);
         }},
        {L"sleep", [](const std::wstring& ms) { Sleep(static_cast<DWORD>(std::wcstoul(ms.c_str(), nullptr, 10))); }},
        {L"exit",
         [](const std::wstring& code) { ExitProcess(static_cast<UINT>(std::wcstoul(code.c_str(), nullptr, 0))); }},
        {L"module",
         [](const std::wstring& name) {
             Print("module %s %s\n", Narrow(name).c_str(), GetModuleHandleW(name.c_str()) ? "loaded" : "absent");
         }},
        {L"hooked", PrintHooked},
        {L"xinput", CallXInput},
        {L"showcursor",
         [](const std::wstring& show) {
             Print("ShowCursor = %d\n", ShowCursor(std::wcstol(show.c_str(), nullptr, 10) != 0));
         }},
        {L"setcursor",
         [](const std::wstring& point) {
             wchar_t* end = nullptr;
             int x = static_cast<int>(std::wcstol(point.c_str(), &end, 10));
             int y = static_cast<int>(std::wcstol(end + 1, nullptr, 10));
             Print("SetCursorPos = %d\n", SetCursorPos(x, y));
         }},
        {L"getcursor",
         [](const std::wstring&) {
             POINT point{};
             BOOL result = GetCursorPos(&point);
             Print("GetCursorPos = %d %ld,%ld\n", result, point.x, point.y);
         }},
        {L"cursorinfo",
         [](const std::wstring&) {
             CURSORINFO info{};
             info.cbSize = sizeof(info);
             BOOL result = GetCursorInfo(&info);
             Print("GetCursorInfo = %d flags %lu at %ld,%ld\n", result, info.flags, info.ptScreenPos.x,
                   info.ptScreenPos.y);
         }},
        {L"joy",
         [](const std::wstring& id) {
             JOYINFOEX info{};
             info.dwSize = sizeof(info);
             info.dwFlags = JOY_RETURNALL;
             MMRESULT result = joyGetPosEx(static_cast<UINT>(std::wcstoul(id.c_str(), nullptr, 10)), &info);
             Print("joyGetPosEx = %u x %lu y %lu flags %lu\n", result, info.dwXpos, info.dwYpos, info.dwFlags);
         }},
        {L"await",
         [](const std::wstring& name) {
             HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
             if (!event || WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) Fail(L"cannot wait for " + name);
             CloseHandle(event);
         }},
        {L"dinput8create", DirectInput8CreateStep},
        {L"cocreatedinput", CoCreateDirectInputStep},
        {L"dinput", DirectInputStep},
    };
    return steps;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == L'-') continue;
        auto step = Steps().find(argv[i]);
        if (step == Steps().end()) Fail(std::wstring(L"unknown step ") + argv[i]);
        std::wstring argument;
        if (step->first != L"free" && step->first != L"getcursor" && step->first != L"cursorinfo") {
            if (i + 1 >= argc) Fail(std::wstring(L"step ") + argv[i] + L" needs an argument");
            argument = argv[++i];
        }
        step->second(argument);
    }
    return 0;
}
