#include "Common/Utility/JsonArray.h"

#include "Common/Utility/JsonContainerLayout.h"
#include "Common/Utility/JsonParse.h"

#include <cstdlib>
#include <cstring>

namespace tevra::json {

void Array::Append(std::unique_ptr<Value> element)
{
    if (element) elements.push_back(std::move(element));
}

std::string& Array::Serialize(std::string& out, bool compact, uint32_t depth) const
{
    detail::SerializeContainer(out, compact, depth, '[', ']', elements, [&](const std::unique_ptr<Value>& element) {
        element->Serialize(out, compact, depth + 1);
    });
    return out;
}

const Value* Array::Find(const char* path) const
{
    if (!path) return nullptr;
    const char* slash = std::strchr(path, '/');
    std::string segment = slash ? std::string(path, slash) : std::string(path);
    long long index = std::strtoll(segment.c_str(), nullptr, 10);
    if (index < 0 || static_cast<unsigned long long>(index) >= elements.size()) return nullptr;
    const Value* element = elements[static_cast<size_t>(index)].get();
    return slash ? element->Find(slash + 1) : element;
}

const char* Array::Parse(const char* text, uint32_t depth)
{
    const char* position = SkipWhiteSpace(text);
    while (*position != ']') {
        if (*position == ',') {
            ++position;
        } else {
            if (depth + 1 >= MaxDepth) return nullptr;
            std::unique_ptr<Value> element;
            position = json::Parse(position, element, depth + 1);
            if (!position) return nullptr;
            elements.push_back(std::move(element));
        }
        position = SkipWhiteSpace(position);
    }
    return position + 1;
}

std::unique_ptr<Value> Array::Clone() const
{
    auto copy = std::make_unique<Array>();
    copy->elements.reserve(elements.size());
    for (const auto& element : elements) copy->elements.push_back(element->Clone());
    return copy;
}

}  // namespace tevra::json
