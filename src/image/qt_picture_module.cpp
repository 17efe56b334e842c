// The module perimo_picture.so: Qt's picture reader behind picture_module.h's entry points, for
// perimo-cli, which loads it only when a file needs it and so starts without Qt Gui.
#include "image/qt_picture_decode.h"

#include <QImageReader>
#include <mutex>

extern "C" {

__attribute__((visibility("default"))) int perimo_picture_interface()
{
    return kPerimoPictureInterface;
}

__attribute__((visibility("default"))) int perimo_picture_decode(
    const PerimoPictureRequest *request, PerimoPicture *picture)
{
    // The program's allocation limit, given once: jobs decode in several threads at a time.
    static std::once_flag limitSet;
    std::call_once(limitSet, [&] { QImageReader::setAllocationLimit(request->limitMb); });
    return perimo::decodeWithQt(*request, *picture);
}
}
