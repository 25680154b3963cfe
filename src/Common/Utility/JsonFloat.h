#pragma once
// A 32-bit float. The document parser never makes one (a fraction fails instead); setters store them and they are
// written with six decimals.

#include "Common/Utility/JsonValue.h"

namespace tevra::json {

class Float final : public Value {
public:
    explicit Float(float number = 0.0f) : Value(FloatTag), value(number) {}

    float Get() const { return value; }

    std::string& Serialize(std::string& out, bool compact, uint32_t depth) const override;
    const Float* AsFloat() const override { return this; }
    // Reads the run of digits, '-', '.' and 'n' as a decimal number, whatever the process's locale.
    const char* Parse(const char* text, uint32_t depth) override;
    std::unique_ptr<Value> Clone() const override;

private:
    float value;
};

}  // namespace tevra::json
