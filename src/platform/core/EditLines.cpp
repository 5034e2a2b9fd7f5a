/*
 * Builds edit-control lines byte by byte, starting a new string at each line end and copying every
 * other byte into the current last line.
 */
#include "platform/core/EditLines.h"

namespace win {

std::vector<std::string> EditLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

} // namespace win
