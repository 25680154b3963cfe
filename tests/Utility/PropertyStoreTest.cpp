// The typed getters and setters: strict types, key rules, creation on the way, the null tree after detach, copies
// that outlive a change, and readers racing the launcher's writes.

#include "PropertyTestTree.h"
#include "Utility/CloudEnvironment.h"

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using tests::PropertyTreeTest;
using namespace tevra;

std::string ReadString(const char* key)
{
    std::string out;
    return GetStringProperty(out, key, "default");
}
std::string ReadInt(const char* key)
{
    return std::to_string(GetIntProperty(key, -7));
}
std::string ReadBool(const char* key)
{
    return GetBoolProperty(key, false) ? "true" : "false";
}
std::string ReadBoolDefaultTrue(const char* key)
{
    return GetBoolProperty(key, true) ? "true" : "false";
}

struct Read {
    const char* key;
    std::string (*read)(const char* key);
    const char* expected;
};

class PropertyGetters : public PropertyTreeTest {};

TEST_F(PropertyGetters, GiveTheValueOnlyForItsOwnType)
{
    UseTree(R"({"Cloud":{"Audio":{"Enable":1},"Debug":{"BreakOnStartup":true,"Off":false},
        "Network":{"ServerPort":"5000","ServerIP":"10.0.0.1","LauncherPort":16000},"Float":{"F":1}}})");
    SetFloatProperty("Cloud.Float.F", 2.5f);
    const Read reads[] = {
        {"Cloud.Audio.Enable", ReadBool, "false"},  // an Integer is not a Boolean
        {"Cloud.Audio.Enable", ReadBoolDefaultTrue, "true"},
        {"Cloud.Network.ServerPort", ReadInt, "-7"},  // nor is a string of digits an Integer
        {"Cloud.Network.ServerIP", ReadString, "10.0.0.1"},
        {"cloud.network.serverip", ReadString, "default"},  // keys are case-sensitive
        {"Cloud/Network/ServerIP", ReadString, "10.0.0.1"},
        {"Cloud.Network.LauncherPort", ReadInt, "16000"},
        {"Cloud.Network.LauncherPort", ReadString, "default"},
        {"Cloud.Debug.BreakOnStartup", ReadBool, "true"},
        {"Cloud.Debug.Off", ReadBoolDefaultTrue, "false"},
        {"Cloud.Float.F", ReadInt, "-7"},
        {"Cloud.Network", ReadInt, "-7"},
        {"Cloud.Network.ServerIP.Below", ReadString, "default"},
        {"Cloud.Missing.Key", ReadString, "default"},
        {"", ReadString, "default"},
    };
    for (const Read& read : reads) EXPECT_EQ(read.read(read.key), read.expected) << read.key;

    std::string text = "stale";
    EXPECT_EQ(GetStringPropertyOrEmpty(text, "Cloud.Network.LauncherPort"), "");
    EXPECT_EQ(GetStringPropertyOrEmpty(text, "Cloud.Network.ServerIP"), "10.0.0.1");
    EXPECT_FALSE(GetBoolPropertyOrFalse("Cloud.Audio.Enable"));
    EXPECT_TRUE(GetBoolPropertyOrFalse("Cloud.Debug.BreakOnStartup"));
}

// The key's first segment reads as the index 0.
TEST_F(PropertyGetters, AnArrayRootResolvesKeysInItsFirstElementAndStoresNothing)
{
    UseTree(R"([{"Mode":"local"},{"Mode":"cloud"}])");
    EXPECT_EQ(ReadString("Cloud.Mode"), "local");
    SetIntProperty("Cloud.Extra", 1);
    EXPECT_EQ(GetIntProperty("Cloud.Extra", -1), -1);
}

TEST_F(PropertyGetters, KeysOverTheirLimitFindAndStoreNothing)
{
    UseTree("{}");
    std::string longest = "Cloud." + std::string(MaxPropertyKeyLength - 6, 'k');
    std::string tooLong = longest + "x";
    SetIntProperty(longest.c_str(), 1);
    SetIntProperty(tooLong.c_str(), 2);
    EXPECT_EQ(GetIntProperty(longest.c_str(), -1), 1);
    EXPECT_EQ(GetIntProperty(tooLong.c_str(), -1), -1);
    SetIntPropertyIfAbsent(tooLong.c_str(), 3);
    EXPECT_EQ(NodeText("Cloud"), "{\"" + longest.substr(6) + "\":1}");
}

TEST_F(PropertyGetters, WithoutATreeGiveDefaultsAndSettersStoreNothing)
{
    UseTree(R"({"Cloud":{"Logs":{},"Rules":[{"A":"x"}],"N":1}})");
    DeletePropertyRoot();
    EXPECT_EQ(GetIntProperty("Cloud.N", -1), -1);
    SetIntProperty("Cloud.N", 5);
    SetIntPropertyIfAbsent("Cloud.M", 5);
    EXPECT_EQ(GetIntProperty("Cloud.N", -1), -1);
    EXPECT_EQ(GetLogsProperty(), nullptr);
    std::vector<std::string> texts;
    CollectMemberStrings("Cloud.Rules", "A", texts);
    EXPECT_TRUE(texts.empty());
    DeletePropertyRoot();
}

class PropertySetters : public PropertyTreeTest {};

