/*
 * Gives each thread a message queue made on first use, and keeps a process-wide table that maps
 * each window handle to its owning thread's queue and a handler, so messages reach windows in the
 * Windows manner. PostMessage queues an entry on the owner's queue. SendMessage runs the handler
 * at once on the owner thread; from another thread it queues an entry and blocks until the owner
 * pumps it. Handles whose tag is not this process's go to the remote hooks instead. A thread
 * drains its queue with ProcessMessages, ProcessQueuedMessages or ProcessSentMessages, and its
 * timers fire after the queued entries in the same pump. WaitMessage blocks until an entry or a
 * quit arrives or the next timer is due; each queueing, quit and timer change also calls the
 * thread's waker.
 */
#include "platform/core/Messages.h"

#include "platform/core/Ticks.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace win {
namespace {

// A SendMessage from another thread waits on one of these.
struct TSyncSend {
    std::mutex M;
    std::condition_variable Cv;
    // Set under M by Dispatch after the work ran; the sender waits on Cv until it is true and
    // reads Result only then.
    bool Done = false;
    LRESULT Result = 0;
};

// A queued item is one of three kinds: a posted message, a cross-thread send (Sync set), or a
// function to run (Call set, plus Sync when its caller waits).
struct TEntry {
    TMessage Msg;
    std::shared_ptr<TSyncSend> Sync;
    // Set for RunOnWindowThread: runs instead of the window's handler.
    std::function<void()> Call;
    // Posted by PostMessageOnce: its key is in the queue's Once set.
    bool Once = false;
    std::uint64_t Seq = 0; // order of queueing, given by Enqueue
    // Sent entries and calls are what ProcessSentMessages takes out early and what
    // QueuedMessageCount skips.
    bool IsSent() const { return Sync || Call; }
};

// Identifies a posted message for PostMessageOnce; two posts are duplicates only when all four
// fields are equal.
struct TMessageKey {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool operator==(const TMessageKey&) const = default;
};

// Folds the four fields together with the multiplier 31, so messages that differ in any one field
// usually land in different buckets.
struct TMessageKeyHash {
    std::size_t operator()(const TMessageKey& k) const {
        std::size_t h = std::hash<HWND>()(k.Wnd);
        h = h * 31 + k.Msg;
        h = h * 31 + std::hash<WPARAM>()(k.WParam);
        return h * 31 + std::hash<LPARAM>()(k.LParam);
    }
};

struct TTimer {
    HWND Wnd;
    UINT_PTR Id;
    UINT Elapse;
    // The tick count at which the timer fires next, always compared through TicksUntil so it keeps
    // working across the tick wrap.
    DWORD Due;
    // Changes at every SetTimer of this id, so a round of due timers can tell
    // a timer another handler restarted from the one it found due.
    std::uint64_t Serial;
};

struct TThreadQueue {
    std::mutex M;
    std::condition_variable Cv;
    std::deque<TEntry> Queue;
    // The messages of PostMessageOnce that wait in Queue.
    std::unordered_set<TMessageKey, TMessageKeyHash> Once;
    // The Seq the next entry gets; ProcessQueuedMessages takes it as its limit so that entries
    // queued during the call wait.
    std::uint64_t NextSeq = 1;
    // Called after each queueing, quit and timer change, so a loop waiting somewhere other than
    // WaitMessage comes back to pump.
    std::function<void()> Waker;
    bool Quit = false;
    int QuitCode = 0;
    std::vector<TTimer> Timers; // touched by the owner thread only
    std::uint64_t NextTimerSerial = 1;
};

struct TWindow {
    // Weak, so a window whose thread has ended yields no queue, and posts to it fail.
    std::weak_ptr<TThreadQueue> Owner;
    // Shared, so Dispatch can keep calling a handler that SetWndMethod replaces meanwhile.
    std::shared_ptr<TWndMethod> Handler;
};

// The window table is never destroyed: detached threads (the window
// channel's listener answering a broadcast) may look windows up until the
// process is gone, after the static destructors have run.
std::mutex& WinMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_map<HWND, TWindow>& Windows() {
    static auto* m = new std::unordered_map<HWND, TWindow>;
    return *m;
}
// The low 32 bits of each handle; it starts at 1, so no handle is 0, which DeallocateHWnd takes as
// no window.
std::atomic<std::uint32_t> gNextHandle{1};

std::mutex gHookMutex;
// Replaced as a whole under gHookMutex; readers copy the pointer, so hooks in use stay alive when
// SetRemoteWindowHooks swaps them.
std::shared_ptr<const TRemoteWindowHooks> gRemoteHooks;

std::shared_ptr<const TRemoteWindowHooks> RemoteHooksFor(HWND wnd) {
    // HWND_BROADCAST goes to the hooks even though its tag may match this process.
    if (HandleTag(wnd) == ProcessHandleTag() && wnd != HWND_BROADCAST) return nullptr;
    std::lock_guard lock(gHookMutex);
    return gRemoteHooks;
}

// The thread's own queue; windows hold only weak pointers to it.
thread_local std::shared_ptr<TThreadQueue> tQueue;

TThreadQueue& OwnQueue() {
    if (!tQueue) tQueue = std::make_shared<TThreadQueue>();
    return *tQueue;
}

// Signed distance so the comparison survives the 32-bit tick wrap.
int TicksUntil(DWORD due, DWORD now) {
    // Example: due 0x00000010 just after a wrap and now 0xFFFFFFF0 give 32, so the timer is still
    // 32 ms away rather than long overdue.
    return static_cast<int>(due - now);
}

void Enqueue(TThreadQueue& q, TEntry entry) {
    std::function<void()> waker;
    {
        std::lock_guard lock(q.M);
        // A PostMessageOnce whose key already waits is dropped here, before it takes a Seq or
        // wakes anyone.
        if (entry.Once) {
            const TMessage& m = entry.Msg;
            if (!q.Once.insert(TMessageKey{m.Hwnd, m.Msg, m.WParam, m.LParam}).second) return;
        }
        entry.Seq = q.NextSeq++;
        q.Queue.push_back(std::move(entry));
        waker = q.Waker;
    }
    q.Cv.notify_all();
    // The waker is copied under the lock and called after it is released, so a waker that takes
    // q.M does not deadlock.
    if (waker) waker();
}

// Takes the first queued entry; false when the queue is empty. Called with
// the queue's lock held.
bool PopLocked(TThreadQueue& q, TEntry& e) {
    if (q.Queue.empty()) return false;
    e = std::move(q.Queue.front());
    q.Queue.pop_front();
    // Taking the entry frees its key, so the same message can be posted once again while this one
    // is being handled.
    if (e.Once) q.Once.erase(TMessageKey{e.Msg.Hwnd, e.Msg.Msg, e.Msg.WParam, e.Msg.LParam});
    return true;
}

// The queue of the thread that owns wnd; null when there is no such window.
std::shared_ptr<TThreadQueue> OwnerOf(HWND wnd) {
    std::lock_guard lock(WinMutex());
    auto it = Windows().find(wnd);
    // Null as well when the owner thread's queue is already gone.
    return it == Windows().end() ? nullptr : it->second.Owner.lock();
}

// Runs one entry on the current thread, then, when a sender waits, sets Done under the sender's
// lock and wakes it.
void Dispatch(TEntry& e) {
    if (e.Call) {
        e.Call();
        // A waiting caller of RunOnWindowThread gets no result, only Done.
        if (e.Sync) {
            std::lock_guard lock(e.Sync->M);
            e.Sync->Done = true;
            e.Sync->Cv.notify_all();
        }
        return;
    }
    std::shared_ptr<TWndMethod> handler;
    {
        std::lock_guard lock(WinMutex());
        auto it = Windows().find(e.Msg.Hwnd);
        if (it != Windows().end()) handler = it->second.Handler;
    }
    // A window freed after queueing runs no handler; a waiting sender then gets Result 0, the
    // value the message was queued with.
    if (handler && *handler) (*handler)(e.Msg);
    if (e.Sync) {
        std::lock_guard lock(e.Sync->M);
        e.Sync->Result = e.Msg.Result;
        e.Sync->Done = true;
        e.Sync->Cv.notify_all();
    }
}

int FireDueTimers(TThreadQueue& q) {
    int fired = 0;
    DWORD now = GetTickCount();
    // Copy: a timer handler may set or kill timers.
    std::vector<TTimer> due;
    for (auto& t : q.Timers) {
        if (TicksUntil(t.Due, now) <= 0) {
            due.push_back(t);
            // The next due time counts from now, not from the old due time, so a late pump fires a
            // timer once instead of catching up: elapse 100, due 1000, pumped at 1250, it fires
            // once and is next due at 1350.
            t.Due = now + t.Elapse;
        }
    }
    for (auto& t : due) {
        // Skip a timer killed by an earlier handler of this round, and one
        // it restarted: that one is due a whole interval from the restart.
        bool alive = false;
        for (auto& cur : q.Timers)
            if (cur.Wnd == t.Wnd && cur.Id == t.Id && cur.Serial == t.Serial) alive = true;
        if (!alive) continue;
        TEntry e;
        // Timers go straight to Dispatch and never through the queue, so they are neither counted
        // nor deduplicated.
        e.Msg = TMessage{t.Wnd, WM_TIMER, t.Id, 0, 0};
        Dispatch(e);
        ++fired;
    }
    return fired;
}

} // namespace

