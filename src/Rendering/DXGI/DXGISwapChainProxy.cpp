#include "Rendering/DXGI/DXGISwapChainProxy.h"
