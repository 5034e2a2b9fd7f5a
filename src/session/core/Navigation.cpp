/*
 * Session navigation as free functions with no shared state. The previous and next steps hand the
 * activation order to its own walk. The talk-screen test reads fixed cells of the visible rows.
 * The talk search steps through session indexes and leaves the per-session test to the caller. The
 * number-box helpers map a typed key to a session number and a possible current holder, sort
 * key-downs into four outcomes, and turn a number back into box text.
 */
#include "session/core/Navigation.h"

#include <mutex>

namespace session {

int StepPrevious(TActivationOrder& order) {
    return StepPreviousIn(order, -1);
}

int StepNext(TActivationOrder& order) {
    return StepNextIn(order, -1);
}

bool IsTalkScreen(TScreenBuffer& screen) {
    std::lock_guard<TRenderGuard> guard(screen.Rendering);
    // Rows 9..13 are read, so at least 14 visible rows must exist and lie inside the buffer; for
    // example, TopRow 990 with RowCount 1000 gives 1004 > 1000 and returns false.
    if (screen.Rows() < 14 || screen.TopRow() + 14 > screen.RowCount()) return false;
    auto cell = [&](int row, int col) -> const TCell& { return screen.ScreenRow(row).Cells[col]; };
    // Row 9's background is the reference for the band test.
    const int b = cell(9, 1).Bg;
    if (cell(10, 1).Bg == b && cell(12, 1).Bg == b && cell(13, 1).Bg == b && cell(11, 1).Bg != b)
        return true;
    for (int r = 9; r <= 12; ++r) {
        const auto c1 = cell(r, 1).Char, c2 = cell(r, 2).Char;
        if ((c1 == '=' && c2 == '=') || (c1 == '-' && c2 == '-')) return true;
    }
    return false;
}

int FindTalkSession(int n, int current, int d, const std::function<bool(int)>& talks) {
    // With zero or one session there is no other session to try.
    if (n <= 1) return -1;
    int i = current;
    for (int k = 0; k < n - 1; ++k) {
        // The double modulo keeps i in 0..n-1 when d is -1; for example, n 5, i 0 gives 4. Only
        // n-1 steps are taken, so current is never tested.
        i = ((n + i + d) % n + n) % n;
        if (talks(i)) return i;
    }
    return -1;
}

TNumberKey DecideNumberKey(char key, int currentNumber, const std::vector<int>& numbers,
                           const std::array<bool, 11>& used) {
    TNumberKey r;
    // For a non-digit, or when there are no sessions, Act stays false and Number stays 0.
    if (key < '0' || key > '9' || numbers.empty()) return r;
    r.Number = key == '0' ? 10 : key - '0';
    // Typing the current number fills Number but leaves Act false.
    if (r.Number == currentNumber) return r;
    r.Act = true;
    // The numbers are scanned only when used marks the number as taken, and the first match wins;
    // if none matches, Holder stays -1.
    if (used[r.Number])
        for (std::size_t j = 0; j < numbers.size(); ++j)
            if (numbers[j] == r.Number) {
                r.Holder = static_cast<int>(j);
                break;
            }
    return r;
}

TNumberBoxKey NumberBoxKeyDown(int vk) {
    if (vk == 27) return TNumberBoxKey::GiveBackFocus;
    // 48..57 are the top-row digits and 96..105 the keypad digits.
    if ((vk >= '0' && vk <= '9') || (vk >= 96 && vk <= 105)) return TNumberBoxKey::Digit;
    switch (vk) {
    case 0:  // no key of the PC keyboard
    case 9:  // Tab
    case 16: // Shift
    case 17: // Ctrl
    case 18: // Alt
    case 20: // Caps Lock
    case 91: // the Windows keys
    case 92:
    case 144: // Num Lock
    case 145: // Scroll Lock
        return TNumberBoxKey::LeaveAlone;
    default:
        return TNumberBoxKey::Refuse;
    }
}

std::string NumberText(int n) {
    if (n == 10) return "0";
    if (n >= 1 && n <= 9) return std::string(1, static_cast<char>('0' + n));
    // Any other value, such as 0 or 11, gives empty text.
    return "";
}

} // namespace session
