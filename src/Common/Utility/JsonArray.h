#pragma once
// A JSON array: elements in document order.

#include "Common/Utility/JsonValue.h"

#include <vector>

namespace tevra::json {

class Array final : public Value {
public:
    using Elements = std::vector<std::unique_ptr<Value>>;

    Array() : Value(ArrayTag) {}

    const Elements& GetElements() const { return elements; }
    void Append(std::unique_ptr<Value> element);

    std::string& Serialize(std::string& out, bool compact, uint32_t depth) const override;
    const Array* AsArray() const override { return this; }
    // A segment is read as a decimal index; one that is not a number selects element 0.
    const Value* Find(const char* path) const override;
    const char* Parse(const char* text, uint32_t depth) override;
    std::unique_ptr<Value> Clone() const override;

private:
    Elements elements;
};

}  // namespace tevra::json
