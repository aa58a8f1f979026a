#pragma once

#include "forms/element.h"
#include "forms/number_text.h"

namespace view {

// A fixation toggle's Tag as a number: "0" off, "1" for fit mode on, the
// recorded zoom text for percent mode on. A tag that is not a number is a
// RuntimeError.
inline double tagValue(const forms::Element &toggle)
{
    return forms::textToNumber(toggle.Tag());
}

} // namespace view
