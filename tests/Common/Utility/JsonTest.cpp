// The JSON reading and writing that existing properties files, log filters and launcher messages rely on, the
// lenient readings included, and path lookup and assignment.

#include "Common/Utility/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tevra::json;

// EXPECT is used because gtest's ASSERT macros need a function that returns void. After a failed
// parse the caller therefore still gets a pointer, which can be null. Text left over after the
// value is not checked here.
std::unique_ptr<Value> ParseAll(const std::string& text)
{
    std::unique_ptr<Value> value;
    EXPECT_NE(Parse(text.c_str(), value, 0), nullptr) << text;
    return value;
}

std::string Compact(const Value& value)
{
    std::string out;
    return value.Serialize(out, true, 0);
}

std::string Indented(const Value& value)
{
    std::string out;
    return value.Serialize(out, false, 0);
}

// One row of the reading table. When compact is null the parse must fail, and rest is then not
// looked at.
struct Reading {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    std::string text;
    const char* compact;  // the value written back compactly; null: the text fails
    const char* rest;     // the text after the value
};

// Nested(3, "7") gives "[[[7]]]". The table uses it to find the depth limit: ten arrays alone are
// read, but a number inside ten arrays would be the eleventh level and fails.
std::string Nested(int levels, const std::string& inside)
{
    return std::string(levels, '[') + inside + std::string(levels, ']');
}

const Reading Readings[] = {
    {"MembersWithoutCommas", R"({"a":1 "b":2})", R"({"a":1,"b":2})", ""},
    {"StrayCommas", R"({,"a":1,,})", R"({"a":1})", ""},
    {"ArrayWithoutCommas", "[1 2]", "[1,2]", ""},
    {"FractionInArrayFails", "[1.5]", nullptr, nullptr},
    {"FractionInObjectFails", R"({"MaxFPS": 60.0})", nullptr, nullptr},
    {"FractionAtTopLevelStopsAtPoint", "1.5", "1", ".5"},
    {"RepeatedKeyKeepsLast", R"({"k":1,"k":2})", R"({"k":2})", ""},
    {"NullIsIntegerZero", R"({"a":null})", R"({"a":0})", ""},
    {"UnknownEscapeIsTheCharacter", R"("a\qb")", R"("aqb")", ""},
    {"EscapesAndRawBytes", "\"\\n\\t\\\"\\\\\\/\\r\\u0041\r\xC3\xA9\"", "\"\\n\\t\\\"\\\\/ru0041\r\xC3\xA9\"", ""},
    {"BackslashAtEndFails", "\"abc\\", nullptr, nullptr},
    {"UnterminatedStringFails", "\"abc", nullptr, nullptr},
    {"EscapedQuoteEndsKey", R"({"a\"b":1})", nullptr, nullptr},
    {"KeyWithoutColonFails", R"({"a" 1})", nullptr, nullptr},
    {"UnclosedObjectFails", R"({"a":1)", nullptr, nullptr},
    {"TenNestedEmptyArrays", Nested(10, ""), "[[[[[[[[[[]]]]]]]]]]", ""},
    {"NineNestedArraysAroundNumber", Nested(9, "7"), "[[[[[[[[[7]]]]]]]]]", ""},
    {"TenNestedArraysAroundNumberFail", Nested(10, "7"), nullptr, nullptr},
    {"BooleanCases", "[true,false,True,False]", "[true,false,true,false]", ""},
    {"BooleanRunsToNextE", "t, 1, 2 e rest", "true", " rest"},
    {"TruncatedBooleanFails", "tru", nullptr, nullptr},
    {"LoneMinusIsZero", "[-]", "[0]", ""},
    {"IntegerStopsAtInnerMinus", "12-3 x", "12", " x"},
    {"IntegerClampsHigh", "99999999999", "2147483647", ""},
    {"IntegerClampsLow", "-99999999999", "-2147483648", ""},
    {"KeysSortedByBytes", R"({"b":1,"a":2,"B":3,"":4})", R"({"":4,"B":3,"a":2,"b":1})", ""},
    {"TextAfterValueIgnored", "{} trailing", "{}", " trailing"},
    {"LeadingWhiteSpace", " \t\r\n[ 1 ,\t2 ]", "[1,2]", ""},
    {"ByteOrderMarkFails", "\xEF\xBB\xBF{}", nullptr, nullptr},
    {"PlusFails", "+1", nullptr, nullptr},
    {"EmptyTextFails", "", nullptr, nullptr},
    {"WhiteSpaceOnlyFails", " \r\n", nullptr, nullptr},
};

