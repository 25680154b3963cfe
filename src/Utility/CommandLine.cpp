#include "Utility/CommandLine.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Strings.h"
#include "Common/Utility/WideFormat.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <shellapi.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

namespace tevra {
namespace {

// Texts without a field of their own, such as the encoder name, fit 255 bytes; a "config:" setting 259.
constexpr size_t MaxOptionText = 255;
constexpr size_t MaxConfigText = 259;

struct LocalFreer {
    void operator()(wchar_t** arguments) const { LocalFree(static_cast<HLOCAL>(arguments)); }
};

wchar_t FoldCase(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The record's text fields hold the ANSI code page, as their readers expect; false when the text does not fit.
template <size_t Size>
bool CopyToField(const wchar_t* text, char (&field)[Size])
{
    int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0 || static_cast<size_t>(needed) > Size) return false;
    return WideCharToMultiByte(CP_ACP, 0, text, -1, field, Size, nullptr, nullptr) > 0;
}

std::wstring FieldToWide(const char* field)
{
    wchar_t wide[260];
    int length = MultiByteToWideChar(CP_ACP, 0, field, -1, wide, 260);
    return length > 0 ? std::wstring(wide) : std::wstring();
}

// Texts for the property tree are UTF-8, as the properties file's are; nothing when longer than limit.
bool ToPropertyText(const wchar_t* text, size_t limit, std::string& out)
{
    WideToUtf8(out, text);
    return out.size() <= limit;
}

long ReadNumber(const wchar_t* text)
{
    return std::wcstol(text, nullptr, 10);
}

// A decimal number with '.' as its mark whatever the locale; text that is not a number reads as 0.
double ReadDecimal(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    if (*text == '+' && text[1] != '-' && text[1] != '+') ++text;
    double number = 0.0;
    std::from_chars(text, text + std::strlen(text), number);
    return number;
}

bool SetTextProperty(const char* key, const wchar_t* text, size_t limit)
{
    std::string value;
    if (!ToPropertyText(text, limit, value)) return false;
    SetStringProperty(key, value);
    return true;
}

// key=value, typed by the value's first character: a quoted text is a String, a number with '.' a Float, other
// numbers an Integer, exactly "true" and "false" Booleans, anything else a String.
bool ApplyConfig(const wchar_t* text, CommandLineOptions&)
{
    std::string setting;
    if (!ToPropertyText(text, MaxConfigText, setting)) return false;
    size_t equals = setting.find('=');
    if (equals == std::string::npos) return false;
    if (equals > MaxPropertyKeyLength) return false;
    std::string key = setting.substr(0, equals);
    std::string value = setting.substr(equals + 1);
    char first = value.empty() ? '\0' : value[0];
    if (first == '"') {
        size_t closing = value.rfind('"');
        if (closing == 0) return false;
        SetStringProperty(key.c_str(), value.substr(1, closing - 1));
    } else if (first == '-' || (first >= '0' && first <= '9')) {
        if (value.find('.') != std::string::npos) {
            SetFloatProperty(key.c_str(), static_cast<float>(ReadDecimal(value.c_str())));
        } else {
            SetIntProperty(key.c_str(), static_cast<int>(std::strtol(value.c_str(), nullptr, 10)));
        }
    } else if (value == "true" || value == "false") {
        SetBoolProperty(key.c_str(), value == "true");
    } else {
        SetStringProperty(key.c_str(), value);
    }
    return true;
}

// Ports keep their low 16 bits.
bool ApplyPort(const wchar_t* text, uint16_t& port)
{
    long number = ReadNumber(text);
    if (number < 5000) return false;
    port = static_cast<uint16_t>(number);
    return true;
}

bool ApplyCount(const wchar_t* text, uint32_t& count)
{
    long number = ReadNumber(text);
    if (number < 0) return false;
    count = static_cast<uint32_t>(number);
    return true;
}

struct Option {
    const wchar_t* name;
    // False when the value is not accepted: the later names are then tested against the value's text.
    bool (*apply)(const wchar_t* value, CommandLineOptions& out);
};

constexpr Option Options[] = {
    {L"config:", ApplyConfig},
    {L"encoder:", [](const wchar_t* value,
                     CommandLineOptions&) { return SetTextProperty("Cloud.Encoder.Type", value, MaxOptionText); }},
    {L"localIP:", [](const wchar_t* value, CommandLineOptions& out) { return CopyToField(value, out.localIP); }},
    {L"serverIP:", [](const wchar_t* value, CommandLineOptions& out) { return CopyToField(value, out.serverIP); }},
    {L"port:", [](const wchar_t* value, CommandLineOptions& out) { return ApplyPort(value, out.port); }},
    {L"cmdport:", [](const wchar_t* value, CommandLineOptions& out) { return ApplyPort(value, out.commandPort); }},
    {L"videoport:", [](const wchar_t* value, CommandLineOptions& out) { return ApplyPort(value, out.videoPort); }},
    {L"gpu:",
     [](const wchar_t* value, CommandLineOptions& out) {
         long number = ReadNumber(value);
         out.gpu = static_cast<uint32_t>(number);
         SetIntProperty("Cloud.Renderer.GPU", static_cast<int>(number));
         return true;
     }},
    {L"playback:", [](const wchar_t* value, CommandLineOptions& out) { return CopyToField(value, out.playbackFile); }},
    {L"loop",
     [](const wchar_t*, CommandLineOptions& out) {
         out.loop = true;
         return true;
     }},
    {L"useCache",
     [](const wchar_t*, CommandLineOptions& out) {
         out.useCache = true;
         return true;
     }},
    {L"num:", [](const wchar_t* value, CommandLineOptions& out) { return ApplyCount(value, out.num); }},
    {L"time:", [](const wchar_t* value, CommandLineOptions& out) { return ApplyCount(value, out.time); }},
    {L"delay:", [](const wchar_t* value, CommandLineOptions& out) { return ApplyCount(value, out.delay); }},
    {L"maxfps:",
     [](const wchar_t* value, CommandLineOptions& out) {
         if (!ApplyCount(value, out.maxFps)) return false;
         SetIntProperty("Cloud.Performance.MaxFPS", static_cast<int>(out.maxFps));
         return true;
     }},
    {L"serverwindowmaxfps:",
     [](const wchar_t* value, CommandLineOptions& out) {
         std::string text;
         double number = ReadDecimal(WideToUtf8(text, value).c_str());
         if (!(number >= 0.0)) return false;
         out.serverWindowMaxFps = static_cast<float>(number);
         SetFloatProperty("Cloud.Performance.ServerWindowMaxFPS", out.serverWindowMaxFps);
         return true;
     }},
    {L"serverwindowclientfps:",
     [](const wchar_t* value, CommandLineOptions&) {
         return SetTextProperty("Cloud.Performance.ServerWindowClientFPS", value, MaxOptionText);
     }},
    {L"useNetworkDirect",
     [](const wchar_t*, CommandLineOptions&) {
         SetBoolProperty("Cloud.Session.UseNetworkDirect", true);
         return true;
     }},
    {L"appdata:",
     [](const wchar_t* value, CommandLineOptions& out) {
         std::string path;
         char field[sizeof(out.appDataPath)];
         if (!ToPropertyText(value, sizeof(field) - 1, path) || !CopyToField(value, field)) return false;
         std::memcpy(out.appDataPath, field, sizeof(field));
         SetStringProperty("Cloud.Ostwin.AppDataPath", path);
         return true;
     }},
};

void DebugOutput(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatWideStringV(format, arguments);
    va_end(arguments);
    OutputDebugStringW(text.c_str());
}

}  // namespace

bool MatchOptionPrefix(const wchar_t*& cursor, const wchar_t* name)
{
    size_t length = 0;
    for (; name[length]; ++length) {
        if (FoldCase(cursor[length]) != FoldCase(name[length])) return false;
    }
    cursor += length;
    return true;
}

void ParseCommandLineArguments(std::span<const wchar_t* const> arguments, CommandLineOptions& out)
{
    out = CommandLineOptions{};
    SetIntPropertyIfAbsent("Cloud.Renderer.GPU", 0);
    SetIntPropertyIfAbsent("Cloud.Performance.MaxFPS", 30);
    SetFloatPropertyIfAbsent("Cloud.Performance.ServerWindowMaxFPS", 60.0f);
    SetStringPropertyIfAbsent("Cloud.Ostwin.AppDataPath", "");
    OutputDebugStringW(L"phased commandline(Server)\n");

    for (size_t index = 1; index < arguments.size(); ++index) {
        const wchar_t* argument = arguments[index];
        if (!argument || argument[0] != L'-') continue;
        const wchar_t* cursor = argument + 1;
        bool applied = false;
        for (const Option& option : Options) {
            if (MatchOptionPrefix(cursor, option.name) && option.apply(cursor, out)) {
                applied = true;
                break;
            }
        }
        if (!applied) DebugOutput(L"\tUnphased command line: %s\n", cursor);
    }

    DebugOutput(L"\tlocal IP: %s\n", FieldToWide(out.localIP).c_str());
    DebugOutput(L"\tserver IP: %s\n", FieldToWide(out.serverIP).c_str());
    DebugOutput(L"\tport: %d\n", out.port);
    DebugOutput(L"\tgpu: %d\n", out.gpu);
}

bool ParseCommandLine(CommandLineOptions& out)
{
    int count = 0;
    std::unique_ptr<wchar_t*, LocalFreer> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) {
        CLOUD_ASSERT_NONTERMINATING(L"The command line cannot be split");
        count = 0;
    }
    ParseCommandLineArguments(std::span<const wchar_t* const>(arguments.get(), arguments ? count : 0), out);
    return true;
}

}  // namespace tevra
