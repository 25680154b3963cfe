// Methods of the drawing half of the device that are not built yet: each answers D3DERR_INVALIDCALL (or nothing)
// so that everything links. Entries leave this file as they are built.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

namespace tevra {

}  // namespace tevra
