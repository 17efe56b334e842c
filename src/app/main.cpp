// ペリモ's entry point: the command line, the folder of the program's files, the screen's twips and the
// main window.
#include "app/main_window.h"
#include "app/qt_command_line.h"
#include "common/paths.h"
#include "common/version.h"
#include "image/qt_picture_loader.h"
#include "ui/qt_desktop_prompts.h"
#include "ui/qt_language.h"
#include "ui/qt_window_support.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// PM.ini and temp.te_: beside the program in the development build; in a build made for installing,
// whose program folder is not writable, in the user's data folder, made on first start. When it
// cannot be made, writing there fails and is reported like a read-only program folder.
std::filesystem::path dataFolder()
{
#ifdef PERIMO_USER_DATA
    std::filesystem::path folder = perimo::userDataFolder(
        qEnvironmentVariable("XDG_DATA_HOME").toStdString(), QDir::homePath().toStdString());
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
#else
    return QCoreApplication::applicationDirPath().toStdString();
#endif
}

// The line that says how to start where no display opens, in the program's language; made while the
// command line is read, as the handler below runs when no translation is installed.
QByteArray noDisplayText;

// Only while the application is being made: Qt ends the program when it cannot open the display it
// was given; say how to start it instead of aborting.
void noDisplayHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
        return;
    }
    std::fputs(noDisplayText.constData(), stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("ペリモ"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(perimo::kVersionText));
    std::filesystem::path folder;
    {
        const QCoreApplication commandLine(argc, argv);
        folder = dataFolder();
        // --help, --version and the line without a display speak the language the windows will.
        perimo::LanguageSwitch language;
        try {
            language.apply(perimo::startingLanguage(folder));
        } catch (const std::exception &) {
            // The texts stay as they are written.
        }
        noDisplayText = perimo::noDisplayLine(QCoreApplication::arguments().value(0)).toLocal8Bit();
        const perimo::CommandLineOutcome outcome
            = perimo::readCommandLine(QCoreApplication::arguments(), QString::fromStdString(folder.string()));
        if (!outcome.startWindows) {
            std::fputs(qPrintable(outcome.output), stdout);
            std::fputs(qPrintable(outcome.error), stderr);
            return outcome.exitCode;
        }
        if (perimo::displayMissing(QCoreApplication::arguments())) {
            std::fputs(noDisplayText.constData(), stderr);
            return 1;
        }
    }

    qInstallMessageHandler(noDisplayHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    // A picture whose header claims a huge size is refused instead of exhausting memory.
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb);
    perimo::installFontSubstitutes();

    perimo::QtPrompts prompts;
    perimo::AppContext context { folder, perimo::screenTwips(), prompts, [] {
                                    // Every file the program writes is flushed before the event loop
                                    // runs, so nothing written is lost by leaving at once.
                                    std::fflush(nullptr);
                                    std::_Exit(0);
                                } };
#ifdef PERIMO_USER_DATA
    context.userDataFolder = true;
#endif
    perimo::Form1 form1(context);
    form1.show();
    return QApplication::exec();
}
