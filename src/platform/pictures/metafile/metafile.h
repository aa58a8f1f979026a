#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures {

// Windows metafiles (placeable and plain WMF) and enhanced metafiles (EMF),
// played onto a QPainter at their natural size.

bool looksLikeWmf(const QByteArray &data);
bool looksLikeEmf(const QByteArray &data);

// Renders a WMF or EMF at its natural size. A file that is not a metafile
// the player accepts, or that asks for absurd work, is a forms::RuntimeError.
QImage renderMetafile(const QByteArray &data);

} // namespace pictures
