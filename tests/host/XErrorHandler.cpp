// Desktop hosts keep a failed X request from ending the process; JUCE installs no handler
// of its own outside a JUCE application, and Xlib's default one exits. On a bare X server
// (no window manager) the plug-in's window asks about atoms that only a window manager
// creates, so without this the first such request would end the test program.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

[[maybe_unused]] const auto installed = XSetErrorHandler (ignoreXError);
} // namespace
