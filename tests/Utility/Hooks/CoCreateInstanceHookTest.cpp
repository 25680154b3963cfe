#include "Utility/Hooks/CoCreateInstanceHook.h"

#include <gtest/gtest.h>
#include <mmdeviceapi.h>
#include <objidl.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using tevra::HookCoCreateInstance;

// An interface id that nothing in the system implements.
constexpr IID IID_Unserved = {0x5a1c0de5, 0x0b1e, 0x4c3d, {0x9a, 0x11, 0x7e, 0x57, 0x00, 0x00, 0x00, 0x01}};

struct Call {
    CLSID classId;
    IUnknown* outer;
    DWORD context;
    IID interfaceId;
    void** object;
};

std::atomic<int> firstCalls{0};
std::atomic<int> secondCalls{0};
Call lastCall{};

HRESULT STDAPICALLTYPE FirstFactory(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId,
                                    LPVOID* object)
{
    ++firstCalls;
    lastCall = {classId, outer, context, interfaceId, object};
    *object = nullptr;
    return E_ACCESSDENIED;  // a failure the caller must see unchanged
}

HRESULT STDAPICALLTYPE SecondFactory(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object)
{
    ++secondCalls;
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Serves the global interface table through the real function, as the program's own factories do.
std::atomic<int> forwardingCalls{0};

HRESULT STDAPICALLTYPE ForwardingFactory(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId,
                                         LPVOID* object)
{
    ++forwardingCalls;
    return tevra::CoCreateInstanceReal(classId, outer, context, interfaceId, object);
}

class CoCreateInstanceHook : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

HRESULT CreateGlobalInterfaceTable(IUnknown** object)
{
    return CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                            reinterpret_cast<void**>(object));
}

TEST_F(CoCreateInstanceHook, DispatchesOnTheRequestedInterfaceIdOnly)
{
    HookCoCreateInstance(__uuidof(IMMDeviceEnumerator), FirstFactory);
    ASSERT_NE(tevra::CoCreateInstanceReal, nullptr);

    // Any class id asking for the registered interface id reaches the factory with all five arguments.
    void* object = reinterpret_cast<void*>(1);
    int before = firstCalls;
    EXPECT_EQ(
        CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), &object),
        E_ACCESSDENIED);
    EXPECT_EQ(firstCalls, before + 1);
    EXPECT_TRUE(IsEqualGUID(lastCall.classId, CLSID_StdGlobalInterfaceTable));
    EXPECT_EQ(lastCall.context, static_cast<DWORD>(CLSCTX_ALL));
    EXPECT_TRUE(IsEqualGUID(lastCall.interfaceId, __uuidof(IMMDeviceEnumerator)));
    EXPECT_EQ(lastCall.object, &object);

    // Another interface id goes to the system function, whatever the class id.
    IUnknown* table = nullptr;
    EXPECT_EQ(CreateGlobalInterfaceTable(&table), S_OK);
    ASSERT_NE(table, nullptr);
    table->Release();
    EXPECT_EQ(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_Unserved, &object),
              E_NOINTERFACE);
    EXPECT_EQ(firstCalls, before + 1);
    HookCoCreateInstance(__uuidof(IMMDeviceEnumerator), nullptr);
}

TEST_F(CoCreateInstanceHook, KeepsTheLastRegistrationAndForgetsARemovedOne)
{
    HookCoCreateInstance(IID_Unserved, FirstFactory);
    HookCoCreateInstance(IID_Unserved, SecondFactory);
    void* object = nullptr;
    int first = firstCalls, second = secondCalls;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_Unserved, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(firstCalls, first);
    EXPECT_EQ(secondCalls, second + 1);

    HookCoCreateInstance(IID_Unserved, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_Unserved, &object),
              E_NOINTERFACE);
    EXPECT_EQ(secondCalls, second + 1);
}

TEST_F(CoCreateInstanceHook, FactoriesReachTheSystemFunctionAndMayRegisterWhileCalled)
{
    HookCoCreateInstance(IID_IGlobalInterfaceTable, ForwardingFactory);
    IUnknown* table = nullptr;
    int before = forwardingCalls;
    EXPECT_EQ(CreateGlobalInterfaceTable(&table), S_OK);
    ASSERT_NE(table, nullptr);
    table->Release();
    EXPECT_EQ(forwardingCalls, before + 1);

    // Other threads create objects while registrations come and go; a factory is never called under the table's
    // lock, so one that registers does not deadlock.
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    constexpr int creatorCount = 3;
    std::vector<std::thread> creators;
    creators.reserve(creatorCount);
    for (int i = 0; i < creatorCount; ++i) {
        creators.emplace_back([&] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            while (!stop) {
                IUnknown* created = nullptr;
                if (CreateGlobalInterfaceTable(&created) != S_OK || !created) ++failures;
                if (created) created->Release();
            }
            CoUninitialize();
        });
    }
    for (int i = 0; i < 2000; ++i) {
        HookCoCreateInstance(IID_Unserved, i % 2 ? FirstFactory : nullptr);
        HookCoCreateInstance(IID_IGlobalInterfaceTable, i % 2 ? ForwardingFactory : nullptr);
    }
    HookCoCreateInstance(IID_IGlobalInterfaceTable, ForwardingFactory);
    stop = true;
    for (std::thread& creator : creators) creator.join();
    EXPECT_EQ(failures, 0);
    HookCoCreateInstance(IID_Unserved, nullptr);
    HookCoCreateInstance(IID_IGlobalInterfaceTable, nullptr);
}

}  // namespace
