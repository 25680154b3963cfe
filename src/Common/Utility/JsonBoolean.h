#pragma once
// A JSON true or false.

#include "Common/Utility/JsonValue.h"

namespace tevra::json {

class Boolean final : public Value {
public:
    explicit Boolean(bool truth = false) : Value(BooleanTag), value(truth) {}

    bool Get() const { return value; }

    std::string& Serialize(std::string& out, bool compact, uint32_t depth) const override;
    const Boolean* AsBoolean() const override { return this; }
    // The first letter decides (T or t: true, F or f: false) and the value runs to the next letter 'e', wherever it
    // stands: existing files write True and False as well.
    const char* Parse(const char* text, uint32_t depth) override;
    std::unique_ptr<Value> Clone() const override;

private:
    bool value;
};

}  // namespace tevra::json
