#pragma once
// A JSON object: members ordered by byte-wise comparison of their keys, each key once.

#include "Common/Utility/JsonValue.h"

#include <map>
#include <string_view>

namespace tevra::json {

class Complex final : public Value {
public:
    // std::less<> looks keys up by string_view, so that a path lookup copies nothing.
    using Members = std::map<std::string, std::unique_ptr<Value>, std::less<>>;

    Complex() : Value(ComplexTag) {}

    const Members& GetMembers() const { return members; }

    std::string& Serialize(std::string& out, bool compact, uint32_t depth) const override;
    const Complex* AsComplex() const override { return this; }
    const Value* Find(const char* path) const override;
    bool Set(const char* path, std::unique_ptr<Value> value) override;
    const char* Parse(const char* text, uint32_t depth) override;
    std::unique_ptr<Value> Clone() const override;

private:
    Members members;
};

}  // namespace tevra::json
