#pragma once
// The DirectInput 7 form of a device kind: the device also answers for the older device interfaces, which its
// interface extends.

#include "Input/DirectInput/CloudDirectInputGamepadBase.h"
#include "Input/DirectInput/CloudDirectInputKeyboardBase.h"
#include "Input/DirectInput/CloudDirectInputMouseBase.h"

namespace tevra {

template <typename Kind>
class CloudDirectInputDevice7 final : public Kind {
protected:
    IUnknown* QueryExtraInterface(REFIID riid) override
    {
        if (riid != DirectInputDevice2Id<Kind::Width>() && riid != DirectInputDevice1Id<Kind::Width>()) return nullptr;
        this->AddRef();
        return static_cast<typename Kind::Interface*>(this);
    }
};

template <int W>
using CloudDirectInputKeyboard7 =
    CloudDirectInputDevice7<CloudDirectInputKeyboardBase<W, DirectInputDevice7Interface<W>>>;
template <int W>
using CloudDirectInputMouse7 = CloudDirectInputDevice7<CloudDirectInputMouseBase<W, DirectInputDevice7Interface<W>>>;
template <int W>
using CloudDirectInputGamepad7 =
    CloudDirectInputDevice7<CloudDirectInputGamepadBase<W, DirectInputDevice7Interface<W>>>;

}  // namespace tevra
