// The connection to the X server: watched for its loss (the server ends, or a
// forwarded connection from the observatory drops), and kept alive through the
// errors the server reports about single requests.
//
// Xlib's own answer to a lost connection is to exit from inside the call that found
// out, running the exit handlers, and the teardown of the desktop windows there then
// waits for ever on the dead connection. Watched instead, the loss is handed to the
// desktop host, which stops talking to the display, lets the program end its session
// in order and ends the process.
//
// Xlib's default answer to an error report (a request about a window that has just
// gone: BadWindow, BadDrawable, BadMatch ...) is to exit too. Such a request fails
// and nothing else does, so the desktop host survives them: each kind of error is told
// once on standard error and the session goes on.
//
// Kept apart from the toolbox headers: X11's headers define names (Cursor, Window)
// the toolbox uses too.
#pragma once

struct SDL_Window;

// Calls lost when the connection breaks. lost must not return: Xlib cannot go on.
// Installed once SDL runs on X11; the watch covers every display of the process.
void WatchDisplayConnection(void (*lost)());

// Survives the X server's error reports from now on, as said above; for every display
// of the process. Installed once SDL runs on X11, over SDL's own handler (which only
// hands the error on to Xlib's default, after putting back a display mode SDL
// changed, which this program never does). SDL's temporary handlers around its own
// risky requests still come first and put this one back.
void SurviveDisplayErrors();
// Puts the handler of SurviveDisplayErrors back in place if something replaced it
// since; called at every wait of the desktop host.
void KeepSurvivingDisplayErrors();
// Puts back the handler that was there before SurviveDisplayErrors (SDL's), so that
// SDL finds its own when it closes; nothing when it was not installed.
void StopSurvivingDisplayErrors();
// How many error reports were survived since SurviveDisplayErrors.
unsigned long SurvivedDisplayErrors();

// The descriptor of the display connection window is shown on; -1 when it is not an
// X11 window.
int DisplayDescriptorOf(SDL_Window* window);
// Sends the display what Xlib still holds back and reads what the server has sent,
// without waiting; true when events are waiting to be read. Events Xlib has read
// already no longer show on the descriptor, so a sleep on it must ask this first.
bool DisplayEventsWaiting(SDL_Window* window);