TEST_F(PropertySetters, CreateObjectsOnTheWayButNotBelowOtherValues)
{
    UseTree("{}");
    SetIntProperty("Cloud.Renderer.GPU", 2);
    SetIntProperty("Cloud.Renderer.GPU.Index", 3);  // GPU is an Integer, not an object
    SetBoolProperty("Cloud.Session.UseNetworkDirect", true);
    SetFloatProperty("Cloud.Performance.ServerWindowMaxFPS", 59.5f);
    SetStringProperty("Cloud.Mode", std::string("local"));
    SetStringProperty("Cloud.Mode", "cloud");  // replaces
    EXPECT_EQ(NodeText("Cloud"), R"({"Mode":"cloud","Performance":{"ServerWindowMaxFPS":59.500000},)"
                                 R"("Renderer":{"GPU":2},"Session":{"UseNetworkDirect":true}})");
    SetStringProperty("Cloud.Renderer", "flat");  // a whole object replaced by a String
    EXPECT_EQ(NodeText("Cloud.Renderer"), R"("flat")");
}

TEST_F(PropertySetters, IfAbsentLeavesANodeOfAnyType)
{
    UseTree(R"({"Cloud":{"Renderer":{"GPU":"1"}}})");
    SetIntPropertyIfAbsent("Cloud.Renderer.GPU", 0);
    SetIntPropertyIfAbsent("Cloud.Performance.MaxFPS", 30);
    SetIntPropertyIfAbsent("Cloud.Performance.MaxFPS", 45);
    SetFloatPropertyIfAbsent("Cloud.Performance.ServerWindowMaxFPS", 60.0f);
    SetFloatPropertyIfAbsent("Cloud.Performance.ServerWindowMaxFPS", 1.0f);
    SetStringPropertyIfAbsent("Cloud.Ostwin.AppDataPath", "");
    SetStringPropertyIfAbsent("Cloud.Ostwin.AppDataPath", "later");
    EXPECT_EQ(NodeText("Cloud"),
              R"({"Ostwin":{"AppDataPath":""},)"
              R"("Performance":{"MaxFPS":30,"ServerWindowMaxFPS":60.000000},"Renderer":{"GPU":"1"}})");
}

TEST_F(PropertySetters, CollectMemberStringsTakesDottedKeysAndCopiesTheTexts)
{
    UseTree(R"({"Cloud":{"FileHook":{"RawFilteredPaths":[{"FilteredPath":"a","DestinationPath":"b"},
        {"FilteredPath":5},"text",{}]},"NotList":{"FilteredPath":"x"}}})");
    std::vector<std::string> texts = {"kept"};
    CollectMemberStrings("Cloud.FileHook.RawFilteredPaths", "FilteredPath", texts);
    SetStringProperty("Cloud.FileHook.RawFilteredPaths", "replaced");
    EXPECT_EQ(texts, (std::vector<std::string>{"kept", "a", "", "", ""}));
    texts.clear();
    CollectMemberStrings("Cloud.FileHook.NotList", "FilteredPath", texts);
    CollectMemberStrings("Cloud.FileHook.Missing", "FilteredPath", texts);
    EXPECT_TRUE(texts.empty());
}

TEST_F(PropertySetters, LogsPropertyIsACopyThatOutlivesAChange)
{
    UseTree(R"({"Cloud":{"Logs":{"DEBUG":["Pellix.Networking.Socket"]}}})");
    std::unique_ptr<json::Value> logs = GetLogsProperty();
    SetStringProperty("Cloud.Logs", "gone");
    ASSERT_NE(logs, nullptr);
    std::string text;
    EXPECT_EQ(logs->Serialize(text, true, 0), R"({"DEBUG":["Pellix.Networking.Socket"]})");
}

// The launcher replaces nodes on its own thread while game threads read them.
TEST_F(PropertySetters, ReadersRacingAWriterSeeWholeValues)
{
    const std::string first(100, 'a'), second(200, 'b');
    UseTree("{}");
    SetStringProperty("Cloud.Network.ServerIP", first);
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    readers.reserve(3);
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            std::string value;
            do {
                GetStringProperty(value, "Cloud.Network.ServerIP", "");
                if (value != first && value != second) ++torn;
            } while (writing);
        });
    }
    for (int i = 0; i < 20000; ++i) {
        SetStringProperty("Cloud.Network.ServerIP", i % 2 ? first : second);
        if (i % 100 == 0) UseTree(R"({"Cloud":{"Network":{"ServerIP":")" + first + "\"}}}");  // a new tree
        SetStringProperty("Cloud.Network.ServerIP", i % 2 ? second : first);
    }
    writing = false;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(CloudEnvironment, AnEmptyVariableExistsAndAMissingOneDoesNot)
{
    std::string value = "stale";
    ASSERT_TRUE(SetEnvironmentVariableW(L"CloudserverIP", L""));
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(GetCloudEnvironmentVariable("serverIP", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));  // hooks read settings too

    ASSERT_TRUE(SetEnvironmentVariableW(L"CloudserverIP", L"h\u00F6st"));
    EXPECT_TRUE(GetCloudEnvironmentVariable("serverIP", value));
    EXPECT_EQ(value, "h\xC3\xB6st");

    ASSERT_TRUE(SetEnvironmentVariableW(L"CloudserverIP", nullptr));
    EXPECT_FALSE(GetCloudEnvironmentVariable("serverIP", value));

    std::wstring longValue(5000, L'v');
    ASSERT_TRUE(SetEnvironmentVariableW(L"CloudCommandRecording", longValue.c_str()));
    EXPECT_TRUE(GetCloudEnvironmentVariable("CommandRecording", value));
    EXPECT_EQ(value.size(), 5000u);
    SetEnvironmentVariableW(L"CloudCommandRecording", nullptr);
}

}  // namespace
