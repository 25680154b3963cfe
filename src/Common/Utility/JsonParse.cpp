#include "Common/Utility/JsonParse.h"

#include "Common/Utility/JsonArray.h"
#include "Common/Utility/JsonBoolean.h"
#include "Common/Utility/JsonComplex.h"
#include "Common/Utility/JsonInteger.h"
#include "Common/Utility/JsonString.h"

namespace tevra::json {

const char* SkipWhiteSpace(const char* text)
{
    while (*text == '\t' || *text == '\n' || *text == '\r' || *text == ' ') ++text;
    return text;
}

const char* Parse(const char* text, std::unique_ptr<Value>& out, uint32_t depth)
{
    out.reset();
    if (!text) return nullptr;
    const char* position = SkipWhiteSpace(text);
    std::unique_ptr<Value> value;
    // The first character chooses the class. Brackets and the opening quote are consumed; a number, null or a
    // Boolean reads its first character itself.
    switch (*position) {
    case '{':
        value = std::make_unique<Complex>();
        ++position;
        break;
    case '[':
        value = std::make_unique<Array>();
        ++position;
        break;
    case '"':
        value = std::make_unique<String>();
        ++position;
        break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case 'n':
        value = std::make_unique<Integer>();
        break;
    case 'F':
    case 'T':
    case 'f':
    case 't':
        value = std::make_unique<Boolean>();
        break;
    default:
        return nullptr;
    }
    const char* end = value->Parse(position, depth);
    if (end) out = std::move(value);
    return end;
}

std::string& GetString(const Value& object, std::string& out, const char* path)
{
    const Value* node = object.Find(path);
    const String* text = node ? node->AsString() : nullptr;
    out = text ? text->Get() : std::string();
    return out;
}

}  // namespace tevra::json
