#pragma once
// The DirectInput 8 form of a device kind: action maps and device images, which the emulation does not serve.

#include "Input/DirectInput/CloudDirectInputGamepadBase.h"
#include "Input/DirectInput/CloudDirectInputKeyboardBase.h"
#include "Input/DirectInput/CloudDirectInputMouseBase.h"

namespace tevra {

template <template <typename, int, typename> class Kind, int W>
class CloudDirectInputDevice8 final : public Kind<CloudDirectInputDevice8<Kind, W>, W, DirectInputDevice8Interface<W>> {
public:
    HRESULT STDMETHODCALLTYPE BuildActionMap(ActionFormatRecord<W>*, DirectInputText<W>, DWORD) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE SetActionMap(ActionFormatRecord<W>*, DirectInputText<W>, DWORD) override
    {
        return Unsupported();
    }
    HRESULT STDMETHODCALLTYPE GetImageInfo(DeviceImageInfoHeaderRecord<W>*) override { return Unsupported(); }

private:
    static HRESULT Unsupported()
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_NOTIMPL;
    }
};

template <int W>
using CloudDirectInputKeyboard8 = CloudDirectInputDevice8<CloudDirectInputKeyboardBase, W>;
template <int W>
using CloudDirectInputMouse8 = CloudDirectInputDevice8<CloudDirectInputMouseBase, W>;
template <int W>
using CloudDirectInputGamepad8 = CloudDirectInputDevice8<CloudDirectInputGamepadBase, W>;

}  // namespace tevra
