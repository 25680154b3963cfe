#include "Utility/PropertyStore.h"

#include "Common/Utility/Json.h"

#include <windows.h>

namespace tevra {
namespace {

// A plain pointer and a slim lock, neither with a destructor: static destruction runs after detach while hooks are
// still installed, and the tree must not vanish under them. Only ReplacePropertyRoot and DeletePropertyRoot free it.
json::Value* PropertyRoot = nullptr;
SRWLOCK PropertyLock = SRWLOCK_INIT;

class SharedPropertyLock {
public:
    SharedPropertyLock() { AcquireSRWLockShared(&PropertyLock); }
    ~SharedPropertyLock() { ReleaseSRWLockShared(&PropertyLock); }
    SharedPropertyLock(const SharedPropertyLock&) = delete;
    SharedPropertyLock& operator=(const SharedPropertyLock&) = delete;
};

class ExclusivePropertyLock {
public:
    ExclusivePropertyLock() { AcquireSRWLockExclusive(&PropertyLock); }
    ~ExclusivePropertyLock() { ReleaseSRWLockExclusive(&PropertyLock); }
    ExclusivePropertyLock(const ExclusivePropertyLock&) = delete;
    ExclusivePropertyLock& operator=(const ExclusivePropertyLock&) = delete;
};

// The path form of a dotted key: every '.' becomes '/'. A key already in path form stays as it is.
class PropertyPath {
public:
    explicit PropertyPath(const char* key)
    {
        if (!key) return;
        size_t length = 0;
        for (; key[length]; ++length) {
            if (length == MaxPropertyKeyLength) return;
            text[length] = key[length] == '.' ? '/' : key[length];
        }
        text[length] = '\0';
        valid = true;
    }

    bool Valid() const { return valid; }
    const char* Text() const { return text; }

private:
    char text[MaxPropertyKeyLength + 1];
    bool valid = false;
};

// Runs read with the node at key (null when there is none) while the tree cannot change.
template <class Read>
void ReadNode(const char* key, Read read)
{
    PropertyPath path(key);
    if (!path.Valid()) {
        read(nullptr);
        return;
    }
    SharedPropertyLock lock;
    read(PropertyRoot ? PropertyRoot->Find(path.Text()) : nullptr);
}

void Store(const char* key, std::unique_ptr<json::Value> value, bool onlyIfAbsent)
{
    PropertyPath path(key);
    if (!path.Valid()) return;
    ExclusivePropertyLock lock;
    if (!PropertyRoot || (onlyIfAbsent && PropertyRoot->Find(path.Text()))) return;
    PropertyRoot->Set(path.Text(), std::move(value));
}

}  // namespace

void ReplacePropertyRoot(std::unique_ptr<json::Value> root)
{
    std::unique_ptr<json::Value> previous;
    {
        ExclusivePropertyLock lock;
        previous.reset(PropertyRoot);
        PropertyRoot = root.release();
    }
}

void DeletePropertyRoot()
{
    if (!TryAcquireSRWLockExclusive(&PropertyLock)) return;
    std::unique_ptr<json::Value> previous(PropertyRoot);
    PropertyRoot = nullptr;
    ReleaseSRWLockExclusive(&PropertyLock);
}

std::string& GetStringProperty(std::string& out, const char* key, const char* defaultValue)
{
    ReadNode(key, [&](const json::Value* node) {
        const json::String* text = node ? node->AsString() : nullptr;
        out = text ? text->Get() : std::string(defaultValue ? defaultValue : "");
    });
    return out;
}

std::string& GetStringPropertyOrEmpty(std::string& out, const char* key)
{
    return GetStringProperty(out, key, "");
}

int GetIntProperty(const char* key, int defaultValue)
{
    int result = defaultValue;
    ReadNode(key, [&](const json::Value* node) {
        if (const json::Integer* number = node ? node->AsInteger() : nullptr) result = number->Get();
    });
    return result;
}

bool GetBoolProperty(const char* key, bool defaultValue)
{
    bool result = defaultValue;
    ReadNode(key, [&](const json::Value* node) {
        if (const json::Boolean* truth = node ? node->AsBoolean() : nullptr) result = truth->Get();
    });
    return result;
}

bool GetBoolPropertyOrFalse(const char* key)
{
    return GetBoolProperty(key, false);
}

void CollectMemberStrings(const char* key, const char* memberName, std::vector<std::string>& out)
{
    ReadNode(key, [&](const json::Value* node) {
        const json::Array* array = node ? node->AsArray() : nullptr;
        if (!array) return;
        for (const auto& element : array->GetElements()) {
            const json::Complex* object = element->AsComplex();
            const json::Value* member = object && memberName ? object->Find(memberName) : nullptr;
            const json::String* text = member ? member->AsString() : nullptr;
            out.push_back(text ? text->Get() : std::string());
        }
    });
}

std::unique_ptr<json::Value> CopyPropertyNode(const char* key)
{
    std::unique_ptr<json::Value> copy;
    ReadNode(key, [&](const json::Value* node) {
        if (node) copy = node->Clone();
    });
    return copy;
}

std::unique_ptr<json::Value> GetLogsProperty()
{
    return CopyPropertyNode("Cloud.Logs");
}

void SetStringProperty(const char* key, const std::string& value)
{
    Store(key, std::make_unique<json::String>(value), false);
}

void SetStringProperty(const char* key, const char* value)
{
    Store(key, std::make_unique<json::String>(value ? value : ""), false);
}

void SetIntProperty(const char* key, int value)
{
    Store(key, std::make_unique<json::Integer>(value), false);
}

void SetBoolProperty(const char* key, bool value)
{
    Store(key, std::make_unique<json::Boolean>(value), false);
}

void SetFloatProperty(const char* key, float value)
{
    Store(key, std::make_unique<json::Float>(value), false);
}

void SetIntPropertyIfAbsent(const char* key, int value)
{
    Store(key, std::make_unique<json::Integer>(value), true);
}

void SetFloatPropertyIfAbsent(const char* key, float value)
{
    Store(key, std::make_unique<json::Float>(value), true);
}

void SetStringPropertyIfAbsent(const char* key, const char* value)
{
    Store(key, std::make_unique<json::String>(value ? value : ""), true);
}

}  // namespace tevra
