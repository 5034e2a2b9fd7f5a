// Ends the program the way closing its main window does when the system
// asks: SIGTERM, SIGINT and SIGHUP, and the desktop's log-out, call the
// given handler on the GUI thread.
#pragma once
#include <functional>

namespace win {

// Call once on the GUI thread after the QApplication exists. onClose runs
// on the GUI thread for each request (a signal or a log-out).
void CloseOnSignals(std::function<void()> onClose);

// True when a signal came that the event loop has not yet acted on: for
// steps before the loop runs (reading big settings files at start-up), which
// check it between steps and end the start.
bool CloseSignalPending();

// While one lives, a signal ends the process with status 0, before the
// close runs: for the long reading steps of a start, when nothing of the
// user's can have changed yet and a half-read file must not be written
// back. A step that ends within a quarter of a second of its start (every
// ordinary start) is not cut: its signal is acted on after it, as before,
// and the close saves; a longer one ends at once, or a second after a
// signal that came early in it. A signal that came before it was made is
// left to the caller (see CloseSignalPending).
class TEndAtOnceOnSignals {
public:
    TEndAtOnceOnSignals();
    ~TEndAtOnceOnSignals();
    TEndAtOnceOnSignals(const TEndAtOnceOnSignals&) = delete;
    TEndAtOnceOnSignals& operator=(const TEndAtOnceOnSignals&) = delete;
};

// The display can go away under the program (the X server ends, a remote
// link drops): the toolkit then ends the process with exit() and no close
// handler runs. onExit runs once from that exit, on the GUI thread, while
// the window's objects still stand; pass an empty function once the window
// has closed (or is about to be destroyed) so a normal end does not call it.
void SaveOnExit(std::function<void()> onExit);

} // namespace win
