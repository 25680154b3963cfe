#pragma once
// A JSON number without fraction, as a 32-bit signed integer; null also reads as the Integer 0.

#include "Common/Utility/JsonValue.h"

namespace tevra::json {

class Integer final : public Value {
public:
    explicit Integer(int32_t number = 0) : Value(IntegerTag), value(number) {}

    int32_t Get() const { return value; }

    std::string& Serialize(std::string& out, bool compact, uint32_t depth) const override;
    const Integer* AsInteger() const override { return this; }
    // Reads the run of digits, '-' and 'n', clamped to 32 bits; a fraction is not part of it, so "1.5" stops after
    // the 1 and fails any container that holds it.
    const char* Parse(const char* text, uint32_t depth) override;
    std::unique_ptr<Value> Clone() const override;

private:
    int32_t value;
};

}  // namespace tevra::json
