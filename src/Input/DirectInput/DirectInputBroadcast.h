#pragma once
// How the player's input reaches the emulated DirectInput devices: every record that the input dispatcher has
// applied is offered to the devices of every live object, variant by variant, each object numbering the records
// itself.

#include "Input/InputEvent.h"

namespace tevra {

// One variant: for each of its objects, in the order they were made, holding the variant's list lock.
template <typename Object>
void BroadcastDirectInputEvent(const InputEvent& event)
{
    Object::Objects.ForEach([&](auto& object) { object.OfferEvent(event); });
}

// The four variants in the dispatcher's order: DirectInput 8 ANSI, 8 wide, 7 ANSI, 7 wide.
void BroadcastDirectInputEvents(const InputEvent& event);

}  // namespace tevra