std::uint32_t ProcessHandleTag() {
    // The process id (below 2^22 on Linux) with a random nonce above it, so a
    // later process that gets the same id does not inherit stale handles.
    static std::atomic<std::uint64_t> cached{0}; // pid << 32 | tag
    std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
    std::uint64_t c = cached.load();
    // The cache is keyed by pid, so a forked child, whose pid differs, makes its own tag.
    if (c >> 32 == pid) return static_cast<std::uint32_t>(c);
    std::random_device rd;
    // The nonce, 1 to 511, fills bits 22 to 30; it is never 0, so a tag never equals the bare pid.
    std::uint32_t nonce = 1 + rd() % 511;
    std::uint32_t tag = (nonce << 22) | static_cast<std::uint32_t>(pid & 0x3FFFFF);
    cached.store(pid << 32 | tag);
    return tag;
}

void SetRemoteWindowHooks(TRemoteWindowHooks hooks) {
    std::lock_guard lock(gHookMutex);
    gRemoteHooks = std::make_shared<const TRemoteWindowHooks>(std::move(hooks));
}

HWND AllocateHWnd(TWndMethod handler) {
    // Makes sure tQueue exists before it is stored as the window's owner.
    OwnQueue();
    // The tag sits in the high 32 bits and the counter in the low ones, so handles of different
    // processes differ in their high half.
    HWND h = static_cast<HWND>(ProcessHandleTag()) << 32 | gNextHandle.fetch_add(1);
    std::lock_guard lock(WinMutex());
    Windows()[h] = TWindow{tQueue, std::make_shared<TWndMethod>(std::move(handler))};
    return h;
}

