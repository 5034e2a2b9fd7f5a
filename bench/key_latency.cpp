// key_latency: time from a key sent through the X server to the pixels of
// its echo on the screen.
//
//   key_latency KEYS [MIN_GAP_MS MAX_GAP_MS]
//
// The terminal under test is focused and connected to a peer
// (bench/key_latency_peer.py) that answers every key with a block at the
// top left of the screen, red and blue in turn, and starts with a red one.
// This program finds the red block on the root window, clicks it to give
// the screen the keyboard, then KEYS times:
// sends the key 'a' through the XTest extension (as a keyboard does), and
// reads the block's middle pixel until its colour changes; between keys it
// waits a random MIN_GAP_MS..MAX_GAP_MS (default 40..90), so that keys do
// not keep one phase to other output. Prints the median, p90, p99 and
// maximum in ms, and how many echoes did not come within a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The XTest call, found at run time: the library ships without its header
// on some systems.
using FakeKeyFn = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotionFn = int (*)(Display*, int, int, int, unsigned long);
using FakeButtonFn = int (*)(Display*, unsigned int, Bool, unsigned long);

unsigned long PixelAt(Display* dpy, Window root, int x, int y) {
    XImage* img = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return ~0UL;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

// The peer's red (0xAA0000, as the display's depth rounds it).
bool IsRed(unsigned long p) {
    return ((p >> 16) & 0xFF) >= 0x90 && ((p >> 8) & 0xFF) < 0x20 && (p & 0xFF) < 0x20;
}

// The middle of the red block the peer drew first: the top-most run of red
// pixels wide enough not to be part of an icon, and as far down as it goes.
bool FindBlock(Display* dpy, Window root, int& x, int& y) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, root, &a);
    XImage* img = XGetImage(dpy, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return false;
    bool found = false;
    for (int py = 0; py < a.height && !found; ++py) {
        for (int px = 0; px < a.width && !found; ++px) {
            int end = px;
            while (end < a.width && IsRed(XGetPixel(img, end, py)))
                ++end;
            if (end - px < 16) {
                px = end;
                continue;
            }
            x = (px + end) / 2;
            int bottom = py;
            while (bottom + 1 < a.height && IsRed(XGetPixel(img, x, bottom + 1)))
                ++bottom;
            y = (py + bottom) / 2;
            found = true;
        }
    }
    XDestroyImage(img);
    return found;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_latency KEYS [MIN_GAP_MS MAX_GAP_MS]\n");
        return 2;
    }
    const int keys = std::max(1, std::atoi(argv[1]));
    const int minGap = argc > 3 ? std::atoi(argv[2]) : 40;
    const int maxGap = std::max(minGap, argc > 3 ? std::atoi(argv[3]) : 90);

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "key_latency: no display\n");
        return 1;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fakeKey = xtst ? reinterpret_cast<FakeKeyFn>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    auto fakeMotion =
        xtst ? reinterpret_cast<FakeMotionFn>(dlsym(xtst, "XTestFakeMotionEvent")) : nullptr;
    auto fakeButton =
        xtst ? reinterpret_cast<FakeButtonFn>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
    if (!fakeKey || !fakeMotion || !fakeButton) {
        std::fprintf(stderr, "key_latency: the XTest library (libXtst.so.6) is missing\n");
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    int x = 0, y = 0;
    bool found = false;
    for (int i = 0; i < 100 && !(found = FindBlock(dpy, root, x, y)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!found) {
        std::fprintf(stderr, "key_latency: the peer's red block is not on the screen\n");
        return 1;
    }
    // The screen takes the keys as after a user's click on it; the pointer
    // then moves away so that no hover frames a link.
    fakeMotion(dpy, -1, x, y, 0);
    fakeButton(dpy, 1, True, 0);
    fakeButton(dpy, 1, False, 0);
    fakeMotion(dpy, -1, 0, 0, 0);
    XFlush(dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const unsigned int code = XKeysymToKeycode(dpy, XK_a);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap(minGap, maxGap);
    std::vector<double> ms;
    int lost = 0;
    unsigned long shown = PixelAt(dpy, root, x, y);
    for (int k = 0; k < keys; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
        const Clock::time_point t0 = Clock::now();
        fakeKey(dpy, code, True, 0);
        fakeKey(dpy, code, False, 0);
        XFlush(dpy);
        bool changed = false;
        while (Clock::now() - t0 < std::chrono::seconds(1)) {
            const unsigned long p = PixelAt(dpy, root, x, y);
            if (p != shown) {
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                shown = p;
                changed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (!changed) {
            ++lost;
            shown = PixelAt(dpy, root, x, y);
        }
    }
    XCloseDisplay(dpy);
    if (ms.empty()) {
        std::printf("no echo seen (%d keys)\n", keys);
        return 1;
    }
    std::printf("%zu keys: median %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms, lost %d\n",
                ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.9), Percentile(ms, 0.99),
                Percentile(ms, 1.0), lost);
    return 0;
}
