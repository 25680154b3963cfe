#include "Rendering/LocalRenderer/HandleMap.h"

namespace tevra {

HandleEntry* HandleMap::Find(Handle handle)
{
    if (handle == NoHandle) return nullptr;
    auto found = entries.find(handle);
    return found == entries.end() ? nullptr : &found->second;
}

HandleEntry* HandleMap::Insert(Handle handle, ComPtr<IUnknown> object)
{
    if (handle == NoHandle) return nullptr;
    auto [where, inserted] = entries.try_emplace(handle);
    if (!inserted) return nullptr;
    where->second.object = std::move(object);
    return &where->second;
}

void HandleMap::ReleaseExtra(HandleEntry& entry)
{
    entry.query.reset();
    entry.shadow.reset();
    entry.castCopy.reset();
    entry.kind = HandleKind::Plain;
}

bool HandleMap::Remove(Handle handle, HandleSet& pendingQueries, std::vector<ComPtr<IUnknown>>& released)
{
    auto found = entries.find(handle);
    if (handle == NoHandle || found == entries.end()) return false;
    HandleEntry& entry = found->second;
    if (entry.kind == HandleKind::Query) pendingQueries.erase(handle);
    ReleaseExtra(entry);
    if (entry.object) released.push_back(std::move(entry.object));
    entries.erase(found);
    return true;
}

}  // namespace tevra
