#pragma once
// The joystick-configuration interface of the DirectInput objects. It lives inside its object, whose references and
// queries it shares, and describes one joystick, number 0; everything that would change the configuration is
// refused.

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/ComBase.h"
#include "Input/DirectInput/DirectInputInterfaces.h"

namespace tevra {

// GetConfig: E_INVALIDARG without a record of at least the DirectInput 5 size, DIERR_NOMOREITEMS for a joystick
// other than 0. The record is cleared (within its size) before it is filled.
HRESULT DescribeJoystickConfig(UINT joystick, DIJOYCONFIG* config);

template <typename J>
class CloudDirectInputJoyConfigBase : public com::Aggregated<J> {
public:
    using com::Aggregated<J>::Aggregated;

    HRESULT STDMETHODCALLTYPE Acquire() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Unacquire() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SendNotify() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetConfig(UINT joystick, LPDIJOYCONFIG config, DWORD) override
    {
        return DescribeJoystickConfig(joystick, config);
    }

    HRESULT STDMETHODCALLTYPE EnumTypes(LPVOID, LPVOID) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(LPCWSTR, LPDIJOYTYPEINFO, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE DeleteType(LPCWSTR) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE SetConfig(UINT, LPCDIJOYCONFIG, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE DeleteConfig(UINT) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE GetUserValues(LPDIJOYUSERVALUES, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE SetUserValues(LPCDIJOYUSERVALUES, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE AddNewHardware(HWND, REFGUID) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE OpenTypeKey(LPCWSTR, DWORD, HKEY*) override { return Unsupported(); }

protected:
    ~CloudDirectInputJoyConfigBase() = default;

    static HRESULT Unsupported()
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_NOTIMPL;
    }
};

// The aggregate of the DirectInput 7 objects.
class CloudDirectInputJoyConfig7 final : public CloudDirectInputJoyConfigBase<IDirectInputJoyConfig> {
public:
    using CloudDirectInputJoyConfigBase::CloudDirectInputJoyConfigBase;

    HRESULT STDMETHODCALLTYPE SetTypeInfo(LPCWSTR, LPCDIJOYTYPEINFO, DWORD) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE OpenConfigKey(UINT, DWORD, HKEY*) override { return Unsupported(); }
};

// The aggregate of the DirectInput 8 objects.
class CloudDirectInputJoyConfig8 final : public CloudDirectInputJoyConfigBase<IDirectInputJoyConfig8> {
public:
    using CloudDirectInputJoyConfigBase::CloudDirectInputJoyConfigBase;

    HRESULT STDMETHODCALLTYPE SetTypeInfo(LPCWSTR, LPCDIJOYTYPEINFO, DWORD, LPWSTR) override { return Unsupported(); }
    HRESULT STDMETHODCALLTYPE OpenAppStatusKey(HKEY*) override { return Unsupported(); }
};

}  // namespace tevra
