#pragma once

#include "picture_format.h"

namespace pictures {

// The rows of the table of formats, each defined in its format's own file.
extern const PictureFormat wmfFormat;
extern const PictureFormat emfFormat;
extern const PictureFormat jpegFormat;
extern const PictureFormat bmpFormat;
extern const PictureFormat gifFormat;
extern const PictureFormat iconFormat;

} // namespace pictures
