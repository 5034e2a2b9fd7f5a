/*
 * Decides how a site is handed to the terminal and builds the text each route needs.
 * ChooseSendRoad chooses the route, and StartArgument builds the link argument for the start
 * route. CutAtCharBoundary trims text to a byte limit without splitting a Big5 pair.
 */
#include "sitelist/core/SendRoad.h"

#include "platform/core/Big5.h"

namespace sitelist {

TSendRoad ChooseSendRoad(bool clientConnected, bool clientWindowKnown, std::string_view address) {
    if (address.empty()) return TSendRoad::None;
    // An address longer than kRecordFieldBytes would not fit the record whole, so it falls through
    // to Start even when a terminal is running.
    if (clientConnected && clientWindowKnown && address.size() <= kRecordFieldBytes)
        return TSendRoad::Record;
    return TSendRoad::Start;
}

// Walks one character at a time, counting a Big5 pair as two bytes, and stops before the first
// character that would pass maxBytes. For example, with maxBytes 3 and "ab" followed by a pair,
// end goes 0, 1, 2, and the pair (next 4) is left out.
std::string CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        // A lead byte that is the text's last byte has no partner and counts as one byte.
        bool pair = win::IsBig5Lead(static_cast<unsigned char>(text[end])) && end + 1 < text.size();
        std::size_t next = end + (pair ? 2 : 1);
        if (next > maxBytes) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

namespace {

// Blanks (and, for the alias, colons) as their full-width forms; Big5 pairs
// pass whole so a second byte is never taken for a blank or colon.
void AppendWide(std::string& out, std::string_view text, bool colons) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (win::IsBig5Lead(c) && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
        } else if (c == ' ') {
            out += "\xA1\x40";
        } else if (c == ':' && colons) {
            out += "\xA1\x47";
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

std::string StartArgument(std::string_view alias, std::string_view address, int port) {
    std::string arg = "telnet://";
    AppendWide(arg, alias, true);
    arg += ';';
    AppendWide(arg, address, false);
    arg += ';';
    arg += std::to_string(port);
    std::string utf8 = win::Big5ToUtf8(arg);
    // The round trip is tested once for the whole argument, so a single pair with no exact UTF-8
    // form sends the entire argument as Big5.
    return win::Utf8ToBig5(utf8) == arg ? utf8 : arg;
}

} // namespace sitelist
