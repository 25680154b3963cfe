#pragma once
// Reading a JSON document into values. The reading is lenient where existing files depend on it: commas between
// members are optional (and may repeat), null reads as the Integer 0, strings know only the escapes \n and \t, a
// Boolean runs to the next letter 'e', a fraction makes its container fail, and nesting stops at ten levels.

#include "Common/Utility/JsonValue.h"

#include <memory>
#include <string>

namespace tevra::json {

// Containers may nest this deep: the top level is depth 0, and a container at depth MaxDepth - 1 can only be empty.
constexpr uint32_t MaxDepth = 10;

// Parses one value at text (after white space); returns the position just after it, or null. On success out holds
// the value, on failure nothing. Text after the value is not looked at. Callers start with depth 0.
const char* Parse(const char* text, std::unique_ptr<Value>& out, uint32_t depth);

// TAB, LF, CR and blank: the only white space the documents have.
const char* SkipWhiteSpace(const char* text);

// The text of the String at path below object, or an empty string when there is none.
std::string& GetString(const Value& object, std::string& out, const char* path);

}  // namespace tevra::json
