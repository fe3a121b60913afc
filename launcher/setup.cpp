// The setup program: installs or removes the applications' shortcuts and keys.
#include <windows.h>

#include "launcher/appexports.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetupApplications();
    return 0;
}
