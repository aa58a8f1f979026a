#pragma once

#include <QByteArray>

namespace qtui {

// The ICC profile the X display publishes for its first screen (the
// _ICC_PROFILE property of the root window, as colour-management daemons
// set it); empty where there is none, or the platform is not X11.
QByteArray displayColourProfile();

} // namespace qtui
