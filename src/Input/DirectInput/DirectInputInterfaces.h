#pragma once
// The interfaces and records of each DirectInput variant. Every emulated class is one template over the character
// width W (0 ANSI, 1 wide) and the interface of its version; these aliases pick the types that differ between them.
// The headers declare no uuid for the DirectInput interfaces, so their ids are named here.

#include "Common/Utility/ComObject.h"

#include <windows.h>

#include <dinput.h>
#include <dinputd.h>

#include <type_traits>

namespace tevra {

template <int W, typename Ansi, typename Wide>
using ByWidth = std::conditional_t<W == 0, Ansi, Wide>;

template <int W>
using DirectInput7Interface = ByWidth<W, IDirectInput7A, IDirectInput7W>;
template <int W>
using DirectInput8Interface = ByWidth<W, IDirectInput8A, IDirectInput8W>;
template <int W>
using DirectInputDevice7Interface = ByWidth<W, IDirectInputDevice7A, IDirectInputDevice7W>;
template <int W>
using DirectInputDevice8Interface = ByWidth<W, IDirectInputDevice8A, IDirectInputDevice8W>;
// What IDirectInput7's CreateDevice hands out.
template <int W>
using DirectInputDeviceInterface = ByWidth<W, IDirectInputDeviceA, IDirectInputDeviceW>;

template <int W>
using DirectInputText = ByWidth<W, LPCSTR, LPCWSTR>;
template <int W>
using DeviceInstanceRecord = ByWidth<W, DIDEVICEINSTANCEA, DIDEVICEINSTANCEW>;
template <int W>
using DeviceObjectInstanceRecord = ByWidth<W, DIDEVICEOBJECTINSTANCEA, DIDEVICEOBJECTINSTANCEW>;
template <int W>
using EnumDevicesCallback = ByWidth<W, LPDIENUMDEVICESCALLBACKA, LPDIENUMDEVICESCALLBACKW>;
template <int W>
using EnumDeviceObjectsCallback = ByWidth<W, LPDIENUMDEVICEOBJECTSCALLBACKA, LPDIENUMDEVICEOBJECTSCALLBACKW>;
template <int W>
using EnumEffectsCallback = ByWidth<W, LPDIENUMEFFECTSCALLBACKA, LPDIENUMEFFECTSCALLBACKW>;
template <int W>
using EffectInfoRecord = ByWidth<W, DIEFFECTINFOA, DIEFFECTINFOW>;
template <int W>
using ActionFormatRecord = ByWidth<W, DIACTIONFORMATA, DIACTIONFORMATW>;
template <int W>
using DeviceImageInfoHeaderRecord = ByWidth<W, DIDEVICEIMAGEINFOHEADERA, DIDEVICEIMAGEINFOHEADERW>;
template <int W>
using EnumDevicesBySemanticsCallback = ByWidth<W, LPDIENUMDEVICESBYSEMANTICSCBA, LPDIENUMDEVICESBYSEMANTICSCBW>;
template <int W>
using ConfigureDevicesParameters = ByWidth<W, DICONFIGUREDEVICESPARAMSA, DICONFIGUREDEVICESPARAMSW>;

// The interface ids of the older interfaces that the DirectInput 7 classes also answer.
template <int W>
const IID& DirectInput2Id()
{
    return W == 0 ? IID_IDirectInput2A : IID_IDirectInput2W;
}
template <int W>
const IID& DirectInput1Id()
{
    return W == 0 ? IID_IDirectInputA : IID_IDirectInputW;
}
template <int W>
const IID& DirectInputDevice2Id()
{
    return W == 0 ? IID_IDirectInputDevice2A : IID_IDirectInputDevice2W;
}
template <int W>
const IID& DirectInputDevice1Id()
{
    return W == 0 ? IID_IDirectInputDeviceA : IID_IDirectInputDeviceW;
}

}  // namespace tevra

#define TEVRA_DIRECTINPUT_INTERFACE_ID(Interface)                                                                      \
    template <>                                                                                                        \
    struct tevra::InterfaceId<Interface> {                                                                             \
        static const IID& Get()                                                                                        \
        {                                                                                                              \
            return IID_##Interface;                                                                                    \
        }                                                                                                              \
    };

TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInput7A)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInput7W)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInput8A)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInput8W)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInputDevice7A)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInputDevice7W)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInputDevice8A)
TEVRA_DIRECTINPUT_INTERFACE_ID(IDirectInputDevice8W)

#undef TEVRA_DIRECTINPUT_INTERFACE_ID
