// The window program's command line with QCommandLineParser.
#include "app/qt_command_line.h"

#include "common/text_columns.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace perimo {

namespace {

// The command line's own texts, translated like the windows' (Qt's "Usage:" and its help options
// through Qt's context).
const char *const kContext = "perimo::CommandLine";
// QT_TRANSLATE_NOOP only marks the string for extraction and leaves it in the source language; the
// lookup happens in text(). The macro needs its context as a literal, so each one here must stay
// the same as kContext or the translation is not found. %1 becomes the data folder.
const char *const kDescription = QT_TRANSLATE_NOOP("perimo::CommandLine",
    "ペリモ: グラフの画像から曲線の座標を読み取ります。\n設定と点のファイル (PM.ini, temp.te_) の場所: %1");
const char *const kTryHelp = QT_TRANSLATE_NOOP("perimo::CommandLine", "%1 --help で使い方を表示します。");
const char *const kNoArguments = QT_TRANSLATE_NOOP("perimo::CommandLine", "引数は取りません: %1");
const char *const kQtOptionsHeading = QT_TRANSLATE_NOOP("perimo::CommandLine", "Qt のオプション:");
const char *const kNoDisplay = QT_TRANSLATE_NOOP("perimo::CommandLine",
    "ペリモ: ディスプレイが見つかりません。デスクトップの中で起動するか、xvfb-run -a %1 で起動してください"
    " (xvfb-run は Debian の xvfb と xauth にあります: root なら apt-get install xvfb xauth、"
    "ほかのユーザーなら sudo apt-get install xvfb xauth)。");

// Looks the text up at call time, so the result follows the translators installed then; without a
// matching translation Qt returns the source text itself.
QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// Qt's own start-up options, which QGuiApplication reads later: accepted here so that they keep working.
struct QtOption
{
    const char *name;
    // True makes the parser take the next argument as the value: in "-platform offscreen",
    // "offscreen" would otherwise count as a positional argument and be refused.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "display", true },
    { "geometry", true },
    { "qwindowgeometry", true },
    { "qwindowicon", true },
    { "qwindowtitle", true },
    { "title", true },
    { "name", true },
    { "style", true },
    { "stylesheet", true },
    { "session", true },
    { "reverse", false },
    { "widgetcount", false },
    { "nograb", false },
    { "dograb", false },
    { "sync", false },
};

// The column alignment works on std::string, so the text goes through UTF-8 and back.
QString helpText(const QCommandLineParser &parser)
{
    return QString::fromStdString(alignHelpColumns(parser.helpText().toStdString()));
}

} // namespace

// The checks run in order and the first that applies decides: a parse error, help, the full help,
// the version, then stray arguments. So "--help x.png" still prints the help with exit code 0.
CommandLineOutcome readCommandLine(const QStringList &arguments, const QString &dataFolder)
{
    QCommandLineParser parser;
    // Qt's options are written with one dash: -platform offscreen.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(text(kDescription).arg(dataFolder));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const QtOption &q : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(q.name));
        if (q.takesValue)
            option.setValueName(QStringLiteral("value"));
        // Hidden options are missing from helpText(), which is why --help-all lists them from the
        // table below.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program = arguments.isEmpty() ? QStringLiteral("perimo") : arguments.constFirst();
    const QString tryHelp = text(kTryHelp).arg(program) + u'\n';
    // parse() only reports failure, where process() would print and end the program itself. An
    // unknown option or a missing value gives exit code 2.
    if (!parser.parse(arguments))
        return { false, 2, {}, QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + tryHelp };
    if (parser.isSet(help))
        return { false, 0, helpText(parser), {} };
    // addHelpOption() also registers this option but returns only the one for --help, so it is
    // asked for by name.
    if (parser.isSet(QStringLiteral("help-all"))) {
        QStringList names;
        for (const QtOption &q : kQtOptions)
            names << u'-' + QString::fromLatin1(q.name)
                    + (q.takesValue ? QStringLiteral(" <value>") : QString());
        return { false, 0,
            helpText(parser) + u'\n' + text(kQtOptionsHeading) + QStringLiteral("\n  ")
                + names.join(QStringLiteral("\n  ")) + u'\n',
            {} };
    }
    if (parser.isSet(version))
        return { false, 0,
            QStringLiteral("%1 %2\n").arg(
                QCoreApplication::applicationName(), QCoreApplication::applicationVersion()),
            {} };
    // For "a.png b.png" both names are joined into one message, with exit code 2.
    if (!parser.positionalArguments().isEmpty())
        return { false, 2, {},
            program + QStringLiteral(": ") + text(kNoArguments).arg(parser.positionalArguments().join(u' '))
                + u'\n' + tryHelp };
    // The default outcome: start the windows, with nothing to print.
    return {};
}

QString noDisplayLine(const QString &programName)
{
    return text(kNoDisplay).arg(programName) + u'\n';
}

bool displayMissing(const QStringList &arguments)
{
    // A platform or display named on the command line or a platform in QT_QPA_PLATFORM (offscreen,
    // vnc, ...) is Qt's to judge.
    for (const char *option : { "-platform", "--platform", "-display", "--display" })
        if (arguments.contains(QString::fromLatin1(option)))
            return false;
    // Being set is enough, whatever the value.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    // An unset variable counts as empty too; either variable with a value means a display is
    // named.
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace perimo
