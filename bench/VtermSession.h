// libvterm with its screen layer and a 1000-line scroll-back ring: the
// yardstick the interpreter benchmarks compare our engine with.
#pragma once
#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct TVtermSession {
    static constexpr int Lines = 1000;
    VTerm* Vt;
    VTermScreen* Screen;
    std::vector<VTermScreenCell> Ring;
    // Row that the next pushed line overwrites; it wraps from 999 back to 0, so once the ring is
    // full the oldest line is replaced.
    int Next = 0;

    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        auto* s = static_cast<TVtermSession*>(user);
        // Lines wider than 80 are cut to 80 so the copy stays inside its row; a narrower line
        // leaves that row's tail from the line stored there before.
        const int n = std::min(cols, 80);
        std::memcpy(&s->Ring[static_cast<std::size_t>(s->Next) * 80], cells,
                    sizeof(VTermScreenCell) * n);
        s->Next = (s->Next + 1) % Lines;
        return 1;
    }

    TVtermSession() : Ring(static_cast<std::size_t>(Lines) * 80) {
        Vt = vterm_new(24, 80);
        // UTF-8 decoding is off, so input bytes such as Big5 are taken one at a time.
        vterm_set_utf8(Vt, 0);
        Screen = vterm_obtain_screen(Vt);
        // Built once and shared by every session; only the scroll-back push callback is set, and
        // the others stay zero.
        static VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.sb_pushline = &TVtermSession::PushLine;
            return c;
        }();
        vterm_screen_set_callbacks(Screen, &callbacks, this);
        vterm_screen_reset(Screen, 1);
    }
    ~TVtermSession() { vterm_free(Vt); }
};
