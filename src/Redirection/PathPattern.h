#pragma once
// The wildcard language of redirection patterns. Path and pattern are split at every '\' into components, each side
// followed by one empty final component at its end. In a component, '?' matches one character, '*' a run of
// characters (shortest first), other characters themselves, ASCII letters without regard to case. A component that
// begins with "**" also covers one or two whole path components, or, as the last one, all that follow.
//
// A match yields the position where the rest of the path begins: the leftmost position at which a trailing '*' of a
// pattern component begins to cover text, else the end of the path. Stored trees are laid out by these positions, so
// they must not change. A pattern that begins with '\' matches only paths whose components all match, and then the
// whole path is the rest.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tevra {

// Patterns of more components never match: the matcher's depth and memory grow with them.
constexpr size_t MaxPatternComponents = 128;

size_t CountPathComponents(std::wstring_view text);

std::optional<size_t> MatchPathPattern(std::wstring_view path, std::wstring_view pattern);

}  // namespace tevra
