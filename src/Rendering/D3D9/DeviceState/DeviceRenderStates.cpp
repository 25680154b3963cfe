// Render states, the cursor, dialog mode, software processing and N-patches: stored as given or through the
// render-state tables.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/RenderStates/RenderStateTables.h"
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"

namespace tevra {

// Numbers that are no render state are accepted and change nothing; a value that a state's table lacks is refused.
HRESULT CloudDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE renderState, DWORD value)
{
    DeviceLockGuard guard(lock);
    uint32_t index = static_cast<uint32_t>(renderState);
    // The lookup comes before the recording test, so a number without a setter never enters a
    // state block.
    RenderStateSetter setter = FindRenderStateSetter(index);
    if (!setter) return D3D_OK;
    if (recordingStateBlock) {
        // While recording, the value is stored without running the setter: the device state stays
        // as it is, and a value the setter would refuse still gets D3D_OK here.
        recordingStateBlock->Record(StateGroup::RenderState, index, &value, sizeof(value));
        return D3D_OK;
    }
    return setter(state, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

// A number without a getter still returns D3D_OK and leaves the caller's value untouched.
HRESULT CloudDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE renderState, DWORD* value)
{
    DeviceLockGuard guard(lock);
    if (!value) return E_POINTER;
    if (RenderStateGetter getter = FindRenderStateGetter(static_cast<uint32_t>(renderState))) {
        // The getter works on a copy that starts with the caller's value and is written back only
        // when the getter reports success.
        uint32_t read = *value;
        if (getter(state, &read)) *value = read;
    }
    return D3D_OK;
}

// Only the hot spot is kept; the cursor surface is unnamed and ignored. Cursor calls have no
// recording branch, so they take effect even while a state block records.
HRESULT CloudDirect3DDevice9::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9*)
{
    DeviceLockGuard guard(lock);
    state.cursorHotSpotX = hotSpotX;
    state.cursorHotSpotY = hotSpotY;
    return D3D_OK;
}

void CloudDirect3DDevice9::SetCursorPosition(int x, int y, DWORD flags)
{
    DeviceLockGuard guard(lock);
    state.cursorX = x;
    state.cursorY = y;
    state.cursorFlags = flags;
}

// Returns the earlier setting, not the new one: with a hidden cursor, ShowCursor(TRUE) returns
// FALSE and a second ShowCursor(TRUE) returns TRUE.
BOOL CloudDirect3DDevice9::ShowCursor(BOOL show)
{
    DeviceLockGuard guard(lock);
    BOOL before = static_cast<BOOL>(state.cursorShown);
    state.cursorShown = static_cast<uint32_t>(show);
    return before;
}

HRESULT CloudDirect3DDevice9::SetDialogBoxMode(BOOL enable)
{
    DeviceLockGuard guard(lock);
    state.dialogBoxMode = static_cast<uint32_t>(enable);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetSoftwareVertexProcessing(BOOL software)
{
    DeviceLockGuard guard(lock);
    state.softwareVertexProcessing = static_cast<uint32_t>(software);
    return D3D_OK;
}

BOOL CloudDirect3DDevice9::GetSoftwareVertexProcessing()
{
    DeviceLockGuard guard(lock);
    return static_cast<BOOL>(state.softwareVertexProcessing);
}

// The segment count goes either into the block or into the state, never both, so GetNPatchMode
// keeps returning the old value during recording.
HRESULT CloudDirect3DDevice9::SetNPatchMode(float segments)
{
    DeviceLockGuard guard(lock);
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::NPatchMode, 0, &segments, sizeof(segments));
    else
        state.nPatchSegments = segments;
    return D3D_OK;
}

float CloudDirect3DDevice9::GetNPatchMode()
{
    DeviceLockGuard guard(lock);
    return state.nPatchSegments;
}

}  // namespace tevra
