#pragma once
// The factory of each DirectInput variant, behind DirectInput8Create and CoCreateInstance: a new object with its
// first reference, as the game's interface.

#include "Common/Utility/CloudAssert.h"

#include <windows.h>

namespace tevra {

template <typename Object>
HRESULT CreateCloudDirectInput(void** object, IUnknown* outer)
{
    if (!object) {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_INVALIDARG;
    }
    *object = nullptr;
    if (outer) {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return CLASS_E_NOAGGREGATION;
    }
    Microsoft::WRL::ComPtr<Object> made = Object::Create();
    if (!made) return E_OUTOFMEMORY;
    *object = static_cast<typename Object::Interface*>(made.Detach());
    return S_OK;
}

}  // namespace tevra
