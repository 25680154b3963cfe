#include "Common/Utility/JsonString.h"

namespace tevra::json {

std::string& String::Serialize(std::string& out, bool, uint32_t) const
{
    out += '"';
    for (char c : value) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
            break;
        }
    }
    out += '"';
    return out;
}

const char* String::Parse(const char* text, uint32_t)
{
    std::string read;
    for (const char* position = text;; ++position) {
        char c = *position;
        if (c == '\0') return nullptr;
        if (c == '"') {
            value = std::move(read);
            return position + 1;
        }
        if (c == '\\') {
            c = *++position;
            if (c == '\0') return nullptr;
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
        }
        read += c;
    }
}

std::unique_ptr<Value> String::Clone() const
{
    return std::make_unique<String>(value);
}

}  // namespace tevra::json
