#pragma once
// Presses OK on every message box with a given caption, in this process or another one on the same desktop, as a
// user would; counts the boxes it closed.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace tests {

class MessageBoxCloser {
public:
    explicit MessageBoxCloser(std::wstring caption)
        : caption(std::move(caption)), thread([this] {
              while (!stop.load()) {
                  if (HWND box = FindWindowW(nullptr, this->caption.c_str())) {
                      ++closed;
                      PostMessageW(box, WM_COMMAND, IDOK, 0);
                      while (IsWindow(box) && !stop.load()) Sleep(5);
                  }
                  Sleep(5);
              }
          })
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
    std::wstring caption;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace tests