void DeallocateHWnd(HWND wnd) {
    if (!wnd) return;
    std::shared_ptr<TThreadQueue> owner;
    {
        std::lock_guard lock(WinMutex());
        auto it = Windows().find(wnd);
        if (it == Windows().end()) return;
        owner = it->second.Owner.lock();
        Windows().erase(it);
    }
    // Only the calling thread may change its own timer list, so timers are dropped here only when
    // the caller owns the window; timers left elsewhere still fire, and Dispatch finds no handler
    // for the freed handle.
    if (owner && owner == tQueue) {
        auto& timers = owner->Timers;
        std::erase_if(timers, [wnd](const TTimer& t) { return t.Wnd == wnd; });
    }
}

bool IsWindow(HWND wnd) {
    // A remote handle counts as a window only when the hooks have an IsWindow and it answers true.
    if (auto hooks = RemoteHooksFor(wnd)) return hooks->IsWindow && hooks->IsWindow(wnd);
    std::lock_guard lock(WinMutex());
    return Windows().count(wnd) != 0;
}

void SetWndMethod(HWND wnd, TWndMethod handler) {
    std::lock_guard lock(WinMutex());
    auto it = Windows().find(wnd);
    if (it != Windows().end())
        it->second.Handler = std::make_shared<TWndMethod>(std::move(handler));
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Remote hooks without Post make the post fail.
    if (auto hooks = RemoteHooksFor(wnd))
        return hooks->Post && hooks->Post(wnd, msg, wParam, lParam);
    std::shared_ptr<TThreadQueue> owner = OwnerOf(wnd);
    // False when the window is unknown or its thread has ended.
    if (!owner) return false;
    Enqueue(*owner, TEntry{TMessage{wnd, msg, wParam, lParam, 0}, nullptr, {}});
    return true;
}

bool PostMessageOnce(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Remote windows get a plain post, because the Once set covers local queues only.
    if (RemoteHooksFor(wnd)) return PostMessage(wnd, msg, wParam, lParam);
    std::shared_ptr<TThreadQueue> owner = OwnerOf(wnd);
    if (!owner) return false;
    TEntry e{TMessage{wnd, msg, wParam, lParam, 0}, nullptr, {}};
    e.Once = true;
    // Still true when an equal message already waits and this one is dropped.
    Enqueue(*owner, std::move(e));
    return true;
}

