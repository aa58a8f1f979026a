#pragma once

#include "forms/picture.h"

namespace forms {
class Window;
}

// The windows' own pictures, compiled into the program (src/assets). Each is
// decoded once and shared by every picture box that shows it. On a screen
// scaled more than 1x the picture drawn at twice the size ("name@2x") is
// used where there is one, at pixel ratio 2, so it takes its design size;
// the window icon gives its 32-pixel image for its 16-pixel one.
forms::PicturePtr designPicture(const char *name);
// The same for a screen of the given pixel ratio.
forms::PicturePtr designPicture(const char *name, double screenPixelRatio);
// The picture, if it is one of the windows' own, as the set for a screen of
// the given pixel ratio has it (the same one where it already is); nullptr
// for any other picture.
forms::PicturePtr designPictureFor(const forms::PicturePtr &picture, double screenPixelRatio);
// The window, its icon and every picture box of it that shows one of the
// windows' own pictures take them from the set for a screen of this ratio.
// A box without Stretch keeps its size: both sets take the design size.
void chooseDesignPictures(forms::Window &window, double screenPixelRatio);
