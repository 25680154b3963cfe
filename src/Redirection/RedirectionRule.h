#pragma once
// One redirection rule: a full-path pattern, and the text that takes the place of the part of a path that the pattern
// matched. Free of windows.h, like everything that decides where a path goes, so that it can be fuzzed natively.

#include <cstdint>
#include <string>

namespace tevra {

enum class RedirectionKind : uint32_t {
    None = 0,   // no rule matched
    Raw = 1,    // from Cloud.FileHook.RawFilteredPaths
    Cloud = 2,  // a hashed folder below the user files root's "Cloud" folder; its open handles keep the "lock" marker
    Temp = 3,   // a hashed folder below the user files root's "Temp" folder
};

struct RedirectionRule {
    std::wstring pattern;  // '\'-separated, path variables already replaced
    RedirectionKind kind = RedirectionKind::None;
    std::wstring destination;  // the rest of the path is appended with no separator added
};

}  // namespace tevra
