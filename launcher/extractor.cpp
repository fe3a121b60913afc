// The extractor program: the library's extractor window on the archive its one
// argument names.
#include <windows.h>

#include <string>
#include <vector>

#include "launcher/appexports.h"
#include "launcher/cmdline.h"
#include "platform/module.h"
#include "platform/text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The command line is read as UTF-8 and handed on in UTF-16, so a path in any script opens.
    platform::UseUtf8FileNames();
    const std::vector<std::string> arguments = launcher::CommandLineArguments(platform::CommandLine());
    // No argument: a null pointer, not an empty string, so the window opens empty.
    if (arguments.empty()) {
        RunExtractorAppW(nullptr);
        return 0;
    }
    const std::u16string path = platform::FileNameToUtf16(arguments.front());
    RunExtractorAppW(reinterpret_cast<const wchar_t*>(path.c_str()));
    return 0;
}
