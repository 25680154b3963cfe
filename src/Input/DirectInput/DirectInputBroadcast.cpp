#include "Input/DirectInput/DirectInputBroadcast.h"

#include "Input/DirectInput/CloudDirectInput7.h"
#include "Input/DirectInput/CloudDirectInput8.h"

namespace tevra {

void BroadcastDirectInputEvents(const InputEvent& event)
{
    BroadcastDirectInputEvent<CloudDirectInput8<0>>(event);
    BroadcastDirectInputEvent<CloudDirectInput8<1>>(event);
    BroadcastDirectInputEvent<CloudDirectInput7<0>>(event);
    BroadcastDirectInputEvent<CloudDirectInput7<1>>(event);
}

}  // namespace tevra
