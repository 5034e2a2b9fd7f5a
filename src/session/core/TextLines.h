// Text files read as lines, and the bytes an upload sends.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace textlines {

// The line rule of the text files the programs read (script files, trace
// files, the site list; profile files follow it too, in their own parser):
// CR LF, LF or a lone CR end a line, a final line without an end is kept,
// and an end at the very end of the file adds no empty line. When given,
// *endsWithLineEnd tells whether the last line had an end (true for no
// bytes), so a writer can give the file back as it was.
//
// Other texts have other rules, on purpose: desktop files split at LF alone
// (win::DesktopLines), and text pasted or typed into a session keeps a lone
// CR inside its line and a final end gives an empty last line, as an edit
// control splits it (win::EditLines).
std::vector<std::string> SplitLines(std::string_view text, bool* endsWithLineEnd = nullptr);

// The bytes an upload sends: every line but the last followed by one CR,
// the line bytes themselves untouched.
std::string UploadBytes(std::string_view fileText);

} // namespace textlines
