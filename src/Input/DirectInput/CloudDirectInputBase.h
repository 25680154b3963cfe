#pragma once
// The emulated DirectInput object, one template for all four variants (7 and 8, ANSI and wide): it owns a keyboard,
// a mouse and a gamepad, made with it, and the joystick-configuration interface. No system DirectInput is behind
// it. Every live object is in its variant's list, through which the player's input reaches its devices.

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/CloudDirectInputJoyConfig.h"
#include "Input/DirectInput/ComBase.h"
#include "Input/DirectInput/DirectInputDevice.h"
#include "Input/DirectInput/DirectInputInterfaces.h"
#include "Input/DirectInput/DirectInputObjectList.h"
#include "Input/InputEvent.h"
#include "Input/SlimLock.h"

#include <array>
#include <cstdint>
#include <new>
#include <type_traits>

namespace tevra {

template <typename Derived, int W, typename I, typename J, typename D>
class CloudDirectInputBase : public com::BaseImpl<Derived, I>,
                             public DirectInputObjectList<CloudDirectInputBase<Derived, W, I, J, D>>::Entry {
public:
    using Interface = I;
    using Device = DirectInputDevice<W, D>;
    using ObjectList = DirectInputObjectList<CloudDirectInputBase>;
    static constexpr size_t DeviceCount = 3;

    // The variant's live objects.
    static inline constinit ObjectList Objects;

    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD deviceType, EnumDevicesCallback<W> callback, LPVOID context,
                                          DWORD flags) override
    {
        if (!callback) return E_INVALIDARG;
        // The callback runs outside the lock, on references of its own: it may create and release objects and
        // devices, which takes the list's lock first.
        std::array<Microsoft::WRL::ComPtr<Device>, DeviceCount> listed;
        {
            SharedSlimLock held(lock);
            listed = devices;
        }
        for (const Microsoft::WRL::ComPtr<Device>& device : listed) {
            if (!device) continue;
            const DeviceInstanceRecord<W>& instance = device->InstanceRecord();
            if (deviceType != 0 && (instance.dwDevType & deviceType) != deviceType) continue;
            if (flags == DIEDFL_FORCEFEEDBACK && instance.guidFFDriver == GUID_NULL) continue;
            if (callback(&instance, context) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID instance) override
    {
        return FindDeviceByInstanceGuid(instance) ? DI_OK : DI_NOTATTACHED;
    }

    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_NOTIMPL;
    }

    // Nothing needs it: an object made through CoCreateInstance works at once.
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD version) override
    {
        if (version <= DirectInputVersion) return DI_OK;
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return DIERR_OLDDIRECTINPUTVERSION;
    }

    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, DirectInputText<W>, LPGUID) override
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return DIERR_DEVICENOTREG;
    }

    // One step of the broadcast, called under the list's lock: every record advances the object's sequence number,
    // whether or not a device takes it.
    void OfferEvent(const InputEvent& event)
    {
        uint32_t sequence = ++eventSequence;
        SharedSlimLock held(lock);
        for (const Microsoft::WRL::ComPtr<Device>& device : devices) {
            if (device) device->OfferEventToDevice(event, sequence);
        }
    }

protected:
    static constexpr DWORD DirectInputVersion = 0x0800;

    // For the two versions, which pass their leaf class on as Derived.
    CloudDirectInputBase()  // NOLINT(bugprone-crtp-constructor-accessibility)
        : joyConfig(static_cast<I*>(this))
    {
        Objects.Append(*this);
    }

    // Leaves the list first, so that a broadcast in progress is over before the devices go. A device that the
    // game still holds keeps its state and gets no more records.
    ~CloudDirectInputBase() override
    {
        Objects.Remove(*this);
        ReleaseDevices();
    }

    // Builds the three devices of the variant; throws std::bad_alloc when one cannot be made.
    template <typename Keyboard, typename Mouse, typename Gamepad>
    void BuildDevices()
    {
        AddDevice(Keyboard::Create());
        AddDevice(Mouse::Create());
        AddDevice(Gamepad::Create());
    }

    // CreateDevice for any of the interfaces that D extends: every call for one GUID hands out the same device.
    template <typename Out>
    HRESULT CreateDeviceFor(REFGUID instance, Out** device, IUnknown* outer)
    {
        if (!device) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return E_INVALIDARG;
        }
        *device = nullptr;
        if (outer) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return CLASS_E_NOAGGREGATION;
        }
        Microsoft::WRL::ComPtr<Device> found = FindDeviceByInstanceGuid(instance);
        if (!found) return DIERR_DEVICENOTREG;
        *device = static_cast<D*>(found.Detach());
        return DI_OK;
    }

    IUnknown* QueryExtraInterface(REFIID riid) override
    {
        if (riid != __uuidof(J)) return nullptr;
        joyConfig.AddRef();
        return &joyConfig;
    }

    void AddDevice(Microsoft::WRL::ComPtr<Device> device)
    {
        if (!device) throw std::bad_alloc();
        ExclusiveSlimLock held(lock);
        for (Microsoft::WRL::ComPtr<Device>& slot : devices) {
            if (!slot) {
                slot = std::move(device);
                return;
            }
        }
    }

    void ReleaseDevices()
    {
        std::array<Microsoft::WRL::ComPtr<Device>, DeviceCount> released;
        {
            ExclusiveSlimLock held(lock);
            released.swap(devices);
        }
    }

    // The device, with a reference added, or null.
    Microsoft::WRL::ComPtr<Device> FindDeviceByInstanceGuid(REFGUID instance)
    {
        SharedSlimLock held(lock);
        for (const Microsoft::WRL::ComPtr<Device>& device : devices) {
            if (device && device->InstanceRecord().guidInstance == instance) return device;
        }
        return nullptr;
    }

private:
    using JoyConfig = std::conditional_t<std::is_same_v<J, IDirectInputJoyConfig>, CloudDirectInputJoyConfig7,
                                         CloudDirectInputJoyConfig8>;

    JoyConfig joyConfig;
    // Keyboard, mouse, gamepad; fixed from construction to destruction.
    std::array<Microsoft::WRL::ComPtr<Device>, DeviceCount> devices;
    SRWLOCK lock = SRWLOCK_INIT;
    uint32_t eventSequence = 0;  // changed only under the list's lock
};

}  // namespace tevra
