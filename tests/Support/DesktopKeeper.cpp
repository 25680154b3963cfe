// Keeps Wine's desktop for the whole of a test run. The desktop's process is started by the first program that needs
// a window and inherits that program's output; started by a test program, it would hold the test's output pipe open
// after the test had ended, and the test runner would wait for it until its time-out. Started from here first, the
// desktop has this program's output, and lives as long as this program, which waits until Wine is shut down. The
// file named by the argument appears once the desktop is there.

#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2 || !GetDesktopWindow()) return 1;
    const HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    for (;;) Sleep(INFINITE);
}
