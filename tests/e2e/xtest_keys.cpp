// Types exact X key events through the XTest extension, for the end-to-end tests: unlike
// xdotool, which picks a keycode for a key name (and presses left Shift for Shift_R), every
// event goes out with the keycode it is given.
//
//   e2e-xkeys STEP...     STEP is down:KEYCODE, up:KEYCODE, wait:MILLISECONDS or focus:none
//
// focus:none takes the input focus from every window, as switching to another program would.
// Runs on $DISPLAY; each event is flushed to the server before the next step.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "e2e-xkeys: cannot open display\n");
        return 2;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        fprintf(stderr, "e2e-xkeys: the display has no XTest extension\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const char* step = argv[i];
        const char* colon = std::strchr(step, ':');
        if (colon == nullptr) {
            fprintf(stderr, "e2e-xkeys: bad step %s\n", step);
            return 2;
        }
        long value = std::strtol(colon + 1, nullptr, 10);
        if (strncmp(step, "down:", 5) == 0 || strncmp(step, "up:", 3) == 0) {
            XTestFakeKeyEvent(display, static_cast<unsigned int>(value),
                              step[0] == 'd' ? True : False, CurrentTime);
            XSync(display, False);
        } else if (strcmp(step, "focus:none") == 0) {
            XSetInputFocus(display, None, RevertToNone, CurrentTime);
            XSync(display, False);
        } else if (strncmp(step, "wait:", 5) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(value));
        } else {
            fprintf(stderr, "e2e-xkeys: bad step %s\n", step);
            return 2;
        }
    }
    XCloseDisplay(display);
    return 0;
}
