// The export tables of the two built libraries, read from the files themselves: the forwarding libraries and games
// find these names (and Padlune's ordinals), and nothing else may be offered in the game's process.

#include "Support/Scratch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Exports = std::map<std::string, DWORD>;  // name -> ordinal

std::vector<char> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The named exports of a PE image on disk, and the code address of every ordinal slot that leads to code.
struct ExportTable {
    Exports named;
    std::map<DWORD, DWORD> addresses;  // ordinal -> relative address
};

ExportTable ReadExportsOf(const std::vector<char>& image)
{
    ExportTable table;
    auto at = [&](size_t offset, size_t size) -> const char* {
        if (offset > image.size() || size > image.size() - offset) throw std::out_of_range("outside the file");
        return image.data() + offset;
    };
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, at(0, sizeof(dos)), sizeof(dos));
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, at(dos.e_lfanew, sizeof(nt)), sizeof(nt));
    EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    size_t sectionsAt =
        dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    std::memcpy(sections.data(), at(sectionsAt, sections.size() * sizeof(IMAGE_SECTION_HEADER)),
                sections.size() * sizeof(IMAGE_SECTION_HEADER));
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (const IMAGE_SECTION_HEADER& section : sections) {
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        throw std::out_of_range("address outside every section");
    };
    auto read32 = [&](DWORD rva) {
        DWORD value;
        std::memcpy(&value, at(fileOffset(rva), sizeof(value)), sizeof(value));
        return value;
    };

    const IMAGE_DATA_DIRECTORY& directory = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0) return table;
    IMAGE_EXPORT_DIRECTORY exports;
    std::memcpy(&exports, at(fileOffset(directory.VirtualAddress), sizeof(exports)), sizeof(exports));
    for (DWORD i = 0; i < exports.NumberOfFunctions; ++i) {
        if (DWORD address = read32(exports.AddressOfFunctions + 4 * i)) table.addresses[exports.Base + i] = address;
    }
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        DWORD nameAddress = read32(exports.AddressOfNames + 4 * i);
        WORD index;
        std::memcpy(&index, at(fileOffset(exports.AddressOfNameOrdinals + 2 * i), sizeof(index)), sizeof(index));
        table.named[std::string(at(fileOffset(nameAddress), 1))] = exports.Base + index;
    }
    return table;
}

ExportTable ReadExports(const std::filesystem::path& path)
{
    std::vector<char> image = ReadFileBytes(path);
    try {
        return ReadExportsOf(image);
    } catch (const std::out_of_range& failure) {
        ADD_FAILURE() << path << ": " << failure.what();
        return {};
    }
}

TEST(Exports, QuorvelOffersExactlyItsCloudFunctions)
{
    ExportTable table = ReadExports(tests::BinDir() / "Quorvel.dll");
    const char* expected[] = {
        "CloudCreateDXGIFactory",
        "CloudCreateDXGIFactory1",
        "CloudD3D11CreateDevice",
        "CloudD3D11CreateDeviceAndSwapChain",
        "CloudDXGID3D10CreateDevice",
        "CloudDXGID3D10CreateLayeredDevice",
        "CloudDXGID3D10RegisterLayers",
        "CloudDXGID3D10GetLayeredDeviceSize",
        "CloudD3DPERF_BeginEvent",
        "CloudD3DPERF_EndEvent",
        "CloudD3DPERF_GetStatus",
        "CloudD3DPERF_QueryRepeatFrame",
        "CloudD3DPERF_SetMarker",
        "CloudD3DPERF_SetOptions",
        "CloudD3DPERF_SetRegion",
        "CloudDebugSetMute",
        "CloudDirect3DCreate9",
        "CloudDirect3DCreate9Ex",
        "CloudDirect3DShaderValidatorCreate9",
        "CloudXInputGetState",
        "CloudXInputSetState",
        "CloudXInputGetCapabilities",
        "CloudXInputEnable",
        "CloudXInputGetDSoundAudioDeviceGuids",
        "CloudXInputGetBatteryInformation",
        "CloudXInputGetKeystroke",
    };
    std::vector<std::string> names;
    names.reserve(table.named.size());
    for (const auto& [name, ordinal] : table.named) names.push_back(name);
    std::vector<std::string> wanted(std::begin(expected), std::end(expected));
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(names, wanted);
    EXPECT_EQ(table.addresses.size(), wanted.size()) << "exports by ordinal alone";
}

TEST(Exports, PadluneOffersTheXInputFunctionsByTheirOrdinals)
{
    ExportTable table = ReadExports(tests::BinDir() / "Padlune.dll");
    Exports expected = {
        {"DllMain", 1},
        {"XInputGetState", 2},
        {"XInputSetState", 3},
        {"XInputGetCapabilities", 4},
        {"XInputEnable", 5},
        {"XInputGetDSoundAudioDeviceGuids", 6},
        {"XInputGetBatteryInformation", 7},
        {"XInputGetKeystroke", 8},
        {"XInputGetState2", 100},
    };
    EXPECT_EQ(table.named, expected);
    std::vector<DWORD> ordinals;
    ordinals.reserve(table.addresses.size());
    for (const auto& [ordinal, address] : table.addresses) ordinals.push_back(ordinal);
    EXPECT_EQ(ordinals, (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7, 8, 100}));
    EXPECT_EQ(table.addresses[100], table.addresses[2]) << "XInputGetState2 is XInputGetState";
}

}  // namespace
