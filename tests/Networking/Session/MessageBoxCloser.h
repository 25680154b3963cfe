#pragma once
// Presses OK on every message box with a given caption that belongs to the processes a test names, in this process
// or a child on the same desktop, as a user would; counts the boxes it closed. Tests that run side by side show
// boxes of the same caption, so each closer keeps to its own processes.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace tests {

class MessageBoxCloser {
public:
    // Closes the boxes of this process, or with childImage the boxes of processes of that executable name.
    explicit MessageBoxCloser(std::wstring caption, std::wstring childImage = {})
        : caption(std::move(caption)), childImage(std::move(childImage)), thread([this] { Run(); })
    {
    }
    ~MessageBoxCloser()
    {
        stop = true;
        thread.join();
    }
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;

    std::atomic<int> closed{0};

private:
    bool Mine(HWND window) const
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (childImage.empty()) return process == GetCurrentProcessId();
        HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
        if (!handle) return false;
        wchar_t path[MAX_PATH];
        DWORD length = MAX_PATH;
        bool match =
            QueryFullProcessImageNameW(handle, 0, path, &length) && std::wstring(path).ends_with(L"\\" + childImage);
        CloseHandle(handle);
        return match;
    }

    void Run()
    {
        while (!stop.load()) {
            for (HWND box = FindWindowExW(nullptr, nullptr, nullptr, caption.c_str()); box;
                 box = FindWindowExW(nullptr, box, nullptr, caption.c_str())) {
                if (!Mine(box)) continue;
                ++closed;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                while (IsWindow(box) && !stop.load()) Sleep(5);
                break;
            }
            Sleep(5);
        }
    }

    std::wstring caption;
    std::wstring childImage;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace tests
