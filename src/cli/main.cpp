// perimo-cli's entry point: reads the command line and runs it, with no display and no windows.
#include "cli/qt_cli_language.h"
#include "cli/qt_cli_options.h"
#include "cli/qt_cli_run.h"
#include "common/version.h"
#include "image/qt_local_names.h"
#include "image/qt_translations.h"

#include <QCoreApplication>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Each picture takes a few buffers of its size. Left to glibc, buffers above 128 KiB are mapped
    // and unmapped afresh for every picture, and the jobs queue on the kernel's lock of the address
    // space (a third of a run's time went to it); kept on the heap, freed buffers serve the next.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    const QStringList arguments = perimo::localArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("perimo-cli"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(perimo::kVersionText));
    perimo::LanguageSwitch language;
    perimo::useEnvironmentLanguage(language);

    // As the system holds them: a picture's name that is not UTF-8 still opens.
    const perimo::ParsedCommandLine parsed = perimo::parseCommandLine(arguments);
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
