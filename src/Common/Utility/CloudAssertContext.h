#pragma once
// One fatal report, built on the reporting thread's stack.

#include <cstdarg>

namespace tevra {

class CloudAssertContext {
public:
    CloudAssertContext(const wchar_t* sourceFile, int line, const wchar_t* format, va_list arguments);

    // Logs "[file:line] Terminate" and, when there is one, " : message" at FATAL.
    void Log() const;

    const wchar_t* Message() const { return message; }
    const wchar_t* FileName() const { return fileName; }
    const wchar_t* ProgramName() const { return programName; }
    int Line() const { return line; }

private:
    int kind = 1;  // every report is of the terminate class
    wchar_t message[2048] = {};
    wchar_t fileName[260] = {};
    wchar_t programName[260] = {};
    int line = 0;
};

}  // namespace tevra
