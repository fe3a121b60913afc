// The extractor program: the library's extractor window on the archive its one
// argument names.
#include <windows.h>

#include <string>
#include <vector>

#include "launcher/appexports.h"
#include "launcher/cmdline.h"
#include "platform/module.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> arguments = launcher::CommandLineArguments(platform::CommandLine());
    // No argument: a null pointer, not an empty string, so the window opens empty.
    RunExtractorApp(arguments.empty() ? nullptr : arguments.front().c_str());
    return 0;
}
