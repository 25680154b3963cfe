// A stand-in game for the property tests: it loads the properties as start-up does, parses its own command line and
// prints what it found as one debugger line.

#include "Utility/CommandLine.h"
#include "Utility/LoadProperties.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    bool loaded = tevra::LoadProperties();
    tevra::CommandLineOptions options;
    tevra::ParseCommandLine(options);
    std::string source;
    tevra::GetStringProperty(source, "Cloud.Test.Source", "none");
    char line[512];
    std::snprintf(line, sizeof(line), "probe loaded=%d source=%s maxfps=%d serverIP=%s localIP=%s port=%u\n",
                  loaded ? 1 : 0, source.c_str(), tevra::GetIntProperty("Cloud.Performance.MaxFPS", -1),
                  options.serverIP, options.localIP, static_cast<unsigned>(options.port));
    OutputDebugStringA(line);
    return 0;
}
