#pragma once
// The live objects of one DirectInput variant, in the order they were made, which the broadcast walks. The objects
// link themselves in, so the list allocates nothing and needs no clean-up: it stays usable while the process exits.
// Lock order: this list's lock, then an object's lock, then a device's lock.

#include "Input/SlimLock.h"

#include <windows.h>

namespace tevra {

template <typename Object>
class DirectInputObjectList {
public:
    // The links that an object carries for its list.
    class Entry {
        friend class DirectInputObjectList;
        Object* previous = nullptr;
        Object* next = nullptr;
        bool listed = false;
    };

    void Append(Object& object)
    {
        ExclusiveSlimLock held(lock);
        Entry& entry = object;
        entry.previous = last;
        entry.next = nullptr;
        entry.listed = true;
        (last ? static_cast<Entry&>(*last).next : first) = &object;
        last = &object;
    }

    // Waits for a broadcast in progress; does nothing for an object that is not listed.
    void Remove(Object& object)
    {
        ExclusiveSlimLock held(lock);
        Entry& entry = object;
        if (!entry.listed) return;
        (entry.previous ? static_cast<Entry&>(*entry.previous).next : first) = entry.next;
        (entry.next ? static_cast<Entry&>(*entry.next).previous : last) = entry.previous;
        entry.previous = entry.next = nullptr;
        entry.listed = false;
    }

    // Calls visit for every listed object, in list order, holding the list's lock.
    template <typename Visit>
    void ForEach(Visit&& visit)
    {
        ExclusiveSlimLock held(lock);
        for (Object* object = first; object; object = static_cast<Entry&>(*object).next) visit(*object);
    }

private:
    SRWLOCK lock = SRWLOCK_INIT;
    Object* first = nullptr;
    Object* last = nullptr;
};

}  // namespace tevra
