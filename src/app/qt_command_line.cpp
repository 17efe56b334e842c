// The window program's command line with QCommandLineParser.
#include "app/qt_command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace perimo {

namespace {

// Qt's own start-up options, which QGuiApplication reads later: accepted here so that they keep working.
struct QtOption
{
    const char *name;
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

} // namespace

CommandLineOutcome readCommandLine(const QStringList &arguments, const QString &dataFolder)
{
    QCommandLineParser parser;
    // Qt's options are written with one dash: -platform offscreen.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("ペリモ: グラフの画像から曲線の座標を読み取ります。\n"
                                                    "設定と点のファイル (PM.ini, temp.te_) の場所: %1")
                                         .arg(dataFolder));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const QtOption &q : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(q.name));
        if (q.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program = arguments.isEmpty() ? QStringLiteral("perimo") : arguments.constFirst();
    const QString tryHelp = QStringLiteral("%1 --help で使い方を表示します。\n").arg(program);
    if (!parser.parse(arguments))
        return { false, 2, {}, QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + tryHelp };
    if (parser.isSet(help))
        return { false, 0, parser.helpText(), {} };
    if (parser.isSet(QStringLiteral("help-all"))) {
        QStringList names;
        for (const QtOption &q : kQtOptions)
            names << u'-' + QString::fromLatin1(q.name)
                    + (q.takesValue ? QStringLiteral(" <value>") : QString());
        return { false, 0,
            parser.helpText() + QStringLiteral("\nQt options:\n  ") + names.join(QStringLiteral("\n  "))
                + u'\n',
            {} };
    }
    if (parser.isSet(version))
        return { false, 0,
            QStringLiteral("%1 %2\n").arg(
                QCoreApplication::applicationName(), QCoreApplication::applicationVersion()),
            {} };
    if (!parser.positionalArguments().isEmpty())
        return { false, 2, {},
            QStringLiteral("%1: 引数は取りません: %2\n").arg(program, parser.positionalArguments().join(u' '))
                + tryHelp };
    return {};
}

QString noDisplayLine(const QString &programName)
{
    return QStringLiteral("ペリモ: ディスプレイが見つかりません。デスクトップの中で起動するか、"
                          "xvfb-run -a %1 で起動してください。\n")
        .arg(programName);
}

bool displayMissing(const QStringList &arguments)
{
    // A platform or display named on the command line or a platform in QT_QPA_PLATFORM (offscreen,
    // vnc, ...) is Qt's to judge.
    for (const char *option : { "-platform", "--platform", "-display", "--display" })
        if (arguments.contains(QString::fromLatin1(option)))
            return false;
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace perimo
