// Tests that need no display (the picture loader, perimo-cli) run under a bare QCoreApplication.
#include "image/qt_picture_loader.h"

#include <QCoreApplication>
#include <QImageReader>
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    // Whatever the caller set, no platform plugin may be needed to decode a picture.
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb); // as the program does
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
