// The built library in a real game process: the game's DirectInput8Create and CoCreateInstance with and without the
// emulation, and the player's records, sent over the game port, reaching the game's DirectInput devices.

#include "Peers/ScriptedPlayer.h"
#include "Support/ChildProcess.h"
#include "Support/LiveChild.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

namespace {

using peers::Bytes;
using tests::ChildOptions;
using tests::ChildResult;

const std::string On = R"({"Cloud":{"Input":{"DirectInput8":true}}})";
const std::string Emulated = "refs 1 joystick 0x00000000 devices |Keyboard|Mouse|XBOX 360 For Windows (Controller)\n";

std::wstring Quorvel()
{
    return (tests::BinDir() / L"Quorvel.dll").wstring();
}

ChildResult RunHost(const std::string& properties, std::vector<std::wstring> steps)
{
    ChildOptions options;
    options.workingDirectory = tests::ScratchDir();
    options.properties = properties;
    options.arguments = {L"load", Quorvel()};
    options.arguments.insert(options.arguments.end(), steps.begin(), steps.end());
    return tests::RunChild(options);
}

bool Has(const ChildResult& result, const std::string& text)
{
    return result.debugOutput.find(text) != std::string::npos;
}

// What DirectInput8Create answered for name.
std::string Answer(const ChildResult& result, const std::string& name)
{
    std::smatch match;
    std::regex pattern("DirectInput8Create\\(" + name + "\\) = (0x[0-9a-f]{8})\n");
    return std::regex_search(result.debugOutput, match, pattern) ? match[1].str() : "none";
}

TEST(QuorvelDirectInput, WithoutTheSettingTheGameGetsTheSystemsDirectInput)
{
    ChildResult result = RunHost("{}", {L"hooked", L"dinput8!DirectInput8Create", L"dinput8create", L"8A",
                                        L"dinput8create", L"device8A", L"cocreatedinput", L"8A"});
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    EXPECT_TRUE(Has(result, "dinput8!DirectInput8Create unhooked")) << result.debugOutput;
    EXPECT_EQ(Answer(result, "8A"), "0x00000000");
    EXPECT_FALSE(Has(result, "XBOX 360")) << result.debugOutput;
    EXPECT_TRUE(Has(result, "CoCreateInstance(8A) = 0x00000000\nInitialize = 0x00000000\n")) << result.debugOutput;
}

TEST(QuorvelDirectInput, WithTheSettingBothEntryPointsHandOutTheEmulation)
{
    ChildResult system = RunHost("{}", {L"dinput8create", L"device8A"});
    ChildResult result = RunHost(On, {L"hooked",         L"dinput8!DirectInput8Create",
                                      L"dinput8create",  L"8A",
                                      L"dinput8create",  L"8W",
                                      L"dinput8create",  L"7A",
                                      L"dinput8create",  L"7W",
                                      L"dinput8create",  L"2W",
                                      L"dinput8create",  L"1A",
                                      L"cocreatedinput", L"8A",
                                      L"cocreatedinput", L"8W",
                                      L"dinput8create",  L"device8A"});
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_TRUE(Has(result, "dinput8!DirectInput8Create hooked")) << result.debugOutput;
    for (const char* name : {"8A", "8W", "7A", "7W", "2W", "1A"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Has(result, "DirectInput8Create(" + std::string(name) + ") = 0x00000000\n" + Emulated))
            << result.debugOutput;
    }
    for (const char* name : {"8A", "8W"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Has(result, "CoCreateInstance(" + std::string(name) + ") = 0x00000000\nInitialize = 0x00000000\n" +
                                    Emulated))
            << result.debugOutput;
    }
    // An interface that is no DirectInput object is reported once and answered by the system.
    EXPECT_EQ(result.reports, 1);
    EXPECT_EQ(Answer(result, "device8A"), Answer(system, "device8A"));
    EXPECT_NE(Answer(system, "device8A"), "none");
}

// The system's answer to joyGetPosEx for joystick 0.
std::string JoystickAnswer(const ChildResult& result)
{
    std::smatch match;
    return std::regex_search(result.debugOutput, match, std::regex("joyGetPosEx = (\\d+)")) ? match[1].str() : "none";
}

// Under Wine the system's joystick functions open DirectInput themselves. With the setting on they keep the
// system's DirectInput, while the game's own call still gets the emulation.
TEST(QuorvelDirectInput, TheSystemsOwnCallersKeepTheSystemsDirectInput)
{
    ChildResult system = RunHost("{}", {L"joy", L"0"});
    ChildResult result = RunHost(On, {L"joy", L"0", L"dinput8create", L"8A", L"joy", L"0"});
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    EXPECT_NE(JoystickAnswer(system), "none") << system.debugOutput;
    EXPECT_EQ(JoystickAnswer(result), JoystickAnswer(system)) << result.debugOutput;
    EXPECT_TRUE(Has(result, "DirectInput8Create(8A) = 0x00000000\n" + Emulated)) << result.debugOutput;
}

// A gamepad record: pad index, then XINPUT_GAMEPAD's buttons, triggers and thumbs.
Bytes PadRecord(uint16_t buttons, int16_t thumbLX, int16_t thumbLY)
{
    Bytes record = peers::InputRecord(7, 0, 0.0f, 0.0f);
    std::memcpy(&record[8], &buttons, sizeof(buttons));
    std::memcpy(&record[12], &thumbLX, sizeof(thumbLX));
    std::memcpy(&record[14], &thumbLY, sizeof(thumbLY));
    return record;
}

Bytes Key(bool down, uint32_t virtualKey)
{
    return peers::InputRecord(down ? 4 : 5, virtualKey, 0.0f, 0.0f);
}

TEST(QuorvelDirectInput, ThePlayersRecordsReachTheGamesDevices)
{
    ChildOptions options;
    options.workingDirectory = tests::ScratchDir();
    options.properties = On;
    options.arguments = {L"load",   Quorvel(),        L"xinput", L"CloudXInputGetState:0", L"dinput", L"open",
                         L"dinput", L"cocreate-open", L"print",  L"dinput ready",          L"dinput", L"wait:28",
                         L"dinput", L"read",          L"print",  L"read 1 done\n",         L"dinput", L"wait:15",
                         L"dinput", L"read",          L"print",  L"read 2 done\n",         L"dinput", L"wait:57",
                         L"dinput", L"read"};
    tests::LiveChild child(options);
    auto listening = child.WaitForOutput(std::regex(R"(Game port listening on port (\d+))"));
    ASSERT_TRUE(listening);
    uint16_t port = listening ? uint16_t(std::stoi((*listening)[1])) : 0;
    ASSERT_TRUE(child.WaitForOutput(std::regex("dinput ready")));
    peers::ScriptedPlayer player;
    ASSERT_TRUE(player.Connect(port));

    // Up, right and A with the left stick up and right; ten key records, Enter last.
    constexpr uint16_t UpRightA = 0x0001 | 0x0008 | 0x1000;
    std::vector<Bytes> first = {PadRecord(UpRightA, 32767, 32767)};
    for (unsigned char key : std::string("ABCD")) {
        first.push_back(Key(true, key));
        first.push_back(Key(false, key));
    }
    first.push_back(Key(true, 'A'));
    first.push_back(Key(true, 0x0D));
    for (const Bytes& record : first) ASSERT_TRUE(player.SendRecord(peers::InputEvent, record));
    ASSERT_TRUE(child.WaitForOutput(std::regex("read 1 done")));
    // At the edge of the dead zone, and just past it.
    ASSERT_TRUE(player.SendRecord(peers::InputEvent, PadRecord(0, 3276, 0)));
    ASSERT_TRUE(player.SendRecord(peers::InputEvent, Key(true, 0x09)));
    ASSERT_TRUE(child.WaitForOutput(std::regex("read 2 done")));
    ASSERT_TRUE(player.SendRecord(peers::InputEvent, PadRecord(0, 3277, 0)));
    ASSERT_TRUE(player.SendRecord(peers::InputEvent, Key(true, 0x20)));

    const ChildResult& result = child.Wait();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    // Both objects, one from each entry point, see every record; the eight newest key items stay buffered.
    for (const char* n : {"0", "1"}) {
        SCOPED_TRACE(n);
        // The lines that a read prints for this object.
        auto lines = [&](std::initializer_list<const char*> texts) {
            std::string all;
            for (const char* text : texts) {
                all += "dinput ";
                all += n;
                all += text;
            }
            return all;
        };
        EXPECT_TRUE(Has(result, lines({" keys 0x00000000 28 30\n",
                                       " items 0x00000000 48:80 48:00 46:80 46:00 32:80 32:00 30:80 28:80\n",
                                       " gamepad 0x00000000 65535 0 4500 80\n"})))
            << result.debugOutput;
        EXPECT_TRUE(Has(result, lines({" keys 0x00000000 15 28 30\n", " items 0x00000000 15:80\n",
                                       " gamepad 0x00000000 32767 32767 4294967295 00\n"})));
        EXPECT_TRUE(Has(result, lines({" keys 0x00000000 15 28 30 57\n", " items 0x00000000 57:80\n",
                                       " gamepad 0x00000000 36044 32767 4294967295 00\n"})));
    }
}

}  // namespace
