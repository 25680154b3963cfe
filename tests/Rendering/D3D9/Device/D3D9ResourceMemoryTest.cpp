// The system-memory copies behind Lock, their parking in the page file, and the private-data store.

#include "Rendering/D3D9/Resources/CloudD3DPrivateData.h"
#include "Rendering/D3D9/Resources/SysMemCopy.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstring>

namespace {

using namespace tevra;

TEST(D3D9ResourceMemory, TheFirstUnlockParksTheCopyAndTheSecondLockBringsItBack)
{
    SysMemCopy copy;
    copy.SetSize(4096);
    uint8_t* first = copy.BeginLock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[100], 0);  // a fresh copy is zeroed
    std::memset(first, 0x5A, 4096);
    EXPECT_TRUE(copy.EndLock());
    EXPECT_TRUE(copy.IsParked());
    EXPECT_FALSE(copy.IsResident());

    const uint8_t* upload = copy.MakeResident();
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload[4095], 0x5A);
    copy.DropTemporary();
    EXPECT_FALSE(copy.IsResident());

    uint8_t* second = copy.BeginLock();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 0x5A);
    second[0] = 1;
    EXPECT_TRUE(copy.EndLock());
    EXPECT_TRUE(copy.IsResident());  // a resource locked twice keeps its copy
    EXPECT_EQ(copy.BeginLock()[0], 1);
    EXPECT_TRUE(copy.EndLock());
}

TEST(D3D9ResourceMemory, UnmatchedUnlocksAndNestedLocksTouchNothing)
{
    SysMemCopy copy;
    copy.SetSize(64);
    EXPECT_FALSE(copy.EndLock());  // never locked
    EXPECT_FALSE(copy.IsResident());
    uint8_t* outer = copy.BeginLock();
    uint8_t* inner = copy.BeginLock();
    EXPECT_EQ(outer, inner);
    copy.EndLock();
    EXPECT_TRUE(copy.IsResident());  // not parked while a lock is open
    copy.EndLock();
    EXPECT_FALSE(copy.EndLock());
}

TEST(D3D9ResourceMemory, CopyOnWriteOwnersHearOfTheFirstTwoUnlocks)
{
    struct Heard {
        int first = 0, later = 0;
    } heard;
    SysMemCopy copy;
    copy.SetSize(16);
    copy.SetCallback(
        [](void* context, bool first) {
            auto* counts = static_cast<Heard*>(context);
            ++(first ? counts->first : counts->later);
        },
        &heard);
    for (int i = 0; i < 3; ++i) {
        copy.BeginLock();
        bool upload = copy.EndLock();
        EXPECT_EQ(upload, i == 2);
    }
    EXPECT_EQ(heard.first, 1);
    EXPECT_EQ(heard.later, 1);
}

const GUID KeyA = {0x11111111, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID KeyB = {0x22222222, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(D3D9PrivateData, EntriesAreSetReadAndFreed)
{
    CloudD3DPrivateData store;
    uint32_t one = 1, two = 2;
    EXPECT_EQ(store.Set(KeyA, &one, sizeof(one), 0), D3D_OK);
    EXPECT_EQ(store.Set(KeyA, &two, sizeof(two), 0), D3D_OK);
    EXPECT_EQ(store.Count(), 1u);
    DWORD size = 0;
    EXPECT_EQ(store.Get(KeyA, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, sizeof(uint32_t));
    uint8_t small[2];
    size = sizeof(small);
    EXPECT_EQ(store.Get(KeyA, small, &size), D3DERR_MOREDATA);
    EXPECT_EQ(size, sizeof(uint32_t));
    uint32_t read = 0;
    size = sizeof(read);
    EXPECT_EQ(store.Get(KeyA, &read, &size), D3D_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(store.Get(KeyA, &read, nullptr), D3DERR_INVALIDCALL);

    EXPECT_EQ(store.Set(KeyB, &one, sizeof(one), 0), D3D_OK);
    EXPECT_EQ(store.Free(KeyA), D3D_OK);  // not the last entry: the last moves into its place
    size = sizeof(read);
    EXPECT_EQ(store.Get(KeyB, &read, &size), D3D_OK);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(store.Free(KeyA), D3DERR_NOTFOUND);
    EXPECT_EQ(store.Get(KeyA, &read, &size), D3DERR_NOTFOUND);
}

// A COM object that counts its references.
struct Counted : IUnknown {
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST(D3D9PrivateData, InterfacesAreHeldWithAReference)
{
    Counted object;
    IUnknown* pointer = &object;
    {
        CloudD3DPrivateData store;
        const void* data = pointer;  // the interface pointer itself is the data
        EXPECT_EQ(store.Set(KeyA, data, 4, D3DSPD_IUNKNOWN), D3DERR_INVALIDCALL);
        ASSERT_EQ(store.Set(KeyA, data, sizeof(IUnknown*), D3DSPD_IUNKNOWN), D3D_OK);
        EXPECT_EQ(object.references, 2u);
        ASSERT_EQ(store.Set(KeyA, data, sizeof(IUnknown*), D3DSPD_IUNKNOWN), D3D_OK);  // the same again
        EXPECT_EQ(object.references, 2u);
        IUnknown* read = nullptr;
        DWORD size = sizeof(IUnknown*);
        ASSERT_EQ(store.Get(KeyA, static_cast<void*>(&read), &size), D3D_OK);
        EXPECT_EQ(read, pointer);
        EXPECT_EQ(object.references, 3u);
        read->Release();
        uint32_t four[4] = {};
        for (uint32_t i = 1; i < 4; ++i) {
            GUID key = KeyB;
            key.Data2 = static_cast<uint16_t>(i);
            EXPECT_EQ(store.Set(key, four, sizeof(four), 0), D3D_OK);
        }
        EXPECT_EQ(store.Count(), 4u);
    }
    EXPECT_EQ(object.references, 1u);
}

}  // namespace
