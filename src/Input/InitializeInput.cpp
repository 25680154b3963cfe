/*
 * Runs the input set-up steps one after another, going on when a hook step reports failure. The
 * DirectInput installer is reached through an atomic function pointer, so nothing here includes
 * that emulation's header.
 */
#include "Input/InitializeInput.h"

#include "Input/GamepadRemap.h"
#include "Input/PointerHooks.h"
#include "Input/WinMMJoystick.h"
#include "Input/XInput/SystemXInput.h"
#include "Input/XInput/XInputEmulation.h"
#include "Utility/PropertyStore.h"

#include <atomic>

namespace tevra {
namespace {

std::atomic<DirectInputHookInstaller> directInputHookInstaller{nullptr};

}  // namespace

void SetDirectInputHookInstaller(DirectInputHookInstaller installer)
{
    directInputHookInstaller = installer;
}

bool InitializeInput()
{
    FakePointerEvents();
    LoadSystemXInput();
    XInputDispatchTable();
    DirectInputHookInstaller installDirectInput = directInputHookInstaller.load();
    bool directInput = installDirectInput ? installDirectInput() : true;
    // Called before the results are combined, so a failed DirectInput step does not skip it.
    bool winmm = InstallWinMMHooks();
    // The flag's present value is the default, so an unset property leaves it alone.
    RemapDPadToLeftStick = GetBoolProperty("Cloud.Input.RemapDPadToLeftStick", RemapDPadToLeftStick);
    RemapButtonLayout = GetBoolProperty("Cloud.Input.RemapButtonLayout", RemapButtonLayout);
    return directInput && winmm;
}

}  // namespace tevra
