#pragma once

#include "forms/picture.h"

// The windows' own pictures, compiled into the program (src/assets). Each is
// decoded once and shared by every picture box that shows it.
forms::PicturePtr designPicture(const char *name);
