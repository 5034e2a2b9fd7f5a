// vterm_feed: the yardstick for screendump as a whole process. Feeds the
// bytes of the files through libvterm with its screen layer and a 1000-line
// scroll-back ring, in reads of 4 KiB as the network delivers them, and
// prints the bottom screen row's first cell so the work cannot be skipped.
//
//   vterm_feed FILE...
#include "VtermSession.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vterm_feed FILE...\n");
        return 2;
    }
    std::string bytes;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "vterm_feed: cannot read %s\n", argv[i]);
            return 1;
        }
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TVtermSession s;
    constexpr std::size_t ReadSize = 4096;
    for (std::size_t at = 0; at < bytes.size(); at += ReadSize)
        vterm_input_write(s.Vt, bytes.data() + at, std::min(ReadSize, bytes.size() - at));
    VTermScreenCell cell{};
    vterm_screen_get_cell(s.Screen, VTermPos{23, 0}, &cell);
    std::printf("%u %d\n", cell.chars[0], s.Next);
    return 0;
}
