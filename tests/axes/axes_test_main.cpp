// The axis finder's tests draw their graphs with Qt's painter, so they need a QGuiApplication; the
// offscreen platform serves, with no display.
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
