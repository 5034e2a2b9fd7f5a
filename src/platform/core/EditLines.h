// The line rule of text typed or pasted into a session, as a multi-line
// edit control without word wrap splits it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace win {

// CR LF or a bare LF (as the clipboards of this system carry it) ends a
// line; a lone CR stays inside its line, and an end at the very end of the
// text gives an empty last line (the caret stands on a new line). Unlike
// the text files' rule (textlines::SplitLines), which takes a lone CR as an
// end and drops a final empty line, and the desktop files' (DesktopLines),
// which ends lines at LF alone. Always at least one line.
std::vector<std::string> EditLines(std::string_view text);

} // namespace win
