// Runs the perimo-cli executable as a user's shell would, without a display.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace perimo::test {

struct CliRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The variables that choose perimo-cli's language, left out of its environment unless a test sets
// them, so that the tests read the same whatever the language of the machine.
inline bool choosesLanguage(const std::string &variable)
{
    for (const char *name : { "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=" })
        if (variable.rfind(name, 0) == 0)
            return true;
    return false;
}

// The executable under test: the build's own, or the copy that PERIMO_CLI_PATH names (CI runs the
// tests as another user from a folder that user may enter, where the build's path may be out of reach).
inline std::string perimoCliPath()
{
    const char *copy = std::getenv("PERIMO_CLI_PATH");
    return copy && *copy ? std::string(copy) : std::string(PERIMO_CLI_PATH);
}

// perimo-cli with the arguments, in `folder`; no QT_QPA_PLATFORM, no display and no language in its
// environment but the `variables` given ("NAME=value"). With `standardOutputFile`, its standard
// output goes to that file instead of being read. `program` runs a copy of perimo-cli instead.
inline CliRun runPerimoCli(const QStringList &arguments, const std::filesystem::path &folder,
    const QString &standardOutputFile = {}, const QStringList &variables = {},
    const std::string &program = perimoCliPath())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
        { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        environment.remove(QString::fromLatin1(name));
    for (const QString &variable : variables)
        environment.insert(
            variable.section(QLatin1Char('='), 0, 0), variable.mid(variable.indexOf(QLatin1Char('=')) + 1));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(QString::fromStdString(program), arguments);
    CliRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// What perimo-cli writes to its standard error when that is a terminal (standard output goes to
// /dev/null), and its exit status.
inline CliRun runPerimoCliOnTerminal(
    const std::vector<std::string> &arguments, const std::filesystem::path &folder)
{
    // Everything the child needs is made before the fork.
    std::vector<std::string> words = { perimoCliPath() };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char **v = environ; *v; ++v) {
        const std::string variable = *v;
        if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0 && variable.rfind("DISPLAY=", 0) != 0
            && !choosesLanguage(variable))
            variables.push_back(variable);
    }
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string where = folder.string();

    CliRun run;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0 || ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got > 0)
            run.err.append(buffer, static_cast<std::size_t>(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the child has gone
    }
    ::close(terminal);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace perimo::test
