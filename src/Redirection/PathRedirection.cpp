#include "Redirection/PathRedirection.h"

#include "Redirection/PathPattern.h"

namespace tevra {
namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";

// The system prefixes paths of this length and more itself only for its own results; a redirected path of 259
// characters and more gets the prefix here.
constexpr size_t LongPathLength = 259;

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool HasDrive(std::wstring_view text)
{
    return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == L':';
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        wchar_t a = text[i], b = prefix[i];
        if (IsAsciiLetter(a)) a |= 0x20;
        if (IsAsciiLetter(b)) b |= 0x20;
        if (a != b) return false;
    }
    return true;
}

std::wstring_view LastComponent(std::wstring_view text)
{
    size_t separator = text.rfind(L'\\');
    return separator == std::wstring_view::npos ? text : text.substr(separator + 1);
}

// The path without a "\\?\" prefix, as it is to be matched: "\\?\C:\x" as "C:\x" and "\\?\UNC\srv\x" as "\\srv\x".
// Other prefixed paths (volumes, devices) have no drive to be matched against and are never redirected.
bool StripLongPrefix(std::wstring_view path, std::wstring& out)
{
    if (!path.starts_with(LongPrefix)) {
        out.assign(path);
        return true;
    }
    if (StartsWithNoCase(path, LongUncPrefix)) {
        out.assign(L"\\\\");
        out.append(path.substr(LongUncPrefix.size()));
        return true;
    }
    if (!HasDrive(path.substr(LongPrefix.size()))) return false;
    out.assign(path.substr(LongPrefix.size()));
    return true;
}

void AddLongPrefix(std::wstring& path)
{
    if (path.size() < LongPathLength || path.starts_with(LongPrefix) || path.starts_with(L"\\\\.\\")) return;
    if (path.starts_with(L"\\\\")) {
        path.replace(0, 2, LongUncPrefix);
    } else {
        path.insert(0, LongPrefix);
    }
}

}  // namespace

std::wstring ToBackslashes(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c == L'/') c = L'\\';
    }
    return out;
}

bool RedirectPath(std::wstring_view path, std::span<const RedirectionRule> rules, FullPathFunction fullPath,
                  RedirectedPath& out)
{
    if (rules.empty()) return false;
    std::wstring work;
    if (!StripLongPrefix(path, work)) return false;
    // Alternate data streams and the like in relative names are left alone.
    if (!HasDrive(work) && !work.starts_with(L"\\\\") && work.find_first_of(L":#") != std::wstring::npos) return false;
    std::wstring full;
    if (!fullPath(ToBackslashes(work), full) || full.empty()) return false;

    // The '.' lets a name without an extension match a pattern such as "*.*"; it is taken off again below.
    const bool dotAdded = LastComponent(full).find(L'.') == std::wstring_view::npos;
    if (dotAdded) full.push_back(L'.');

    for (const RedirectionRule& rule : rules) {
        std::optional<size_t> restAt = MatchPathPattern(full, rule.pattern);
        if (!restAt) continue;
        std::wstring_view rest = std::wstring_view(full).substr(*restAt);
        // A pattern such as "*.sav" covers the whole name: keep the name, or every file would become the folder.
        if (rest.empty() && LastComponent(rule.pattern).find_first_of(L"*?") != std::wstring_view::npos &&
            rule.destination.ends_with(L'\\')) {
            rest = LastComponent(full);
        }
        out.path = rule.destination;
        out.path.append(rest);
        if (dotAdded && !rest.empty()) out.path.pop_back();
        AddLongPrefix(out.path);
        out.kind = rule.kind;
        return true;
    }
    return false;
}

}  // namespace tevra
