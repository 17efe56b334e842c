// Window tests run under the offscreen platform and must leave no window open.
#include "image/qt_picture_loader.h"
#include "ui/qt_window_support.h"

#include <QApplication>
#include <QImageReader>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class NoWindowLeftOpen : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo &info) override
    {
        QCoreApplication::processEvents();
        QStringList open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                open << w->objectName() + QLatin1Char('/') + w->windowTitle();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(open.isEmpty()) << info.name() << " left windows open: " << open.join(", ").toStdString();
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows follow the desktop's language when none is stored: the tests read the same whatever
    // the machine's (a test that needs one sets it).
    for (const char *name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        qunsetenv(name);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    perimo::installFontSubstitutes();
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb); // as the program does
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new NoWindowLeftOpen);
    return RUN_ALL_TESTS();
}