// gtest finds this by argument-dependent lookup, so it must stay in Reading's namespace. Failures
// then show the text with its control characters escaped.
void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << testing::PrintToString(reading.text);
}

class JsonReading : public testing::TestWithParam<Reading> {};

// Each reading as written, and what it writes back: the compact and the indented text both read again to the same
// tree.
TEST_P(JsonReading, ParsesAsWrittenAndRoundTrips)
{
    const Reading& reading = GetParam();
    std::unique_ptr<Value> value;
    const char* end = Parse(reading.text.c_str(), value, 0);
    // A failure must give both a null end and a null value. The return is needed because the
    // comparisons below would use the row's null pointers.
    if (!reading.compact) {
        EXPECT_EQ(end, nullptr);
        EXPECT_EQ(value, nullptr);
        return;
    }
    ASSERT_NE(end, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Compact(*value), reading.compact);
    EXPECT_STREQ(end, reading.rest);
    // Both written forms must lead back to the same compact text. For {"a":1 "b":2} that is
    // {"a":1,"b":2}, so the lenient input becomes regular on the first write and stays the same
    // after that.
    for (const std::string& written : {Compact(*value), Indented(*value)}) {
        std::unique_ptr<Value> again = ParseAll(written);
        ASSERT_NE(again, nullptr) << written;
        EXPECT_EQ(Compact(*again), reading.compact) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonReading, testing::ValuesIn(Readings),
                         [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

TEST(JsonWriting, IndentedFormPutsOneMemberOnALine)
{
    // Each level adds one tab, and the closing bracket has its own line, so even an empty object
    // takes two lines in this form.
    EXPECT_EQ(Indented(*ParseAll(R"({"a":1})")), "{\n\t\"a\": 1\n}");
    EXPECT_EQ(Indented(*ParseAll("{}")), "{\n}");
    EXPECT_EQ(Compact(*ParseAll("{}")), "{}");
    EXPECT_EQ(Indented(*ParseAll(R"({"a":{"b":[true,"x"]},"c":{}})")),
              "{\n\t\"a\": {\n\t\t\"b\": [\n\t\t\ttrue,\n\t\t\t\"x\"\n\t\t]\n\t},\n\t\"c\": {\n\t}\n}");
}

TEST(JsonWriting, FloatsHaveSixDecimalsAndReadBackThroughTheirOwnParse)
{
    // The tree is built by hand because the general Parse gives no Float: a fraction stops it or
    // makes it fail.
    Complex object;
    ASSERT_TRUE(object.Set("f", std::make_unique<Float>(60.0f)));
    ASSERT_TRUE(object.Set("g", std::make_unique<Float>(-0.25f)));
    EXPECT_EQ(Compact(object), R"({"f":60.000000,"g":-0.250000})");

    // Float's own Parse reads the fraction but no exponent, so "-12.5e3" gives -12.5 and leaves
    // "e3".
    Float number;
    const char* end = number.Parse("-12.5e3", 0);
    EXPECT_EQ(number.Get(), -12.5f);
    EXPECT_STREQ(end, "e3");
}

TEST(JsonPaths, FindWalksMembersAndIndices)
{
    std::unique_ptr<Value> root = ParseAll(R"({"a":{"b":[10,{"c":"x"},30]},"s":"t","n":null})");
    struct Lookup {
        const char* path;
        const char* found;  // compact text of the node; null: nothing
    } lookups[] = {
        {"a/b/0", "10"},    {"a/b/1/c", "\"x\""}, {"a/b/2", "30"},
        {"a/b/word", "10"},                                          // a word applied to an array selects element 0
        {"a/b/3", nullptr}, {"a/b/-1", nullptr},  {"a/B", nullptr},  // names are case-sensitive
        {"s/t", nullptr},                                            // a scalar has no members
        {"n", "0"},         {"missing", nullptr},
    };
    // Nodes are compared by their compact text, which is why the null member n, read as an
    // integer, is expected as "0".
    for (const Lookup& lookup : lookups) {
        const Value* node = root->Find(lookup.path);
        if (!lookup.found) {
            EXPECT_EQ(node, nullptr) << lookup.path;
        } else {
            ASSERT_NE(node, nullptr) << lookup.path;
            EXPECT_EQ(Compact(*node), lookup.found) << lookup.path;
        }
    }

    std::string text;
    // Only a string node gives text. The integer at a/b/0 and a path that leads nowhere both give
    // an empty string, so the caller cannot tell them apart by the result.
    EXPECT_EQ(GetString(*root, text, "a/b/1/c"), "x");
    EXPECT_EQ(GetString(*root, text, "a/b/0"), "");
    EXPECT_EQ(GetString(*root, text, "nowhere"), "");
}

TEST(JsonPaths, SetCreatesObjectsAndStopsAtOtherValues)
{
    Complex root;
    // The missing objects a and b are created on the way to c. The value is handed over with the
    // unique_ptr, so the tree owns it from then on.
    EXPECT_TRUE(root.Set("a/b/c", std::make_unique<Integer>(1)));
    EXPECT_FALSE(root.Set("a/b/c/d", std::make_unique<Integer>(2)));  // c is an Integer, not an object
    EXPECT_TRUE(root.Set("a/b/e", std::make_unique<String>("v")));
    EXPECT_TRUE(root.Set("a/b/c", std::make_unique<Boolean>(true)));  // replaces whatever stood there
    ASSERT_TRUE(root.Set("list", ParseAll("[{}]")));
    EXPECT_FALSE(root.Set("list/0/x", std::make_unique<Integer>(3)));  // arrays store nothing
    EXPECT_FALSE(root.Set("a/b", nullptr));
    // This also shows that the refused calls changed nothing: there is no d, the list element is
    // still empty, and storing null at a/b did not remove the object there.
    EXPECT_EQ(Compact(root), R"({"a":{"b":{"c":true,"e":"v"}},"list":[{}]})");

    Array array;
    EXPECT_FALSE(array.Set("0", std::make_unique<Integer>(1)));
    Integer scalar(5);
    EXPECT_FALSE(scalar.Set("x", std::make_unique<Integer>(1)));
}

TEST(JsonValues, CloneIsIndependentOfTheOriginal)
{
    std::unique_ptr<Value> original = ParseAll(R"({"a":[1,"two",{"b":false}],"c":"d"})");
    // The cast is valid because the text starts with a brace, so the root is a Complex. The Float
    // is added by hand since parsing cannot produce one.
    ASSERT_TRUE(static_cast<Complex&>(*original).Set("f", std::make_unique<Float>(1.5f)));
    std::unique_ptr<Value> copy = original->Clone();
    std::string before = Compact(*original);
    // Destroying the original first means that a child shared with the copy would already be gone
    // when the copy is written out.
    original.reset();
    EXPECT_EQ(Compact(*copy), before);
    EXPECT_EQ(copy->Tag(), ComplexTag);
    EXPECT_NE(copy->Find("f")->AsFloat(), nullptr);
}

TEST(JsonValues, TagsAndCastsFollowTheClass)
{
    std::unique_ptr<Value> root = ParseAll(R"({"o":{},"a":[],"s":"","i":1,"b":true})");
    Float number(1.0f);
    // Indexed by tag, so the order must follow the enum from ComplexTag to FloatTag. The pointers
    // are borrowed from root and number, which must outlive the loop.
    const Value* values[] = {root->Find("o"), root->Find("a"), root->Find("s"),
                             root->Find("i"), root->Find("b"), &number};
    for (int tag = ComplexTag; tag <= FloatTag; ++tag) {
        // Exactly one of the six casts may give a pointer for each value; the others must give
        // null.
        const Value& value = *values[tag];
        EXPECT_EQ(value.Tag(), tag);
        EXPECT_EQ(value.AsComplex() != nullptr, tag == ComplexTag);
        EXPECT_EQ(value.AsArray() != nullptr, tag == ArrayTag);
        EXPECT_EQ(value.AsString() != nullptr, tag == StringTag);
        EXPECT_EQ(value.AsInteger() != nullptr, tag == IntegerTag);
        EXPECT_EQ(value.AsBoolean() != nullptr, tag == BooleanTag);
        EXPECT_EQ(value.AsFloat() != nullptr, tag == FloatTag);
    }
}

}  // namespace
