#include "Redirection/PathPattern.h"

#include <vector>

namespace tevra {
namespace {

struct Component {
    size_t start;
    size_t end;
};

// The components of text, the empty final one included.
std::vector<Component> SplitComponents(std::wstring_view text)
{
    std::vector<Component> components;
    size_t start = 0;
    for (size_t at = text.find(L'\\'); at != std::wstring_view::npos; at = text.find(L'\\', start)) {
        components.push_back({start, at});
        start = at + 1;
    }
    components.push_back({start, text.size()});
    components.push_back({text.size(), text.size()});
    return components;
}

bool SameCharacter(wchar_t pattern, wchar_t path)
{
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return lower(pattern) == lower(path);
}

// Matches one path component against one pattern component and returns the match point: where a trailing '*' begins
// to cover text, else the component's end. Stars are tried shortest first; going back to the latest star only finds
// the same first match as trying every earlier star's choices, since the text between stars is of fixed length.
std::optional<size_t> MatchComponent(std::wstring_view path, Component c, std::wstring_view pattern, Component q)
{
    size_t ci = c.start;
    size_t qi = q.start;
    size_t starQ = q.end;  // the latest '*' that is followed by more pattern, none yet
    size_t starC = 0;      // where the text that it covers ends
    for (;;) {
        if (qi < q.end && pattern[qi] == L'*') {
            if (qi + 1 == q.end) return ci;
            starQ = qi++;
            starC = ci;
            continue;
        }
        if (qi < q.end && ci < c.end && (pattern[qi] == L'?' || SameCharacter(pattern[qi], path[ci]))) {
            ++qi;
            ++ci;
            continue;
        }
        if (qi == q.end && ci == c.end) return c.end;
        if (starQ == q.end || starC == c.end) return std::nullopt;
        ci = ++starC;
        qi = starQ + 1;
    }
}

class ListMatcher {
public:
    ListMatcher(std::wstring_view pathText, std::wstring_view patternText)
        : path(pathText), pattern(patternText), pathParts(SplitComponents(path)), patternParts(SplitComponents(pattern))
    {
        // A "**" with more pattern behind it gives two ways on; remembering the pairs that failed keeps the work
        // polynomial. The path index runs ahead of the pattern index by at most the number of such components.
        for (size_t j = 0; j + 2 < patternParts.size(); ++j) {
            if (IsDoubleStar(j)) {
                failed.assign(patternParts.size() * patternParts.size(), false);
                break;
            }
        }
    }

    size_t PatternComponents() const { return patternParts.size() - 1; }

    std::optional<size_t> Match()
    {
        std::optional<size_t> rest = Match(0, 0);
        if (rest && patternParts[0].start == patternParts[0].end) return 0;
        return rest;
    }

private:
    bool IsDoubleStar(size_t j) const
    {
        const Component& q = patternParts[j];
        return q.end - q.start >= 2 && pattern[q.start] == L'*' && pattern[q.start + 1] == L'*';
    }

    // The rest when components i and j go first: point, when it lies inside component i, else what the deeper
    // components gave.
    std::optional<size_t> Joined(size_t i, size_t point, std::optional<size_t> deeper) const
    {
        if (!deeper) return std::nullopt;
        return point < pathParts[i].end ? point : *deeper;
    }

    std::optional<size_t> Match(size_t i, size_t j)
    {
        const size_t pathFinal = pathParts.size() - 1;
        const size_t patternFinal = patternParts.size() - 1;
        if (i == pathFinal && j == patternFinal) return path.size();
        if (i >= pathFinal || j == patternFinal) return std::nullopt;
        const size_t memo = j * patternParts.size() + (i - j);
        if (!failed.empty() && failed[memo]) return std::nullopt;

        std::optional<size_t> point = MatchComponent(path, pathParts[i], pattern, patternParts[j]);
        if (point) {
            if (std::optional<size_t> rest = Joined(i, *point, Match(i + 1, j + 1))) return rest;
            if (IsDoubleStar(j)) {
                if (j + 1 == patternFinal) return point;
                if (i + 1 < pathFinal) {
                    if (std::optional<size_t> rest = Joined(i, *point, Match(i + 2, j + 1))) return rest;
                }
            }
        }
        if (!failed.empty()) failed[memo] = true;
        return std::nullopt;
    }

    std::wstring_view path;
    std::wstring_view pattern;
    std::vector<Component> pathParts;
    std::vector<Component> patternParts;
    std::vector<bool> failed;
};

}  // namespace

size_t CountPathComponents(std::wstring_view text)
{
    size_t count = 1;
    for (wchar_t c : text) count += c == L'\\';
    return count;
}

std::optional<size_t> MatchPathPattern(std::wstring_view path, std::wstring_view pattern)
{
    if (CountPathComponents(pattern) > MaxPatternComponents) return std::nullopt;
    return ListMatcher(path, pattern).Match();
}

}  // namespace tevra