int QueuedMessageCount(HWND wnd, UINT msg, LPARAM lParam) {
    std::shared_ptr<TThreadQueue> owner = OwnerOf(wnd);
    if (!owner) return 0;
    std::lock_guard lock(owner->M);
    // Counts posted messages only, matching window, message and lParam but ignoring wParam.
    return static_cast<int>(
        std::count_if(owner->Queue.begin(), owner->Queue.end(), [&](const TEntry& e) {
            return !e.IsSent() && e.Msg.Hwnd == wnd && e.Msg.Msg == msg && e.Msg.LParam == lParam;
        }));
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto hooks = RemoteHooksFor(wnd))
        return hooks->Send ? hooks->Send(wnd, msg, wParam, lParam) : 0;
    std::shared_ptr<TThreadQueue> owner = OwnerOf(wnd);
    if (!owner) return 0;
    TEntry e{TMessage{wnd, msg, wParam, lParam, 0}, nullptr, {}};
    // On the owner thread the handler runs at once, ahead of anything already posted.
    if (owner == tQueue) {
        Dispatch(e);
        return e.Msg.Result;
    }
    auto sync = std::make_shared<TSyncSend>();
    e.Sync = sync;
    // Otherwise the caller blocks, with no timeout, until the owner thread dispatches the entry
    // from one of its pump functions.
    Enqueue(*owner, std::move(e));
    std::unique_lock lock(sync->M);
    sync->Cv.wait(lock, [&] { return sync->Done; });
    return sync->Result;
}

bool RunOnWindowThread(HWND wnd, std::function<void()> fn, bool wait) {
    std::shared_ptr<TThreadQueue> owner = OwnerOf(wnd);
    if (!owner) return false;
    if (owner == tQueue) {
        fn();
        return true;
    }
    // WM_NULL only marks the entry; Dispatch runs Call instead of any handler.
    TEntry e{TMessage{wnd, WM_NULL, 0, 0, 0}, nullptr, std::move(fn)};
    std::shared_ptr<TSyncSend> sync;
    // Without wait the call returns as soon as the entry is queued.
    if (wait) e.Sync = sync = std::make_shared<TSyncSend>();
    Enqueue(*owner, std::move(e));
    if (sync) {
        std::unique_lock lock(sync->M);
        sync->Cv.wait(lock, [&] { return sync->Done; });
    }
    return true;
}

int ProcessSentMessages() {
    auto& q = OwnQueue();
    int handled = 0;
    for (;;) {
        TEntry e;
        {
            std::lock_guard lock(q.M);
            // Takes sent entries and calls from anywhere in the queue, oldest first, and leaves
            // posted messages in their order; no timers fire here.
            auto it = std::find_if(q.Queue.begin(), q.Queue.end(),
                                   [](const TEntry& x) { return x.IsSent(); });
            if (it == q.Queue.end()) break;
            e = std::move(*it);
            q.Queue.erase(it);
        }
        Dispatch(e);
        ++handled;
    }
    return handled;
}

std::vector<HWND> EnumWindows() {
    std::vector<HWND> all;
    {
        std::lock_guard lock(WinMutex());
        all.reserve(Windows().size());
        for (auto& [h, w] : Windows())
            all.push_back(h);
    }
    // Sorted into ascending handle order, which within this process is allocation order.
    std::sort(all.begin(), all.end());
    return all;
}

void PostQuitMessage(int exitCode) {
    auto& q = OwnQueue();
    std::function<void()> waker;
    {
        std::lock_guard lock(q.M);
        // Quit is a flag, not an entry: WaitMessage wakes on it, and a second call before TakeQuit
        // only replaces the code.
        q.Quit = true;
        q.QuitCode = exitCode;
        waker = q.Waker;
    }
    q.Cv.notify_all();
    if (waker) waker();
}

bool TakeQuit(int* exitCode) {
    auto& q = OwnQueue();
    std::lock_guard lock(q.M);
    if (!q.Quit) return false;
    // Cleared when read, so each PostQuitMessage is reported once.
    q.Quit = false;
    if (exitCode) *exitCode = q.QuitCode;
    return true;
}

