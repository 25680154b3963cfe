#pragma once
// The forwarding library's few settings, read from the properties file while the library is being loaded: where
// the game's XInput calls go, and the full path of the main library for the modes that forward to it.

#include <string>

namespace tevra {

enum PadluneMode : int {
    PadluneSystem = 0,   // the system XInput library
    PadluneLogging = 1,  // the system XInput library as well
    PadluneCloud = 2,    // the main library's CloudXInput exports
    PadluneLocal = 3,    // the same
    PadluneTevra = 4,    // nowhere
};

struct PadluneConfiguration {
    PadluneMode mode = PadluneCloud;
    std::string hostPath;    // the executable, with '/' for every '\'
    std::string hostFolder;  // ends in '/'
    std::string xinputLibraryPath;
    std::string d3d11LibraryPath;  // only its first two characters matter
};

extern constinit PadluneConfiguration Configuration;

// Builds Configuration: the host paths, then the properties file named by TEVRA_CONFIG (and no other when it is
// set) or the one in the host folder. A file that cannot be read or parsed gives the "System" mode.
void LoadPadluneConfiguration();

// Fills the two library paths and the mode from the file; false when it cannot be opened or does not parse.
bool ReadPadluneProperties(const std::string& path, PadluneConfiguration& configuration);

// The host path and folder of an executable's full path.
void SetHostPaths(PadluneConfiguration& configuration, const std::string& executable);

std::string DefaultPropertiesPath(const std::string& hostFolder);

// Turns every pair of backslashes into one, so that "\\\\" becomes "\\" and a single one stays.
void CollapseDoubleBackslashes(std::string& text);

}  // namespace tevra
