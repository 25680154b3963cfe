// A stand-in game for the property tests: it loads the properties as start-up does and prints what it found as one
// debugger line.

#include "Utility/LoadProperties.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    bool loaded = tevra::LoadProperties();
    std::string source;
    tevra::GetStringProperty(source, "Cloud.Test.Source", "none");
    char line[512];
    std::snprintf(line, sizeof(line), "probe loaded=%d source=%s\n", loaded ? 1 : 0, source.c_str());
    OutputDebugStringA(line);
    return 0;
}
