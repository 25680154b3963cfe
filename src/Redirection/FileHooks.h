#pragma once
// The 33 replacements of the kernel32 file functions: every path argument is resolved by the redirection rules, and
// the system function gets the result with all other arguments unchanged. The ANSI forms convert their paths and go
// on in the wide form's replacement. CreateFileW and CloseHandle also keep the counts of open "Cloud" handles.

namespace tevra {

// Installs them all, in the table's order; each that cannot be found or hooked stays the system's. Run once, after
// the rule list is complete.
void InstallFileHooks();

}  // namespace tevra
