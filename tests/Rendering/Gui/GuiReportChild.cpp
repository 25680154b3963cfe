// A child for the overlay room's reports, which raise an exception that only a debugger can continue. Exit code:
// what the call returned once continued.

#include "Rendering/Gui/DXGIHelper.h"

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return -2;
    const std::wstring step = argv[1];
    if (step == L"srgb-typeless-bgra") return tevra::ToSrgbFormat(DXGI_FORMAT_B8G8R8A8_TYPELESS);
    return -2;
}
