// The compressor program: the library's compressor window.
#include <windows.h>

#include "launcher/appexports.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RunCompressorApp();
    return 0;
}
