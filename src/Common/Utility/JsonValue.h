#pragma once
// The base of the library's own JSON values: a tree of polymorphic values that the properties file, the log filter
// file and the launcher's messages are read into. The reading is lenient in fixed ways that existing files rely on
// (see JsonParse.h); it is not a validating parser.

#include <cstdint>
#include <memory>
#include <string>

namespace tevra::json {

class Complex;
class Array;
class String;
class Integer;
class Boolean;
class Float;

// Type tags, one per class.
enum ValueTag : int32_t {
    ComplexTag = 0,
    ArrayTag = 1,
    StringTag = 2,
    IntegerTag = 3,
    BooleanTag = 4,
    FloatTag = 5,
};

// A container owns its members; Find and the As operations hand out pointers that stay owned by the tree.
class Value {
public:
    virtual ~Value() = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    ValueTag Tag() const { return tag; }

    // Appends this value's text to out: compact without any white space, or indented with one TAB a level, this
    // value standing at the given depth.
    virtual std::string& Serialize(std::string& out, bool compact, uint32_t depth) const = 0;

    // The value itself when it is of that class, else null.
    virtual const Complex* AsComplex() const { return nullptr; }
    virtual const Array* AsArray() const { return nullptr; }
    virtual const String* AsString() const { return nullptr; }
    virtual const Integer* AsInteger() const { return nullptr; }
    virtual const Boolean* AsBoolean() const { return nullptr; }
    virtual const Float* AsFloat() const { return nullptr; }

    // The node at a '/'-separated path below this value, or null; only containers have paths.
    virtual const Value* Find(const char* /*path*/) const { return nullptr; }

    // Stores value at the path, creating missing objects on the way; only an object stores. On false nothing was
    // stored and the value has been destroyed.
    virtual bool Set(const char* /*path*/, std::unique_ptr<Value> /*value*/) { return false; }

    // Reads this value's text (after the opening character of a container or string); returns the position just
    // after the value, or null on failure. depth is this value's nesting level.
    virtual const char* Parse(const char* text, uint32_t depth) = 0;

    // A deep copy, so that a reader can keep a part of a tree that another thread may change.
    virtual std::unique_ptr<Value> Clone() const = 0;

protected:
    explicit Value(ValueTag valueTag) : tag(valueTag) {}

private:
    ValueTag tag;
};

}  // namespace tevra::json
