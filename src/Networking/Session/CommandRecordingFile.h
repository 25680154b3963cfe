#pragma once
// The command recording: every session message the game sends, in order, as a plain sequence of records with no
// file header. A record is "wwww", the message's frame-end byte, its u32 little-endian length and the message itself,
// taken before its time after compression is stamped. Records are not aligned.
//
// Recording never overwrites a file, stops for good at the first write that fails (so no torn record is followed by
// another) and, past its size limit, closes the file after the record that crossed it and tells the user once.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tevra {

#pragma pack(push, 1)
struct CommandRecordingRecordHeader {
    char magic[4];  // "wwww"
    uint8_t frameEnd;
    uint32_t length;  // of the session message that follows
};
#pragma pack(pop)
static_assert(sizeof(CommandRecordingRecordHeader) == 9);

// The environment variable CloudCommandRecording when it exists, even empty, else Cloud.CommandRecording.Filename.
std::string GetCommandRecordingFilename();

class CommandRecordingFile {
public:
    CommandRecordingFile() = default;
    ~CommandRecordingFile() { Close(); }
    CommandRecordingFile(const CommandRecordingFile&) = delete;
    CommandRecordingFile& operator=(const CommandRecordingFile&) = delete;

    // Creates path (UTF-8, blanks around it removed) as a new file. False, silently, for an empty name, an existing
    // file or one that cannot be made. limitBytes 0 means no limit.
    bool Open(const std::string& path, int64_t limitBytes);
    bool IsOpen() const { return file != INVALID_HANDLE_VALUE; }

    void Append(bool frameEnd, const void* message, size_t length);

    // Writes the buffers through to disk; the file stays open.
    void Flush();
    // Flushes and closes; recording is off from then on.
    void Close();

private:
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t limitBytes = 0;
};

}  // namespace tevra
