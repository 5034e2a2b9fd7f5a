#include "platform/SignalClose.h"

#include <QGuiApplication>
#include <QMessageLogContext>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

QtMessageHandler gPreviousHandler = nullptr;

// The toolkit says "The X11 connection broke" just before it calls exit():
// the save runs here, ahead of the exit, while every object of the GUI
// thread (its per-thread converters too, which exit() destroys before the
// exit hooks run) still stands. The exit hook stays for any other road.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (gPreviousHandler)
        gPreviousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        RunOnExit();
}

// How many TEndAtOnceOnSignals live, and when the outermost began.
std::atomic<int> gEndAtOnce{0};
std::atomic<long long> gEndAtOnceSince{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<long long>::is_always_lock_free);

// A reading step shorter than this finishes before a signal is acted on,
// so the close that follows saves as it always did; only a longer one is
// cut short (at once, or by the alarm a second after an early signal).
constexpr long long kEndAtOnceAfterMs = 250;

long long NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t); // async-signal-safe
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Only async-signal-safe work here: one byte into the pipe, an alarm, or
// the end.
void OnSignal(int) {
    if (gEndAtOnce.load() > 0) {
        if (NowMs() - gEndAtOnceSince.load() >= kEndAtOnceAfterMs) ::_exit(0);
        ::alarm(1); // still reading a second from now: end then
    }
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(gPipe[1], &b, 1);
}

void OnAlarm(int) {
    if (gEndAtOnce.load() > 0) ::_exit(0);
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
    struct sigaction alarmed {};
    alarmed.sa_handler = OnAlarm;
    sigemptyset(&alarmed.sa_mask);
    ::sigaction(SIGALRM, &alarmed, nullptr);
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
    static const bool registered = [] {
        gPreviousHandler = qInstallMessageHandler(OnToolkitMessage);
        return std::atexit(RunOnExit) == 0;
    }();
    (void)registered;
    gOnExit = std::move(onExit);
}

TEndAtOnceOnSignals::TEndAtOnceOnSignals() {
    if (gEndAtOnce.load() == 0) gEndAtOnceSince = NowMs();
    ++gEndAtOnce;
}

TEndAtOnceOnSignals::~TEndAtOnceOnSignals() {
    if (--gEndAtOnce == 0) ::alarm(0); // the step ended before the alarm
}

bool CloseSignalPending() {
    if (gPipe[0] < 0) return false;
    pollfd p{gPipe[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

} // namespace win
