#pragma once
// The DirectInput 7 form of a device kind: the device also answers for the older device interfaces, which its
// interface extends.

#include "Input/DirectInput/CloudDirectInputGamepadBase.h"
#include "Input/DirectInput/CloudDirectInputKeyboardBase.h"
#include "Input/DirectInput/CloudDirectInputMouseBase.h"

namespace tevra {

template <template <typename, int, typename> class Kind, int W>
class CloudDirectInputDevice7 final : public Kind<CloudDirectInputDevice7<Kind, W>, W, DirectInputDevice7Interface<W>> {
protected:
    IUnknown* QueryExtraInterface(REFIID riid) override
    {
        if (riid != DirectInputDevice2Id<W>() && riid != DirectInputDevice1Id<W>()) return nullptr;
        this->AddRef();
        return static_cast<DirectInputDevice7Interface<W>*>(this);
    }
};

template <int W>
using CloudDirectInputKeyboard7 = CloudDirectInputDevice7<CloudDirectInputKeyboardBase, W>;
template <int W>
using CloudDirectInputMouse7 = CloudDirectInputDevice7<CloudDirectInputMouseBase, W>;
template <int W>
using CloudDirectInputGamepad7 = CloudDirectInputDevice7<CloudDirectInputGamepadBase, W>;

}  // namespace tevra
