// ペリモ's entry point: the program folder, the screen's twips and the main window.
#include "app/main_window.h"
#include "image/qt_picture_loader.h"
#include "ui/qt_desktop_prompts.h"
#include "ui/qt_window_support.h"

#include <QApplication>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ペリモ"));
    // A picture whose header claims a huge size is refused instead of exhausting memory.
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb);
    perimo::installFontSubstitutes();

    perimo::QtPrompts prompts;
    perimo::AppContext context { QCoreApplication::applicationDirPath().toStdString(), perimo::screenTwips(),
        prompts, [] {
            // Every file the program writes is flushed before the event loop runs, so nothing
            // written is lost by leaving at once.
            std::fflush(nullptr);
            std::_Exit(0);
        } };
    perimo::Form1 form1(context);
    form1.show();
    return QApplication::exec();
}
