// The window program's command line, read before any window exists so that --help and --version
// need no display.
#pragma once

#include <QString>
#include <QStringList>

namespace perimo {

struct CommandLineOutcome
{
    bool startWindows = true; // false: print and leave with exitCode
    int exitCode = 0;
    QString output; // for standard output
    QString error; // for standard error
};

// `arguments` as QCoreApplication::arguments() gives them, the program's name first; `dataFolder` is
// the folder of PM.ini and temp.te_, which --help names. Needs a QCoreApplication.
CommandLineOutcome readCommandLine(const QStringList &arguments, const QString &dataFolder);

// The one line printed instead of starting, when there is no display to show the windows on.
QString noDisplayLine(const QString &programName);

// Whether the platform Qt would pick needs a display that the environment does not name.
bool displayMissing(const QStringList &arguments);

} // namespace perimo