namespace {

// Handles queued entries older than `end` (in queueing order), at most max
// of them, then the due timers.
int HandleQueued(TThreadQueue& q, std::uint64_t end, int max) {
    int handled = 0;
    while (handled < max) {
        TEntry e;
        {
            std::lock_guard lock(q.M);
            // The Seq test comes first, so an entry queued at or after end stays, even when max
            // leaves room.
            if (q.Queue.empty() || q.Queue.front().Seq >= end || !PopLocked(q, e)) break;
        }
        // The lock is released while the entry runs, so its handler can post to this same queue.
        Dispatch(e);
        ++handled;
    }
    // Timers fire after the queued entries, even when max stopped the loop.
    return handled + FireDueTimers(q);
}

} // namespace

int ProcessMessages() {
    // Bounded, so a handler that keeps posting to itself cannot hold the
    // caller here forever; the rest waits for the next call.
    constexpr int kMaxPerCall = 100000;
    return HandleQueued(OwnQueue(), UINT64_MAX, kMaxPerCall);
}

int ProcessQueuedMessages() {
    auto& q = OwnQueue();
    std::uint64_t end;
    {
        std::lock_guard lock(q.M);
        // Everything queued from here on, posts made by the handlers this call runs included,
        // waits for the next call.
        end = q.NextSeq;
    }
    return HandleQueued(q, end, INT_MAX);
}

int NextTimerDueMs() {
    auto& q = OwnQueue();
    // -1 means no timers; an overdue timer counts as 0.
    if (q.Timers.empty()) return -1;
    DWORD now = GetTickCount();
    int best = -1;
    for (auto& t : q.Timers) {
        int d = TicksUntil(t.Due, now);
        if (d < 0) d = 0;
        if (best < 0 || d < best) best = d;
    }
    return best;
}

bool WaitMessage(int timeoutMs) {
    auto& q = OwnQueue();
    int timerMs = NextTimerDueMs();
    int wait = timeoutMs;
    // The wait is the shorter of the timeout and the next timer; a negative timeout with no timer
    // waits without limit. Example: timeout 500 with a timer due in 20 waits 20 ms.
    if (timerMs >= 0 && (wait < 0 || timerMs < wait)) wait = timerMs;
    std::unique_lock lock(q.M);
    auto ready = [&] { return !q.Queue.empty() || q.Quit; };
    if (ready()) return true;
    if (wait < 0) {
        q.Cv.wait(lock, ready);
        return true;
    }
    if (q.Cv.wait_for(lock, std::chrono::milliseconds(wait), ready)) return true;
    // After a timeout, only a timer that has become due makes the result true, telling the caller
    // to pump.
    lock.unlock();
    return NextTimerDueMs() == 0;
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        ProcessMessages();
        if (pred()) return true;
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
        // A timeout of 0 or less pumps once and returns pred.
        if (elapsed >= timeoutMs) return pred();
        int left = timeoutMs - static_cast<int>(elapsed);
        // Waits at most 10 ms at a time, so pred, which may depend on other threads, is rechecked
        // at least that often even when nothing is posted.
        WaitMessage(left < 10 ? left : 10);
    }
}

UINT_PTR SetTimer(HWND wnd, UINT_PTR id, UINT elapseMs) {
    // The timer is kept in the calling thread's queue and fires in that thread's pump.
    if (!IsWindow(wnd)) return 0;
    auto& q = OwnQueue();
    DWORD due = GetTickCount() + elapseMs;
    for (auto& t : q.Timers) {
        // The same window and id restart the timer with the new interval and a new Serial, so
        // FireDueTimers skips a stale copy it found due.
        if (t.Wnd == wnd && t.Id == id) {
            t.Elapse = elapseMs;
            t.Due = due;
            t.Serial = q.NextTimerSerial++;
            // Wakes a waiting loop so it can shorten its wait to the new due time.
            if (q.Waker) q.Waker();
            return id;
        }
    }
    q.Timers.push_back(TTimer{wnd, id, elapseMs, due, q.NextTimerSerial++});
    if (q.Waker) q.Waker();
    return id;
}

bool KillTimer(HWND wnd, UINT_PTR id) {
    auto& q = OwnQueue();
    // Only the calling thread's timers are searched.
    auto n = std::erase_if(q.Timers, [&](const TTimer& t) { return t.Wnd == wnd && t.Id == id; });
    return n > 0;
}

void SetThreadWaker(std::function<void()> waker) {
    auto& q = OwnQueue();
    std::lock_guard lock(q.M);
    // Enqueue calls the waker on the posting thread, so it must be callable from any thread.
    q.Waker = std::move(waker);
}

} // namespace win
