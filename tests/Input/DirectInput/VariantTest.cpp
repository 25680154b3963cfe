// The four DirectInput variants are one body: the same records reach each one's devices, which hand out the records
// of their character form.

#include "DirectInputTestSupport.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace {

using tests::ComPtr;
using tests::KeyRecord;

template <int VersionNumber, typename ObjectInterface, typename DeviceInterface, const IID& ObjectId,
          const IID& DeviceId>
struct Variant {
    static constexpr int Version = VersionNumber;
    using Object = ObjectInterface;
    using Device = DeviceInterface;
    static constexpr bool Wide =
        std::is_same_v<Device, IDirectInputDevice8W> || std::is_same_v<Device, IDirectInputDevice7W>;
    using Instance = std::conditional_t<Wide, DIDEVICEINSTANCEW, DIDEVICEINSTANCEA>;
    using ObjectInstance = std::conditional_t<Wide, DIDEVICEOBJECTINSTANCEW, DIDEVICEOBJECTINSTANCEA>;
    static const IID& Id() { return ObjectId; }

    static ComPtr<Device> Open(Object* object, REFGUID instance)
    {
        ComPtr<Device> device;
        if constexpr (Version == 7) {
            EXPECT_EQ(
                object->CreateDeviceEx(instance, DeviceId, reinterpret_cast<void**>(device.GetAddressOf()), nullptr),
                DI_OK);
        } else {
            EXPECT_EQ(object->CreateDevice(instance, device.GetAddressOf(), nullptr), DI_OK);
        }
        return device;
    }
};

using Variants =
    testing::Types<Variant<8, IDirectInput8A, IDirectInputDevice8A, IID_IDirectInput8A, IID_IDirectInputDevice8A>,
                   Variant<8, IDirectInput8W, IDirectInputDevice8W, IID_IDirectInput8W, IID_IDirectInputDevice8W>,
                   Variant<7, IDirectInput7A, IDirectInputDevice7A, IID_IDirectInput7A, IID_IDirectInputDevice7A>,
                   Variant<7, IDirectInput7W, IDirectInputDevice7W, IID_IDirectInput7W, IID_IDirectInputDevice7W>>;

template <typename V>
class DirectInputVariant : public tests::DirectInputTest {};
TYPED_TEST_SUITE(DirectInputVariant, Variants);

template <typename Char>
std::string Narrow(const Char* text)
{
    std::string narrow;
    for (; *text; ++text) narrow.push_back(static_cast<char>(*text));
    return narrow;
}

template <typename ObjectInstance>
BOOL CALLBACK FirstObject(const ObjectInstance* object, LPVOID context)
{
    *static_cast<ObjectInstance*>(context) = *object;
    return DIENUM_STOP;
}

TYPED_TEST(DirectInputVariant, KeysAndGamepadsReachTheDevicesOfEveryVariant)
{
    using V = TypeParam;
    ComPtr<typename V::Object> object = this->template Create<typename V::Object>(V::Id());
    ASSERT_TRUE(object);
    ComPtr<typename V::Device> keyboard = V::Open(object.Get(), GUID_SysKeyboard);
    ComPtr<typename V::Device> gamepad = V::Open(object.Get(), GUID_Joystick);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(gamepad->SetDataFormat(&c_dfDIJoystick), DI_OK);

    this->Dispatch({KeyRecord(true, VK_RETURN), tests::GamepadRecord(2, {XINPUT_GAMEPAD_X, 0, 0, 0, 32767, 0, 0})});
    BYTE keys[256] = {};
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_RETURN], 0x80);
    DIDEVICEOBJECTDATA item = {};
    DWORD count = 1;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(item), &item, &count, 0), DI_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(item.dwOfs, DWORD{DIK_RETURN});
    EXPECT_EQ(item.dwSequence, 1u);
    DIJOYSTATE state = {};
    ASSERT_EQ(gamepad->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    this->Dispatch({KeyRecord(false, VK_RETURN)});
}

TYPED_TEST(DirectInputVariant, DevicesDescribeThemselvesInTheirCharacterForm)
{
    using V = TypeParam;
    using Instance = typename V::Instance;
    ComPtr<typename V::Object> object = this->template Create<typename V::Object>(V::Id());
    ComPtr<typename V::Device> gamepad = V::Open(object.Get(), GUID_Joystick);

    typename V::ObjectInstance first;
    ASSERT_EQ(gamepad->EnumObjects(FirstObject<typename V::ObjectInstance>, &first, DIDFT_ALL), DI_OK);
    EXPECT_EQ(first.dwSize, sizeof(first));
    EXPECT_EQ(Narrow(first.tszName), "X Axis");
    EXPECT_EQ(first.guidType, GUID_XAxis);
    EXPECT_EQ(first.wUsage, 0x30);

    // The DirectInput 3 size of the record gets the identity and the names, not what came later.
    Instance instance;
    std::memset(&instance, 0xCC, sizeof(instance));
    instance.dwSize = offsetof(Instance, guidFFDriver);
    ASSERT_EQ(gamepad->GetDeviceInfo(&instance), DI_OK);
    EXPECT_EQ(instance.dwSize, offsetof(Instance, guidFFDriver));
    EXPECT_EQ(instance.guidInstance, GUID_Joystick);
    EXPECT_EQ(instance.dwDevType, 0x10215u);
    EXPECT_EQ(Narrow(instance.tszProductName), "XBOX 360 For Windows (Controller)");
    EXPECT_EQ(instance.wUsage, 0xCCCC);
    instance.dwSize = sizeof(instance);
    ASSERT_EQ(gamepad->GetDeviceInfo(&instance), DI_OK);
    EXPECT_EQ(instance.guidFFDriver, GUID_NULL);
    EXPECT_EQ(instance.wUsage, 0);
    instance.dwSize = offsetof(Instance, guidFFDriver) - 1;
    EXPECT_EQ(gamepad->GetDeviceInfo(&instance), E_INVALIDARG);
    EXPECT_EQ(gamepad->GetDeviceInfo(nullptr), E_INVALIDARG);
}

}  // namespace
