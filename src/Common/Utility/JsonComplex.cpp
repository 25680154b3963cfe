#include "Common/Utility/JsonComplex.h"

#include "Common/Utility/JsonContainerLayout.h"
#include "Common/Utility/JsonParse.h"

#include <cstring>

namespace tevra::json {

std::string& Complex::Serialize(std::string& out, bool compact, uint32_t depth) const
{
    // Keys are written as they were read: the parser takes no escapes in keys, so none are written either.
    detail::SerializeContainer(out, compact, depth, '{', '}', members, [&](const Members::value_type& member) {
        out += '"';
        out += member.first;
        out += compact ? "\":" : "\": ";
        member.second->Serialize(out, compact, depth + 1);
    });
    return out;
}

const Value* Complex::Find(const char* path) const
{
    if (!path) return nullptr;
    const char* slash = std::strchr(path, '/');
    auto member = members.find(slash ? std::string_view(path, slash - path) : std::string_view(path));
    if (member == members.end() || !member->second) return nullptr;
    return slash ? member->second->Find(slash + 1) : member->second.get();
}

bool Complex::Set(const char* path, std::unique_ptr<Value> value)
{
    if (!path || !value) return false;
    const char* slash = std::strchr(path, '/');
    if (!slash) {
        members[path] = std::move(value);
        return true;
    }
    std::unique_ptr<Value>& member = members[std::string(path, slash)];
    if (!member) member = std::make_unique<Complex>();
    if (member->Tag() != ComplexTag) return false;
    return static_cast<Complex&>(*member).Set(slash + 1, std::move(value));
}

const char* Complex::Parse(const char* text, uint32_t depth)
{
    const char* position = SkipWhiteSpace(text);
    while (*position != '}') {
        if (*position == '"') {
            const char* keyEnd = std::strchr(position + 1, '"');
            if (!keyEnd) return nullptr;
            std::string key(position + 1, keyEnd);
            position = SkipWhiteSpace(keyEnd + 1);
            if (*position != ':' || depth + 1 >= MaxDepth) return nullptr;
            std::unique_ptr<Value> member;
            position = json::Parse(position + 1, member, depth + 1);
            if (!position) return nullptr;
            members[std::move(key)] = std::move(member);
        } else if (*position == ',') {
            ++position;
        } else {
            return nullptr;
        }
        position = SkipWhiteSpace(position);
    }
    return position + 1;
}

std::unique_ptr<Value> Complex::Clone() const
{
    auto copy = std::make_unique<Complex>();
    for (const auto& [key, member] : members) copy->members.emplace(key, member->Clone());
    return copy;
}

}  // namespace tevra::json
