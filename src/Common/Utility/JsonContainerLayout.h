#pragma once
// The text layout that objects and arrays share: in the indented form one member a line, indented one TAB deeper
// than the container, with the closing bracket back at the container's own depth.

#include <cstdint>
#include <string>

namespace tevra::json::detail {

template <class Range, class WriteMember>
void SerializeContainer(std::string& out, bool compact, uint32_t depth, char open, char close, const Range& members,
                        WriteMember writeMember)
{
    out += open;
    if (!compact) out += '\n';
    size_t left = members.size();
    for (const auto& member : members) {
        if (!compact) out.append(depth + 1, '\t');
        writeMember(member);
        if (--left > 0) out += ',';
        if (!compact) out += '\n';
    }
    if (!compact && depth > 0) out.append(depth, '\t');
    out += close;
}

}  // namespace tevra::json::detail
