#include "platform/SignalClose.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace win {
namespace {

int gPipe[2] = {-1, -1};

// Set before main runs, so it outlives the exit handler that calls it.
std::function<void()> gOnExit;

void RunOnExit() {
    // Only from the GUI thread: it is the one that owns the window's objects
    // and the one the toolkit ends the process from.
    if (!gOnExit || !qApp || QThread::currentThread() != qApp->thread()) return;
    std::exchange(gOnExit, {})();
}

// How many TEndAtOnceOnSignals live.
std::atomic<int> gEndAtOnce{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe work here: one byte into the pipe, or the end.
void OnSignal(int) {
    if (gEndAtOnce.load() > 0) ::_exit(0);
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(gPipe[1], &b, 1);
}

} // namespace

void CloseOnSignals(std::function<void()> onClose) {
    if (gPipe[0] >= 0 || !qApp) return;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [onClose] {
        char buf[64];
        while (::read(gPipe[0], buf, sizeof buf) > 0) {
        }
        onClose();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    // A write to the display's socket after the display went away must fail
    // with EPIPE, not end the process on the spot: the toolkit then sees the
    // broken connection and exits through SaveOnExit's hook. A handler (not
    // SIG_IGN) so that programs started from here get the default back.
    struct sigaction pipe {};
    pipe.sa_handler = [](int) {};
    sigemptyset(&pipe.sa_mask);
    ::sigaction(SIGPIPE, &pipe, nullptr);
    // Log-out: the session manager asks the program to save its data first.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                         [onClose](QSessionManager&) { onClose(); });
}

void SaveOnExit(std::function<void()> onExit) {
    static const bool registered = std::atexit(RunOnExit) == 0;
    (void)registered;
    gOnExit = std::move(onExit);
}

TEndAtOnceOnSignals::TEndAtOnceOnSignals() {
    ++gEndAtOnce;
}

TEndAtOnceOnSignals::~TEndAtOnceOnSignals() {
    --gEndAtOnce;
}

bool CloseSignalPending() {
    if (gPipe[0] < 0) return false;
    pollfd p{gPipe[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

} // namespace win
