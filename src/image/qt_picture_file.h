// Decoding a picture file into the Picture the program reads, with Qt Core alone: the fast readers
// first, Qt's reader (picture_module.h) for every file they decline, in this process (the window) or
// through the module perimo_picture.so loaded when a file first needs it (perimo-cli).
#pragma once

#include "image/picture.h"
#include "image/picture_module.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <memory>

namespace perimo {

// The most memory, in megabytes, that decoding one picture may take; a header that claims more is
// refused as a load failure. Enough for pictures of about 60 megapixels with a second copy.
constexpr int kPictureMemoryLimitMb = 512;

// Which readers may be used: the fast ones first, Qt's for what they decline (the program's choice),
// or Qt's alone (to compare the two).
enum class PictureReaders { Fast, QtOnly };

struct PictureFile
{
    std::shared_ptr<const Picture> picture;
    // The file stops before its format's end (pictureReachesItsEnd): its missing part decoded as
    // the decoder fills it, so the caller asks before the picture is used.
    bool incomplete = false;
    // Incomplete because the JPEG's coded data is damaged inside a full-length file (jpegEnd), not
    // because the file was cut short.
    bool damaged = false;
};

// Qt's reader as a loader reaches it: its allocation limit in megabytes (0: none), and its decoder,
// asked only for a file the fast readers decline (it may throw IoError when it cannot be had).
struct QtPictureReader
{
    int (*limitMb)();
    PerimoPictureDecode (*decoder)();
};

// Qt's reader from the module, under kPictureMemoryLimitMb: perimo-cli's.
QtPictureReader moduleQtReader();

// Loads a BMP, GIF, JPEG or PNG file, chosen by its content. Transparent pixels show `background`
// (a colour of common/colour.h). Throws IoError when the file cannot be read or decoded, or when the
// picture it claims would exceed the allocation limit. A GIF, JPEG or PNG cut short loads, marked
// incomplete.
PictureFile readPictureFile(
    const QString &path, std::int32_t background, PictureReaders readers, const QtPictureReader &qt);

// A line Qt's picture readers write (libpng's and libjpeg's notes on a damaged file): both programs
// tie such lines to the picture being read, or keep them out.
inline bool fromPictureReaders(const QMessageLogContext &context)
{
    return context.category && QByteArray(context.category).startsWith("qt.gui.imageio");
}

// readPictureFile with transparent pixels showing the empty preview surface's grey, through the
// module: as perimo-cli reads its pictures.
PictureFile readPictureFile(const QString &path);

} // namespace perimo
