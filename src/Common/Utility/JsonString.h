#pragma once
// A JSON string: its bytes as they stand, without any encoding check.

#include "Common/Utility/JsonValue.h"

namespace tevra::json {

class String final : public Value {
public:
    explicit String(std::string text = {}) : Value(StringTag), value(std::move(text)) {}

    const std::string& Get() const { return value; }

    // Escapes only TAB, LF, the double quote and the backslash; CR and every other byte are written raw.
    std::string& Serialize(std::string& out, bool compact, uint32_t depth) const override;
    const String* AsString() const override { return this; }
    // Only \n and \t have a meaning; a backslash before any other character stands for that character.
    const char* Parse(const char* text, uint32_t depth) override;
    std::unique_ptr<Value> Clone() const override;

private:
    std::string value;
};

}  // namespace tevra::json
