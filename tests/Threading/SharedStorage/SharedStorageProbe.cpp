// A second process for the shared storage tests: opens the storage of STORAGE_KEY with CAPACITY bytes and runs the
// steps on its command line in order, printing what each gave through OutputDebugString.
//
//   SharedStorageProbe STORAGE_KEY CAPACITY STEP...
//     ready                      "ready 1" or "ready 0"
//     put KEY TEXT               "put KEY 1" or "put KEY 0"
//     get KEY                    "get KEY TEXT" or "get KEY none"
//     signal EVENT               sets the named event (made if absent)
//     many FIRST STEP COUNT      puts COUNT keys FIRST, FIRST + STEP, ... with the text "blob KEY"; "many 1" or "many
//     0" hold BUCKET                takes the bucket's mutex and keeps it: the process ends holding it
//
// Numbers are decimal or 0x hexadecimal. Exits with 0 after the last step.

#include "Threading/SharedStorage/CloudSharedStorageImpl.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Print(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

uint64_t Number(const wchar_t* text)
{
    return std::wcstoull(text, nullptr, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    const auto storageKey = static_cast<uint32_t>(Number(argv[1]));
    tevra::CloudSharedStorageImpl storage(storageKey, Number(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const std::wstring step = argv[i];
        auto argument = [&]() -> const wchar_t* { return i + 1 < argc ? argv[++i] : L""; };
        if (step == L"ready") {
            Print(std::string("ready ") + (storage.IsReady() ? "1" : "0"));
        } else if (step == L"put") {
            const std::string key = Narrow(argument()), text = Narrow(argument());
            bool stored = storage.Put(static_cast<uint32_t>(std::stoull(key, nullptr, 0)), text.data(), text.size());
            Print("put " + key + (stored ? " 1" : " 0"));
        } else if (step == L"get") {
            const std::string key = Narrow(argument());
            const void* data = nullptr;
            uint64_t size = 0;
            if (storage.Get(static_cast<uint32_t>(std::stoull(key, nullptr, 0)), &data, &size)) {
                Print("get " + key + " " + std::string(static_cast<const char*>(data), size));
            } else {
                Print("get " + key + " none");
            }
        } else if (step == L"signal") {
            HANDLE event = CreateEventW(nullptr, TRUE, FALSE, argument());
            SetEvent(event);
            CloseHandle(event);
        } else if (step == L"many") {
            const uint64_t first = Number(argument()), stride = Number(argument()), count = Number(argument());
            bool all = true;
            for (uint64_t n = 0; n < count; ++n) {
                const auto key = static_cast<uint32_t>(first + n * stride);
                const std::string text = "blob " + std::to_string(key);
                all = storage.Put(key, text.data(), text.size()) && all;
            }
            Print(std::string("many ") + (all ? "1" : "0"));
        } else if (step == L"hold") {
            wchar_t name[64];
            std::swprintf(name, std::size(name), L"CloudSharedStorageMutex_%x_%x", storageKey,
                          static_cast<unsigned>(Number(argument())));
            HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
            Print(WaitForSingleObject(mutex, 10000) == WAIT_OBJECT_0 ? "hold 1" : "hold 0");
        } else {
            return 2;
        }
    }
    return 0;
}
