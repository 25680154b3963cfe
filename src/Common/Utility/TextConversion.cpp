// UTF-8 and UTF-16 conversion through the system's converters, so that invalid input is replaced exactly as the
// system replaces it elsewhere.
#include "Common/Utility/Strings.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace tevra {

std::wstring& Utf8ToWide(std::wstring& out, const std::string& in)
{
    out.clear();
    if (in.empty() || in.size() > INT_MAX - 8) return out;
    // UTF-16 never needs more units than UTF-8 has bytes; the spare, zeroed room ends the text.
    std::vector<wchar_t> buffer(in.size() + 8, L'\0');
    int count = MultiByteToWideChar(CP_UTF8, 0, in.data(), static_cast<int>(in.size()), buffer.data(),
                                    static_cast<int>(buffer.size()));
    if (count > 0) out.assign(buffer.data());
    return out;
}

std::string& WideToUtf8(std::string& out, const std::wstring& in)
{
    out.clear();
    if (in.empty() || in.size() > INT_MAX / 4) return out;
    std::vector<char> buffer(in.size() * 4);
    int count = WideCharToMultiByte(CP_UTF8, 0, in.data(), static_cast<int>(in.size()), buffer.data(),
                                    static_cast<int>(buffer.size()), nullptr, nullptr);
    if (count > 0) out.assign(buffer.data(), static_cast<size_t>(count));
    return out;
}

}  // namespace tevra
