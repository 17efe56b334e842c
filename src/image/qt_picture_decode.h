// Qt's picture reader as the loader uses it for every file the fast readers decline, behind the C
// interface of picture_module.h: built into the window's picture library and, alone with Qt Gui,
// into the module perimo_picture.so that perimo-cli loads when a file needs it.
#pragma once

#include "image/picture_module.h"

namespace perimo {

// Decodes the request's file with QImageReader under its current allocation limit, converts it to
// RGB32 (transparent pixels over the background) and hands the image over in `picture`. Answers a
// PerimoPictureStatus; never throws.
int decodeWithQt(const PerimoPictureRequest &request, PerimoPicture &picture);

} // namespace perimo
