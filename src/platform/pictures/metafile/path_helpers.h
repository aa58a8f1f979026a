/*
 * Wraps a rectangle as a closed path for code that takes paths.
 */
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace pictures::metafile {

inline QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

} // namespace pictures::metafile
