// perimo-cli's entry point: reads the command line and runs it, with no display and no windows.
#include "cli/qt_cli_options.h"
#include "cli/qt_cli_run.h"
#include "common/version.h"
#include "image/qt_picture_loader.h"

#include <QCoreApplication>
#include <QImageReader>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("perimo-cli"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(perimo::kVersionText));
    // A picture whose header claims a huge size is refused instead of exhausting memory.
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb);

    const perimo::ParsedCommandLine parsed = perimo::parseCommandLine(QCoreApplication::arguments());
    switch (parsed.request) {
    case perimo::CliRequest::Help:
        std::fputs(parsed.text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? perimo::kExitDigitised : perimo::kExitFailed;
    case perimo::CliRequest::Version:
        std::printf("perimo-cli %s\n", perimo::kVersionText);
        return std::fflush(stdout) == 0 ? perimo::kExitDigitised : perimo::kExitFailed;
    case perimo::CliRequest::UsageError:
        std::fprintf(stderr, "perimo-cli: %s\n%s\n", parsed.text.toLocal8Bit().constData(),
            perimo::usageLine().toLocal8Bit().constData());
        return perimo::kExitUsage;
    case perimo::CliRequest::Run:
        break;
    }
    return perimo::runCli(parsed.options);
}
