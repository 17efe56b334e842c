// The window program's command line: help, version, Qt's own options and usage errors.
#include "app/qt_command_line.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace perimo {
namespace {

// Rows go through readCommandLine, which hands back its result instead of printing or exiting, so
// the text, the exit code and the decision to open windows can all be checked in one process.
TEST(CommandLineTest, EachCommandLineStartsOrLeavesWithItsCode)
{
    // A row that leaves has its text in one place only: help and version give code 0 and fill
    // output, a usage error gives code 2 and fills error. A row that starts the windows leaves
    // both empty.
    struct Case
    {
        QStringList arguments;
        bool startWindows;
        int exitCode;
        bool printsOutput;
        bool printsError;
    };
    // Qt's own options pass with their values, so "-platform offscreen" starts the windows, while
    // a file name such as graph.bmp is refused because the window program takes no positional
    // arguments.
    const Case cases[] = {
        { { "perimo" }, true, 0, false, false },
        { { "perimo", "-platform", "offscreen" }, true, 0, false, false },
        { { "perimo", "-style", "fusion", "-reverse" }, true, 0, false, false },
        { { "perimo", "--help" }, false, 0, true, false },
        { { "perimo", "-h" }, false, 0, true, false },
        { { "perimo", "--help-all" }, false, 0, true, false },
        { { "perimo", "--version" }, false, 0, true, false },
        { { "perimo", "-v" }, false, 0, true, false },
        { { "perimo", "--bogus" }, false, 2, false, true },
        { { "perimo", "-x" }, false, 2, false, true },
        { { "perimo", "-platform" }, false, 2, false, true }, // its value is missing
        { { "perimo", "graph.bmp" }, false, 2, false, true },
    };
    for (const Case &c : cases) {
        const CommandLineOutcome outcome = readCommandLine(c.arguments, QStringLiteral("/data/u/perimo"));
        // The joined line goes into each failure message, since the EXPECT checks let the loop run
        // on and would not otherwise tell which row failed.
        const QString line = c.arguments.join(u' ');
        EXPECT_EQ(outcome.startWindows, c.startWindows) << qPrintable(line);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << qPrintable(line);
        EXPECT_EQ(!outcome.output.isEmpty(), c.printsOutput) << qPrintable(line);
        EXPECT_EQ(!outcome.error.isEmpty(), c.printsError) << qPrintable(line);
    }
}

TEST(CommandLineTest, HelpNamesTheFolderOfTheFilesAndHidesQtsOptions)
{
    const CommandLineOutcome outcome
        = readCommandLine({ "perimo", "--help" }, QStringLiteral("/data/u/perimo"));
    // The newline after the path pins the folder to the end of its line, so nothing may be
    // appended to it.
    EXPECT_TRUE(outcome.output.contains(QStringLiteral("(PM.ini, temp.te_) の場所: /data/u/perimo\n")));
    EXPECT_TRUE(outcome.output.contains(QStringLiteral("--version")));
    EXPECT_FALSE(outcome.output.contains(QStringLiteral("platform")));
    const CommandLineOutcome all
        = readCommandLine({ "perimo", "--help-all" }, QStringLiteral("/data/u/perimo"));
    // The line breaks and the two leading spaces require an entry of its own for the option, not
    // just a mention of it in some other text.
    EXPECT_TRUE(all.output.contains(QStringLiteral("\n  -platform <value>\n")));
}

TEST(CommandLineTest, VersionIsTheProgramsNameAndVersion)
{
    // The application version is shared by the whole process, so it is kept here and put back
    // before the check; tests that run later then see the value they had.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    const CommandLineOutcome outcome = readCommandLine({ "perimo", "--version" }, {});
    QCoreApplication::setApplicationVersion(version);
    EXPECT_EQ(outcome.output, QCoreApplication::applicationName() + QStringLiteral(" 1.1.0\n"));
}

TEST(CommandLineTest, AUsageErrorNamesTheOptionAndHowToGetHelp)
{
    // The whole text is compared, so the option must be named without its dashes and the hint must
    // follow on a second line.
    const CommandLineOutcome outcome = readCommandLine({ "perimo", "--bogus" }, {});
    EXPECT_EQ(outcome.error,
        QStringLiteral("perimo: Unknown option 'bogus'.\nperimo --help で使い方を表示します。\n"));
}

} // namespace
} // namespace perimo
