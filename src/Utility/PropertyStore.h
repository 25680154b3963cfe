#pragma once
// The process-wide property tree: every setting, read by a dotted key such as "Cloud.Network.ServerIP" through a
// typed getter that names its default at the call, and written through typed setters. There is no schema and no
// cache: every read walks the tree again. One reader-writer lock guards the tree and getters copy values out under
// it, so a setter on another thread (the launcher's) never frees a node that a reader still holds.
//
// Keys are at most MaxPropertyKeyLength characters; a longer key finds nothing and stores nothing. Getters never
// convert between types: an Integer 1 is not a Boolean, the string "5000" is not an Integer.

#include "Common/Utility/JsonValue.h"

#include <memory>
#include <string>
#include <vector>

namespace tevra {

constexpr size_t MaxPropertyKeyLength = 255;

// Makes root the property tree and deletes the previous one.
void ReplacePropertyRoot(std::unique_ptr<json::Value> root);

// Deletes the tree at process detach. Getters then give their defaults and setters store nothing. A thread that
// the process's exit killed may still own the lock; the tree is then left to the ending process.
void DeletePropertyRoot();

std::string& GetStringProperty(std::string& out, const char* key, const char* defaultValue);
std::string& GetStringPropertyOrEmpty(std::string& out, const char* key);
int GetIntProperty(const char* key, int defaultValue);
bool GetBoolProperty(const char* key, bool defaultValue);
bool GetBoolPropertyOrFalse(const char* key);

// For the array at key, appends the text of each element's member memberName, or an empty text for an element
// whose member is missing or not a String; nothing when key names no array.
void CollectMemberStrings(const char* key, const char* memberName, std::vector<std::string>& out);

// A copy of the node at key, of any type, or null.
std::unique_ptr<json::Value> CopyPropertyNode(const char* key);

// A copy of the per-logger levels in Cloud.Logs, or null.
std::unique_ptr<json::Value> GetLogsProperty();

// Setters create missing objects on the way and replace whatever stood at the key; a key that runs through a value
// that is not an object stores nothing.
void SetStringProperty(const char* key, const std::string& value);
void SetStringProperty(const char* key, const char* value);
void SetIntProperty(const char* key, int value);
void SetBoolProperty(const char* key, bool value);
void SetFloatProperty(const char* key, float value);

// Store the value only when no node of any type stands at the key.
void SetIntPropertyIfAbsent(const char* key, int value);
void SetFloatPropertyIfAbsent(const char* key, float value);
void SetStringPropertyIfAbsent(const char* key, const char* value);

}  // namespace tevra
