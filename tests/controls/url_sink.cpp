// Stands in for a web browser in the link label's test: the URL scheme's "open"
// command runs it as: url_sink OUTPUT-FILE URL. A windowed program, so that it
// needs no console.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 3) return 2;
    FILE* out = std::fopen(__argv[1], "w");
    if (!out) return 1;
    std::fputs(__argv[2], out);
    std::fclose(out);
    return 0;
}
