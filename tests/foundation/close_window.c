/* Asks the X window with the given title to close, as a window manager's
 * close button does (WM_DELETE_WINDOW); waits up to 10 s for it to appear. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Searches the X window tree depth first from the root for a window whose stored name equals the
   title, then sends that window a WM_PROTOCOLS client message. A result of 0 from find means no
   match, which main takes as not there yet and tries again. The exit status is 0 once the request
   is sent, 1 without a display or window and 2 for wrong usage. */
static Window find(Display* display, Window window, const char* title) {
    char* name = NULL;
    if (XFetchName(display, window, &name) && name) {
        const int same = strcmp(name, title) == 0;
        XFree(name);
        if (same) return window;
    }
    Window root, parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        /* The search ends at the first match, but the child list is still freed below. */
        for (unsigned i = 0; i < count && !found; ++i) found = find(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "close_window: no display\n");
        return 1;
    }
    Window window = 0;
    for (int tries = 0; tries < 100 && !window; ++tries) {
        window = find(display, DefaultRootWindow(display), argv[1]);
        if (!window) usleep(100000);
    }
    if (!window) {
        fprintf(stderr, "close_window: no window '%s'\n", argv[1]);
        return 1;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    /* XSendEvent only buffers the request; the sync flushes it and waits until the server has
       handled it. */
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
