#pragma once

#include "forms/picture.h"

// The windows' own pictures, compiled into the program (src/assets). Each is
// decoded once and shared by every picture box that shows it. On a screen
// scaled more than 1x the picture drawn at twice the size ("name@2x") is
// used where there is one, at pixel ratio 2, so it takes its design size;
// the window icon gives its 32-pixel image for its 16-pixel one.
forms::PicturePtr designPicture(const char *name);
// The same for a screen of the given pixel ratio.
forms::PicturePtr designPicture(const char *name, double screenPixelRatio);
