#pragma once
// What the two halves of the command text share: the name tables' helpers and the reading of a command's fixed
// record. The commands whose records carry SDK descriptions have their texts in CommandDescriptionText.cpp, so that
// the rest of the command text builds without the SDK, for the native fuzzer too.

#include "Common/Utility/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tevra::command_text {

constexpr const char* Invalid = "<INVALID>";

struct NamedValue {
    uint32_t value;
    const char* name;
};

constexpr NamedValue Named(uint32_t value, const char* name)
{
    return {value, name};
}

// Tables indexed by value: entry i names value i.
template <size_t N>
constexpr bool IndexedByValue(const NamedValue (&table)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (table[i].value != i) return false;
    }
    return true;
}

template <size_t N>
const char* NameIn(const NamedValue (&table)[N], uint32_t value, const char* otherwise)
{
    return value < N ? table[value].name : otherwise;
}

// The command's fixed record, when the command holds it whole.
template <typename Record>
std::optional<Record> Fixed(std::span<const std::byte> command)
{
    Record record;
    if (!ReadAt(command, 0, record)) return std::nullopt;
    return record;
}

// The text of a command of resource, view, state object or query creation, or of a query's use: the header text
// alone when the command is too short for its record. Nothing for any other identifier.
std::optional<std::string> DescribedCommandText(uint32_t fid, std::span<const std::byte> c, const std::string& header);

}  // namespace tevra::command_text
