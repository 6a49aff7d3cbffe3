// The program's entry point. It takes no command line of its own; the windowing system may
// read its standard options.

#include <cstdio>

#include "app/Startup.h"
#include "platform/MainWindow.h"

int main(int argc, char** argv) {
    if (!quillmark::platform::StartWindowing(argc, argv)) {
        std::fputs("percussomatic: needs a graphical display, and none could be opened (is DISPLAY set?)\n", stderr);
        return 1;
    }
    return quillmark::RunPercussomatic();
}
