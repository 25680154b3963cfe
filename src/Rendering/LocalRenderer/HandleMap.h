#pragma once
// The replay's map from the game's 32-bit handles to the real objects, with the side state some objects need: the
// CPU shadow of a buffer, the result buffer of a query and the copy behind a render-target view that casts its
// resource's format. The map holds one reference to each object. Used by the render context thread only.

#include "Compression/CloudBufferCompression.h"
#include "Rendering/CommandBuffer/CommandFormat.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tevra {

using Microsoft::WRL::ComPtr;

enum class HandleKind : uint32_t { Plain = 0, Query = 1, Buffer = 2, CastView = 3 };

struct QueryRecord {
    uint32_t type = 0;      // D3D11_QUERY
    uint32_t replyKey = 0;  // routes the result back to the game's query
    bool pending = false;   // between the query's End and the delivery of its result
    std::vector<std::byte> data;
};

// A render-target view whose format cannot view its resource directly draws into a copy of the resource in the
// view's format; the two are copied into each other while the view is bound.
struct CastCopy {
    ComPtr<ID3D11Resource> resource;
    ComPtr<ID3D11Resource> copy;
};

struct HandleEntry {
    HandleKind kind = HandleKind::Plain;
    ComPtr<IUnknown> object;
    std::unique_ptr<QueryRecord> query;
    std::unique_ptr<CloudBufferCompression> shadow;
    std::unique_ptr<CastCopy> castCopy;
};

// 64-bit FNV-1a of the handle's four bytes.
struct HandleHash {
    size_t operator()(Handle handle) const
    {
        uint64_t hash = 14695981039346656037ull;
        for (int i = 0; i < 4; ++i) {
            hash ^= (handle >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
        return static_cast<size_t>(hash);
    }
};

using HandleSet = std::unordered_set<Handle, HandleHash>;

class HandleMap {
public:
    HandleMap() { entries.max_load_factor(1.0f); }

    // The entry of a handle, or null for 0 and for unknown handles.
    HandleEntry* Find(Handle handle);

    // The object of a handle asked for the interface a call needs; null for 0, unknown handles, entries without an
    // object and objects without that interface.
    template <typename Interface>
    ComPtr<Interface> Lookup(Handle handle)
    {
        ComPtr<Interface> found;
        HandleEntry* entry = Find(handle);
        if (entry && entry->object) entry->object.As(&found);
        return found;
    }

    // Adds an entry holding the creation's reference (object may be null, for a creation that failed). A handle
    // already in the map keeps its entry, and the new object is let go; returns the new entry, or null then.
    HandleEntry* Insert(Handle handle, ComPtr<IUnknown> object);

    // Frees the entry's side state; afterwards it is a plain entry.
    static void ReleaseExtra(HandleEntry& entry);

    // Takes the handle out: its object moves to released (the map's reference goes with it), a query leaves
    // pending. A handle not in the map is skipped. Returns whether it was there.
    bool Remove(Handle handle, HandleSet& pendingQueries, std::vector<ComPtr<IUnknown>>& released);

    size_t Size() const { return entries.size(); }

private:
    std::unordered_map<Handle, HandleEntry, HandleHash> entries;
};

}  // namespace tevra
