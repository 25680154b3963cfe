#include "Input/DirectInput/CloudDirectInputJoyConfig.h"

#include <algorithm>
#include <cstring>

namespace tevra {
namespace {

// Two flags that the headers do not name.
constexpr DWORD JoyHardwareAutoLoad = 0x10000000;  // JOY_HWS_AUTOLOAD
constexpr DWORD JoyUsageVolatile = 0x00000008;     // JOY_US_VOLATILE

constexpr DWORD HardwareFlags =
    JoyHardwareAutoLoad | JOY_HWS_HASV | JOY_HWS_HASU | JOY_HWS_ISGAMEPAD | JOY_HWS_HASPOV | JOY_HWS_HASZ;
static_assert(HardwareFlags == 0x11800023);
static_assert(sizeof(DIJOYCONFIG_DX5) == 1160 && sizeof(DIJOYCONFIG) == 1176);

constexpr DWORD UsageSettings = JoyUsageVolatile | JOY_US_ISOEM | JOY_US_PRESENT;
constexpr DWORD AxisMax = 65535;
constexpr DWORD AxisCenter = 32768;
constexpr DWORD Gain = 2710;

}  // namespace

HRESULT DescribeJoystickConfig(UINT joystick, DIJOYCONFIG* config)
{
    if (!config || config->dwSize < sizeof(DIJOYCONFIG_DX5)) return E_INVALIDARG;
    if (joystick != 0) return DIERR_NOMOREITEMS;
    // A larger size than the record has would clear memory that is not the record's.
    size_t size = std::min<size_t>(config->dwSize, sizeof(DIJOYCONFIG));
    std::memset(reinterpret_cast<BYTE*>(config) + sizeof(config->dwSize), 0, size - sizeof(config->dwSize));
    config->guidInstance = GUID_Joystick;
    JOYREGHWCONFIG& hardware = config->hwc;
    hardware.hws.dwFlags = HardwareFlags;
    hardware.hws.dwNumButtons = 10;
    hardware.dwUsageSettings = UsageSettings;
    JOYRANGE& range = hardware.hwv.jrvHardware;
    range.jpMax = {AxisMax, AxisMax, AxisMax, 0, AxisMax, AxisMax};
    range.jpCenter = {AxisCenter, AxisCenter, AxisCenter, 0, AxisCenter, AxisCenter};
    hardware.dwType = JOY_HW_LASTENTRY;
    config->dwGain = Gain;
    return S_OK;
}

}  // namespace tevra
