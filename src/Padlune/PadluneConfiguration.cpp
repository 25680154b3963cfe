#include "Padlune/PadluneConfiguration.h"

#include "Common/Utility/JsonParse.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tevra {

constinit PadluneConfiguration Configuration;

namespace {

// The mode names in the order they are tried; the index is the mode.
constexpr const char* ModeNames[] = {"System", "Logging", "Cloud", "Local", "Tevra"};

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const std::string& text, const char* name)
{
    size_t i = 0;
    for (; i < text.size() && name[i]; ++i) {
        if (AsciiLower(text[i]) != AsciiLower(name[i])) return false;
    }
    return i == text.size() && !name[i];
}

class ClosedFile {
public:
    explicit ClosedFile(std::FILE* file) : file(file) {}
    ~ClosedFile()
    {
        if (file) std::fclose(file);
    }
    ClosedFile(const ClosedFile&) = delete;
    ClosedFile& operator=(const ClosedFile&) = delete;
    std::FILE* get() const { return file; }

private:
    std::FILE* file;
};

}  // namespace

void SetHostPaths(PadluneConfiguration& configuration, const std::string& executable)
{
    configuration.hostPath = executable;
    for (char& c : configuration.hostPath) {
        if (c == '\\') c = '/';
    }
    size_t slash = configuration.hostPath.rfind('/');
    configuration.hostFolder =
        (slash == std::string::npos ? configuration.hostPath : configuration.hostPath.substr(0, slash)) + "/";
}

std::string DefaultPropertiesPath(const std::string& hostFolder)
{
    return hostFolder + "CloudProperties.json";
}

void CollapseDoubleBackslashes(std::string& text)
{
    for (size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at + 1)) text.erase(at, 1);
}

bool ReadPadluneProperties(const std::string& path, PadluneConfiguration& configuration)
{
    std::vector<char> text;
    {
        ClosedFile file(std::fopen(path.c_str(), "r"));
        if (!file.get()) return false;
        if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
        long size = std::ftell(file.get());
        if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
        text.assign(static_cast<size_t>(size) + 1, '\0');
        size_t read = std::fread(text.data(), 1, static_cast<size_t>(size), file.get());
        text[read] = '\0';
    }
    std::unique_ptr<json::Value> document;
    if (!json::Parse(text.data(), document, 0) || !document) return false;

    json::GetString(*document, configuration.d3d11LibraryPath, "Cloud/Ostwin/D3D11");
    json::GetString(*document, configuration.xinputLibraryPath, "Cloud/Ostwin/XInput");
    CollapseDoubleBackslashes(configuration.d3d11LibraryPath);
    CollapseDoubleBackslashes(configuration.xinputLibraryPath);

    std::string mode;
    json::GetString(*document, mode, "Cloud/Mode");
    for (size_t i = 0; i < std::size(ModeNames); ++i) {
        if (EqualIgnoringAsciiCase(mode, ModeNames[i])) {
            configuration.mode = static_cast<PadluneMode>(i);
            break;
        }
    }
    return true;
}

void LoadPadluneConfiguration()
{
    Configuration = PadluneConfiguration{};
    // Games may rely on the loading thread's apartment being set up; it is never released.
    CoInitializeEx(nullptr, 0);

    char executable[1024] = {};
    DWORD length = GetModuleFileNameA(nullptr, executable, sizeof(executable));
    if (length >= sizeof(executable)) length = sizeof(executable) - 1;
    executable[length] = '\0';
    OutputDebugStringA(executable);

    SetHostPaths(Configuration, std::string(executable, length));

    const char* named = std::getenv("TEVRA_CONFIG");
    std::string properties = named ? std::string(named) : DefaultPropertiesPath(Configuration.hostFolder);
    if (!ReadPadluneProperties(properties, Configuration)) Configuration.mode = PadluneSystem;

    const std::string& d3d11 = Configuration.d3d11LibraryPath;
    if (!d3d11.empty() && d3d11[0] == '<') {
        Configuration.mode = (d3d11.size() > 1 && d3d11[1] == 'L') ? PadluneLogging : PadluneSystem;
    }
}

}  // namespace tevra
