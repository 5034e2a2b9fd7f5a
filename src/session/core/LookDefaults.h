// Defaults the program-wide look (Brannoc.ini) and each site's look
// (Directory.ini) share, so the two files, the connect and the dialogs that
// edit them agree.
#pragma once

// How see-through the background picture or the tint is, in percent, when
// nothing says otherwise.
inline constexpr int kDefaultTransparency = 20;

// How the background picture is placed when nothing says otherwise: 3, fit
// and tiled (the screen's TBackgroundStyle numbering).
inline constexpr int kDefaultPictureStyle = 3;
