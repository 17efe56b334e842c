// Layout expectations stated as the design's twips, converted by the windows' own twips per pixel.
#pragma once

#include "common/twips.h"

#include <QRect>
#include <QSize>

namespace perimo::test {

// A control's design rectangle (left, top, width, height in twips) in pixels.
inline QRect twipsRect(const TwipsPerPixel &t, double left, double top, double width, double height)
{
    return QRect(t.pixelsX(left), t.pixelsY(top), t.pixelsX(width), t.pixelsY(height));
}

// A window's design size in twips, in pixels.
inline QSize twipsSize(const TwipsPerPixel &t, double width, double height)
{
    return QSize(t.pixelsX(width), t.pixelsY(height));
}

} // namespace perimo::test
