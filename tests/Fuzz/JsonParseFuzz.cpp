// libFuzzer entry for the JSON parser, built natively (the parser includes no Windows headers). Besides not crashing,
// whatever parses must write a text that parses to the same tree, in both forms. When the input has a first line, that
// line is also a path (as a property key becomes one) that is looked up and stored to in the parsed tree.

#include "Common/Utility/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (size_t newline = text.find('\n'); newline != std::string::npos) path = text.substr(0, newline);
    std::unique_ptr<tevra::json::Value> value;
    const char* end = tevra::json::Parse(text.c_str(), value, 0);
    if (!end) {
        if (value) std::abort();
        return 0;
    }
    if (end < text.c_str() || end > text.c_str() + text.size()) std::abort();
    std::string compact;
    value->Serialize(compact, true, 0);
    for (bool compactForm : {true, false}) {
        std::string written;
        value->Serialize(written, compactForm, 0);
        std::unique_ptr<tevra::json::Value> again;
        if (!tevra::json::Parse(written.c_str(), again, 0)) std::abort();
        std::string rewritten;
        again->Serialize(rewritten, true, 0);
        if (rewritten != compact) std::abort();
    }
    std::unique_ptr<tevra::json::Value> copy = value->Clone();
    std::string copied;
    if (copy->Serialize(copied, true, 0) != compact) std::abort();

    if (path.empty()) return 0;
    value->Find(path.c_str());
    auto stored = std::make_unique<tevra::json::Integer>(7);
    const tevra::json::Value* storedValue = stored.get();
    if (value->Set(path.c_str(), std::move(stored)) && value->Find(path.c_str()) != storedValue) std::abort();
    std::string changed;
    value->Clone()->Serialize(changed, false, 0);
    return 0;
}
