#pragma once
// Every emulated DirectInput device, of every kind and variant: its identity and capabilities, the data format the
// game set, and the buffer of items the game reads with GetDeviceData. The kinds decide which input records they
// take and what they make of them. A device has a lock of its own, as it can outlive its object: the broadcast
// offers records under it on the socket thread while game threads read the device.

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/BufferedDataRing.h"
#include "Input/DirectInput/ComBase.h"
#include "Input/DirectInput/DeviceDescription.h"
#include "Input/DirectInput/DeviceProperties.h"
#include "Input/DirectInput/DirectInputDevice.h"
#include "Input/DirectInput/DirectInputInterfaces.h"
#include "Input/DirectInput/StoredDataFormat.h"
#include "Input/InputEvent.h"
#include "Input/SlimLock.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace tevra {

template <typename Derived, int W, typename D>
class CloudDirectInputDeviceBase : public com::BaseImpl<Derived, DirectInputDevice<W, D>> {
public:
    using Instance = DeviceInstanceRecord<W>;

    const Instance& InstanceRecord() const override { return instance; }

    void OfferEventToDevice(const InputEvent& event, uint32_t sequence) override
    {
        ExclusiveSlimLock held(lock);
        if (!AcceptEvent(event) || buffer.Capacity() == 0) return;
        DIDEVICEOBJECTDATA item = {};
        item.dwSequence = sequence;
        if (MakeBufferedItem(event, item)) buffer.Push(item);
    }

    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS answer) override
    {
        if (!answer || answer->dwSize < offsetof(DIDEVCAPS, dwFFSamplePeriod)) return E_INVALIDARG;
        answer->dwFlags = caps.dwFlags;
        answer->dwDevType = caps.dwDevType;
        answer->dwAxes = caps.dwAxes;
        answer->dwButtons = caps.dwButtons;
        answer->dwPOVs = caps.dwPOVs;
        if (answer->dwSize >= sizeof(DIDEVCAPS)) {
            answer->dwFFSamplePeriod = caps.dwFFSamplePeriod;
            answer->dwFFMinTimeResolution = caps.dwFFMinTimeResolution;
            answer->dwFirmwareRevision = caps.dwFirmwareRevision;
            answer->dwHardwareRevision = caps.dwHardwareRevision;
            answer->dwFFDriverVersion = caps.dwFFDriverVersion;
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE EnumObjects(EnumDeviceObjectsCallback<W> callback, LPVOID context, DWORD flags) override
    {
        if (!callback) return E_INVALIDARG;
        DWORD mask = flags == DIDFT_ALL ? ~DWORD{0} : flags;
        for (const DIDEVICEOBJECTINSTANCEA& object : GetObjectTable()) {
            if ((object.dwType & mask) == 0) continue;
            DeviceObjectInstanceRecord<W> record = ObjectRecord(object);
            if (callback(&record, context) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override
    {
        ExclusiveSlimLock held(lock);
        return GetDeviceProperty(property, header, buffer);
    }

    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        ExclusiveSlimLock held(lock);
        return SetDeviceProperty(property, header, buffer);
    }

    // A device has no acquired state: records are taken whether or not the game holds it.
    HRESULT STDMETHODCALLTYPE Acquire() override { return DI_OK; }
    HRESULT STDMETHODCALLTYPE Unacquire() override { return DI_OK; }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }

    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD itemSize, LPDIDEVICEOBJECTDATA items, LPDWORD inOut,
                                            DWORD flags) override
    {
        ExclusiveSlimLock held(lock);
        return buffer.Read(itemSize, items, inOut, flags == DIGDD_PEEK);
    }

    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override
    {
        StoredDataFormat copy;
        HRESULT result = StoredDataFormat::Copy(format, copy);
        if (FAILED(result)) return result;
        OnDataFormatSet(copy);
        ExclusiveSlimLock held(lock);
        dataFormat.Swap(copy);
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceInfo(Instance* answer) override
    {
        if (!answer || answer->dwSize < offsetof(Instance, guidFFDriver)) return E_INVALIDARG;
        answer->guidInstance = instance.guidInstance;
        answer->guidProduct = instance.guidProduct;
        answer->dwDevType = instance.dwDevType;
        std::copy(std::begin(instance.tszInstanceName), std::end(instance.tszInstanceName), answer->tszInstanceName);
        std::copy(std::begin(instance.tszProductName), std::end(instance.tszProductName), answer->tszProductName);
        if (answer->dwSize >= sizeof(Instance)) {
            answer->guidFFDriver = instance.guidFFDriver;
            answer->wUsagePage = instance.wUsagePage;
            answer->wUsage = instance.wUsage;
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE Poll() override { return DI_NOEFFECT; }

    // Notification, effects and force feedback are not emulated.
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(DeviceObjectInstanceRecord<W>*, DWORD, DWORD) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE EnumEffects(EnumEffectsCallback<W>, LPVOID, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(EffectInfoRecord<W>*, REFGUID) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(DirectInputText<W>, LPDIENUMEFFECTSINFILECALLBACK, LPVOID,
                                                DWORD) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(DirectInputText<W>, DWORD, LPDIFILEEFFECT, DWORD) override
    {
        return Unsupported();
    }

protected:
    // For the device kinds, which pass their leaf class on as Derived.
    explicit CloudDirectInputDeviceBase(  // NOLINT(bugprone-crtp-constructor-accessibility)
        const DeviceDescription& description)
        : caps(description.caps)
    {
        instance.dwSize = sizeof(instance);
        instance.guidInstance = description.guidInstance;
        instance.guidProduct = description.guidProduct;
        instance.dwDevType = description.caps.dwDevType;
        CopyName(description.instanceName, instance.tszInstanceName);
        CopyName(description.productName, instance.tszProductName);
        instance.guidFFDriver = description.guidFFDriver;
        instance.wUsagePage = description.usagePage;
        instance.wUsage = description.usage;
        caps.dwSize = sizeof(caps);
        buffer.Reserve(description.initialBufferSize);
    }

    // Whether the device takes the record; a kind may change its state here.
    virtual bool AcceptEvent(const InputEvent&) { return false; }
    // Fills dwOfs and dwData of the item of a taken record; false for none.
    virtual bool MakeBufferedItem(const InputEvent&, DIDEVICEOBJECTDATA&) { return false; }
    // May rewrite the entries of a new data format before it is stored.
    virtual void OnDataFormatSet(StoredDataFormat&) {}
    virtual DeviceObjectTable GetObjectTable() const { return {}; }

    // Guards the data format, the buffer and a kind's state between the socket thread and game threads.
    mutable SRWLOCK lock = SRWLOCK_INIT;
    StoredDataFormat dataFormat;
    BufferedDataRing buffer;

private:
    static HRESULT Unsupported()
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_NOTIMPL;
    }

    template <size_t N>
    static void CopyName(const char* name, ByWidth<W, CHAR, WCHAR> (&to)[N])
    {
        size_t length = 0;
        for (; name[length] && length + 1 < N; ++length) to[length] = static_cast<unsigned char>(name[length]);
        to[length] = 0;
    }

    static DeviceObjectInstanceRecord<W> ObjectRecord(const DIDEVICEOBJECTINSTANCEA& object)
    {
        if constexpr (W == 0) {
            return object;
        } else {
            DIDEVICEOBJECTINSTANCEW record = {};
            record.dwSize = sizeof(record);
            record.guidType = object.guidType;
            record.dwOfs = object.dwOfs;
            record.dwType = object.dwType;
            record.dwFlags = object.dwFlags;
            CopyName(object.tszName, record.tszName);
            record.dwFFMaxForce = object.dwFFMaxForce;
            record.dwFFForceResolution = object.dwFFForceResolution;
            record.wCollectionNumber = object.wCollectionNumber;
            record.wDesignatorIndex = object.wDesignatorIndex;
            record.wUsagePage = object.wUsagePage;
            record.wUsage = object.wUsage;
            record.dwDimension = object.dwDimension;
            record.wExponent = object.wExponent;
            record.wReportId = object.wReportId;
            return record;
        }
    }

    Instance instance = {};
    DIDEVCAPS caps;
};

}  // namespace tevra
