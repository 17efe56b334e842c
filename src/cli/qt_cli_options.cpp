// The command line read with Qt's QCommandLineParser, and every check that can be made before a
// picture is opened.
#include "cli/qt_cli_options.h"

#include "cli/output_names.h"
#include "cli/qt_cli_language.h"
#include "common/errors.h"
#include "common/number_text.h"
#include "common/regular_file.h"
#include "common/text_columns.h"
#include "convert/reference_store.h"
#include "image/qt_local_names.h"
#include "project/qt_project_file.h"
#include "scan/colour_scan.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "settings/profile_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace perimo {

namespace {

// The command line's texts, in one place, marked for Qt's translation tools and translated where
// they are used.
const char *const kUsage = QT_TRANSLATE_NOOP("perimo::cli", "使い方: perimo-cli [オプション] 画像...");
// The literal itself is the key that tr looks up, so a text edited here loses its translation
// until the translation's source is edited too. The %1, %2 … marks must fit the order of the arg
// calls where the text is used.
const char *const kDescription = QT_TRANSLATE_NOOP("perimo::cli",
    "グラフの画像から、目標の色に合う点を読み取ります。ペリモの窓と同じ規則で、同じ出力を書きます。");
const char *const kImagesArgument = QT_TRANSLATE_NOOP("perimo::cli", "画像");
const char *const kImagesSyntax = QT_TRANSLATE_NOOP("perimo::cli", "画像...");
const char *const kImagesHelp = QT_TRANSLATE_NOOP("perimo::cli", "読み取る画像 (BMP, GIF, JPEG, PNG)。");
const char *const kColourHelp = QT_TRANSLATE_NOOP("perimo::cli", "目標の色 (0-255 の赤,緑,青)。");
const char *const kPickHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "各画像の、左上から数えた画素 X,Y の色を目標にする。");
const char *const kToleranceHelp = QT_TRANSLATE_NOOP(
    "perimo::cli", "許容範囲: 3成分に同じ T、または TR,TG,TB。auto は各画像の色から決める。");
const char *const kMatchHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "色の合わせ方: box (各成分が許容範囲の内、既定) か lab (L*a*b* の色差 ΔE 1976 が --tolerance "
    "の1つの値未満)。"
    "--tolerance auto は画像の色から許容範囲を決める (--pick の色も線の中ほどの色に)。");
const char *const kBadMatch
    = QT_TRANSLATE_NOOP("perimo::cli", "--match には box か lab を指定してください: %1");
const char *const kLabNeedsOneTolerance = QT_TRANSLATE_NOOP(
    "perimo::cli", "--match lab には --tolerance で色差 ΔE を1つ (または auto) 指定してください");
const char *const kLabCurveOneTolerance = QT_TRANSLATE_NOOP(
    "perimo::cli", "--match lab では --curve の許容範囲に色差 ΔE を1つ指定してください: %1");
const char *const kSettingsHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "設定ファイル (PM.ini) から Red … Blue_Range、X_MIN … Y_MAX と基準点 [AXES] "
    "を読む。コマンドラインの値が優先。");
const char *const kDensityHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "走査の密度: low (低), normal (並), high (高)。既定は normal。");
const char *const kDpiHelp = QT_TRANSLATE_NOOP(
    "perimo::cli", "画面の dpi (twips/画素 = 1440/dpi)。既定は 96、つまり 15 twips/画素。");
const char *const kAreaHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "走査範囲: 画素 X0,Y0 から X1,Y1 まで (両端を含む)。");
const char *const kExcludeHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "除外範囲 X0,Y0,X1,Y1 (画素、両端を含む)。繰り返し可。");
const char *const kRawHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "点ファイル temp.te_ と同じバイトを書く。- は標準出力。");
const char *const kAveragedHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "平均化した表を書く (平均化→出力と同じ)。");
const char *const kConvertedHelp = QT_TRANSLATE_NOOP(
    "perimo::cli", "平均化し --range で座標変換した表を書く (平均化→座標変換→出力と同じ)。");
const char *const kMarkersHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "記号 (マーカー) を1つずつ点にして CSV に書く。--axes、--range があれば軸の単位、なければ画素。");
const char *const kRangeHelp = QT_TRANSLATE_NOOP("perimo::cli", "座標変換の x_min,x_max,y_min,y_max。");
const char *const kAxesHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "--range の代わりに基準点で変換: 軸上の4点 X1,X2,Y1,Y2 の画素位置と値を C,R=値 で順に、コンマで区切る。");
const char *const kLogHelp = QT_TRANSLATE_NOOP("perimo::cli", "--axes の対数軸: x、y または xy。");
const char *const kAutoAxesHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "--range の代わりに、各画像の軸の線・目盛り・数字を読み取って座標変換する。"
    "--json の行に見つけた軸を書く。");
const char *const kJobsHelp = QT_TRANSLATE_NOOP(
    "perimo::cli", "同時に読み取る画像の数。既定はすべてのコア。出力は --jobs 1 と同じ。");
const char *const kJsonHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "画像ごとに JSON オブジェクトを1行、標準出力に書く。");
const char *const kQuietHelp = QT_TRANSLATE_NOOP("perimo::cli", "進み具合と報告を出さない (失敗は出す)。");
const char *const kCurveHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "曲線の色 R,G,B と許容範囲 T (1個か3個、既定は --tolerance)、= の後に名前。繰り返し可、曲線 1, 2, … "
    "の順。");
const char *const kTraceHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "各曲線をトレースした表を書く (curve,x,y,sigma_x,sigma_y,flags)。--axes か --range "
    "で軸の値、なければ画素。");
const char *const kHelpHelp = QT_TRANSLATE_NOOP("perimo::cli", "この説明を出す。");
const char *const kVersionHelp = QT_TRANSLATE_NOOP("perimo::cli", "版を出す。");
const char *const kNoLimitHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "50000点の上限をなくす (点の数はメモリだけが限る)。");
const char *const kAcceptIncompleteHelp
    = QT_TRANSLATE_NOOP("perimo::cli", "途中で切れた画像も読み取る (欠けた部分は読み込みが埋めた色のまま)。");
const char *const kNamesNote = QT_TRANSLATE_NOOP("perimo::cli",
    "出力のファイル名の {name} は画像の拡張子を除いた名前、{n} は画像の番号 (1から) になります。");
const char *const kExitNote = QT_TRANSLATE_NOOP(
    "perimo::cli", "終了状態: 0 すべて読み取れた、1 読み取れなかった画像がある、2 使い方の誤り。");

const char *const kCurveNote
    = QT_TRANSLATE_NOOP("perimo::cli", "{curve} は曲線の番号 (--curve の順に1から) になります。");

const char *const kNoImages = QT_TRANSLATE_NOOP("perimo::cli", "画像を指定してください");
const char *const kUnknownOption = QT_TRANSLATE_NOOP("perimo::cli", "知らないオプションです: %1");
const char *const kColourAndPick = QT_TRANSLATE_NOOP("perimo::cli", "--colour と --pick は一緒に使えません");
const char *const kNoColour
    = QT_TRANSLATE_NOOP("perimo::cli", "目標の色を --colour、--pick か --settings で指定してください");
const char *const kNoTolerance
    = QT_TRANSLATE_NOOP("perimo::cli", "許容範囲を --tolerance か --settings で指定してください");
// Filled with the option, the count and the value in that order. The text for one or three values
// below names its counts itself, so there the value is %2.
const char *const kBadList
    = QT_TRANSLATE_NOOP("perimo::cli", "%1 には %2 個の値をコンマで区切って指定してください: %3");
const char *const kBadListOneOrThree
    = QT_TRANSLATE_NOOP("perimo::cli", "%1 には 1 個か 3 個の値をコンマで区切って指定してください: %2");
const char *const kColourOutOfRange
    = QT_TRANSLATE_NOOP("perimo::cli", "--colour の各成分は 0 から 255 までにしてください: %1");
const char *const kBadNumber = QT_TRANSLATE_NOOP("perimo::cli", "%1 の値が数値ではありません: %2");
const char *const kBadWhole = QT_TRANSLATE_NOOP("perimo::cli", "%1 には 0 以上の整数を指定してください: %2");
const char *const kBadJobs
    = QT_TRANSLATE_NOOP("perimo::cli", "--jobs には 1 以上の整数を指定してください: %1");
const char *const kBadTarget = QT_TRANSLATE_NOOP("perimo::cli", "%1 が数値ではありません (%2)");
const char *const kFromSettings = QT_TRANSLATE_NOOP("perimo::cli", "設定ファイル %1");
const char *const kFromCommandLine = QT_TRANSLATE_NOOP("perimo::cli", "コマンドライン");
const char *const kUnreadableSettings = QT_TRANSLATE_NOOP("perimo::cli", "設定ファイルを読めません: %1");
const char *const kSettingsTooLarge
    = QT_TRANSLATE_NOOP("perimo::cli", "設定ファイル %1 が大きすぎます (%2 バイト、読めるのは %3 MiB まで)");
const char *const kNegativeTolerance
    = QT_TRANSLATE_NOOP("perimo::cli", "--tolerance の値は 0 以上にしてください: %1");
const char *const kBadDensity
    = QT_TRANSLATE_NOOP("perimo::cli", "--density には low、normal か high を指定してください: %1");
const char *const kBadDpi = QT_TRANSLATE_NOOP("perimo::cli", "--dpi には正の数を指定してください: %1");
const char *const kDpiOutOfRange
    = QT_TRANSLATE_NOOP("perimo::cli", "--dpi %1 は使える範囲 (%2 から %3 まで) の外です");
const char *const kProjectTwipsOutOfRange = QT_TRANSLATE_NOOP(
    "perimo::cli", "プロジェクト %1 の twipsPerPixel %2 は使える範囲 (%3 から %4 まで) の外です");
const char *const kBadRect
    = QT_TRANSLATE_NOOP("perimo::cli", "%1 の範囲は X0 ≤ X1、Y0 ≤ Y1 で指定してください: %2");
const char *const kNoOutput = QT_TRANSLATE_NOOP("perimo::cli",
    "出力を --raw、--averaged、--converted、--trace、--markers、--save-project か --json で指定してください");
const char *const kWithoutConverted = QT_TRANSLATE_NOOP("perimo::cli", "%1 は --converted と一緒に使います");
const char *const kLogWithoutAxes = QT_TRANSLATE_NOOP("perimo::cli", "--log は --axes と一緒に使います");
const char *const kRangeAndAxes = QT_TRANSLATE_NOOP("perimo::cli", "--range と --axes は一緒に使えません");
const char *const kAutoAxesAnd = QT_TRANSLATE_NOOP("perimo::cli", "--auto-axes と %1 は一緒に使えません");
const char *const kAutoAxesWithout = QT_TRANSLATE_NOOP(
    "perimo::cli", "--auto-axes は --converted、--trace、--markers か --json と一緒に使います");
const char *const kBadAxes = QT_TRANSLATE_NOOP(
    "perimo::cli", "--axes には X1,X2,Y1,Y2 の順に C,R=値 を4つ、コンマで区切って指定してください: %1");
const char *const kBadLog = QT_TRANSLATE_NOOP("perimo::cli", "--log には x、y か xy を指定してください: %1");
const char *const kCoincident = QT_TRANSLATE_NOOP("perimo::cli", "--axes の %1 と %2 が同じ位置です");
const char *const kEqualValues = QT_TRANSLATE_NOOP("perimo::cli", "--axes の %1 と %2 が同じ値です");
const char *const kParallel = QT_TRANSLATE_NOOP("perimo::cli", "--axes の x 軸と y 軸が平行です");
const char *const kLogNotPositive
    = QT_TRANSLATE_NOOP("perimo::cli", "--axes の対数軸の値は正の数にしてください");
const char *const kProjectHelp = QT_TRANSLATE_NOOP("perimo::cli",
    "プロジェクトファイルの設定で読み取る。画像を指定しなければプロジェクトの画像。コマンドラインの値が優先"
    "。");
const char *const kSaveProjectHelp = QT_TRANSLATE_NOOP(
    "perimo::cli", "コマンドラインの設定を、一つの画像のプロジェクトファイルとして書く。");
const char *const kFromProject = QT_TRANSLATE_NOOP("perimo::cli", "プロジェクト %1");
const char *const kProjectAndSettings
    = QT_TRANSLATE_NOOP("perimo::cli", "--project と --settings は一緒に使えません");
const char *const kSaveProjectFile = QT_TRANSLATE_NOOP("perimo::cli",
    "--save-project にはファイル名を指定してください "
    "(プロジェクトの画像はそのフォルダーからの名前で記すので、標準出力 - "
    "には書けません)");
const char *const kSaveProjectOnePicture
    = QT_TRANSLATE_NOOP("perimo::cli", "--save-project には画像を一つだけ指定してください");
const char *const kStoredAxesRefused
    = QT_TRANSLATE_NOOP("perimo::cli", "設定ファイル %1 の基準点では変換できません: %2");
const char *const kProjectAxesRefused
    = QT_TRANSLATE_NOOP("perimo::cli", "プロジェクト %1 の基準点では変換できません: %2");
const char *const kProjectNoCurve = QT_TRANSLATE_NOOP("perimo::cli",
    "プロジェクト %1 に曲線がありません。目標の色を --colour、--pick か --curve で指定してください");
const char *const kProjectColourOutOfRange
    = QT_TRANSLATE_NOOP("perimo::cli", "プロジェクト %1 の %2 は 0 から 255 までにしてください: %3");
const char *const kProjectNegativeRange
    = QT_TRANSLATE_NOOP("perimo::cli", "プロジェクト %1 の %2 は 0 以上にしてください: %3");
const char *const kNotFinite = QT_TRANSLATE_NOOP("perimo::cli", "--axes の値が大きすぎます");
const char *const kNoRange = QT_TRANSLATE_NOOP(
    "perimo::cli", "--converted には --range、--axes か、X_MIN … Y_MAX のある --settings が要ります");
const char *const kOneStandardOutput
    = QT_TRANSLATE_NOOP("perimo::cli", "標準出力 (-) に書けるのは1つだけです");
const char *const kStandardOutputForMany
    = QT_TRANSLATE_NOOP("perimo::cli", "画像が複数のとき、標準出力 (-) には書けません");
const char *const kNeedsPattern
    = QT_TRANSLATE_NOOP("perimo::cli", "画像が複数のとき、%1 のファイル名には {name} か {n} が要ります: %2");
const char *const kSameOutput = QT_TRANSLATE_NOOP("perimo::cli", "出力が同じファイルに重なります: %1");
const char *const kNoCurveShown
    = QT_TRANSLATE_NOOP("perimo::cli", "プロジェクト %1 の曲線はどれもオフになっています");
const char *const kCurveWith = QT_TRANSLATE_NOOP("perimo::cli", "--curve と %1 は一緒に使えません");
const char *const kBadCurve = QT_TRANSLATE_NOOP(
    "perimo::cli", "--curve には R,G,B か R,G,B:T (T は 1 個か 3 個の値) を指定してください: %1");
const char *const kBadNamedCurve = QT_TRANSLATE_NOOP("perimo::cli",
    "--curve には R,G,B[:T][=名前] (T は 1 個か 3 個の値、名前は空でない文字列) を指定してください: %1");
const char *const kCurveColourOutOfRange
    = QT_TRANSLATE_NOOP("perimo::cli", "--curve の各成分は 0 から 255 までにしてください: %1");
const char *const kNegativeCurveTolerance
    = QT_TRANSLATE_NOOP("perimo::cli", "--curve の許容範囲は 0 以上にしてください: %1");
const char *const kNeedsCurvePattern
    = QT_TRANSLATE_NOOP("perimo::cli", "曲線が複数のとき、%1 のファイル名には {curve} が要ります: %2");
const char *const kOutputIsImage = QT_TRANSLATE_NOOP("perimo::cli", "出力が画像そのものを上書きします: %1");
const char *const kOutputIsInput
    = QT_TRANSLATE_NOOP("perimo::cli", "出力が読み込むファイルそのものを上書きします: %1");

// The context has to be the one in the QT_TRANSLATE_NOOP marks above. When no translation is
// found, Qt returns the source text, so a message comes out in Japanese rather than empty.
QString tr(const char *source)
{
    return QCoreApplication::translate("perimo::cli", source);
}

// Carries a finished, translated message from any check up to the handler at the end of
// parseCommandLine. It has no base class, so the handlers for Error, CalibrationError and
// ProjectFileError on the way do not catch it.
struct UsageError
{
    QString message;
};

// Marked noreturn so that functions such as items and number may end in a call of it without
// returning a value, and so that code after a check can rely on the check having passed.
[[noreturn]] void fail(const QString &message)
{
    throw UsageError { message };
}

// For texts that are parsed or stored. File names go through localName instead, which keeps the
// bytes the system gave.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The comma-separated items of an option's value; exactly one of the allowed counts.
std::vector<std::string> items(const QString &option, const QString &value, const std::vector<int> &counts)
{
    // Empty parts are kept, so "1,,3" counts as three items; the empty one is left for the number
    // check of the caller.
    const QStringList parts = value.split(QLatin1Char(','));
    for (const int count : counts)
        if (parts.size() == count) {
            std::vector<std::string> out;
            for (const QString &part : parts)
                out.push_back(utf8(part));
            return out;
        }
    // The general message can name a single count only, so the choice of one or three values has a
    // text of its own. A caller with another set of several counts would need one as well.
    if (counts == std::vector<int> { 1, 3 })
        fail(tr(kBadListOneOrThree).arg(option, value));
    fail(tr(kBadList).arg(option, QString::number(counts.front()), value));
}

// Turns the parser's exception into a usage error that names the option and the text as typed.
// Values from a settings file or a project are parsed apart from this, because their messages name
// a key and a file.
double number(const QString &option, const std::string &text)
{
    try {
        return parseNumber(text);
    } catch (const Error &) {
        fail(tr(kBadNumber).arg(option, QString::fromStdString(text)));
    }
}

int wholeNumber(const QString &option, const std::string &text)
{
    const double value = number(option, text);
    // Written as a negation so that NaN, for which each comparison is false, is refused too. The
    // upper bound is the largest int, which keeps the cast below defined; 12.5 is refused because
    // its floor is 12.
    if (!(value >= 0 && value <= 2147483647.0 && std::floor(value) == value))
        fail(tr(kBadWhole).arg(option, QString::fromStdString(text)));
    return static_cast<int>(value);
}

PixelRect rectangle(const QString &option, const QString &value)
{
    const std::vector<std::string> v = items(option, value, { 4 });
    // The typed order X0,Y0,X1,Y1 becomes left, top, right, bottom. Both ends belong to the
    // rectangle, so 5,5,5,5 is accepted and covers one pixel.
    const PixelRect r { wholeNumber(option, v[0]), wholeNumber(option, v[1]), wholeNumber(option, v[2]),
        wholeNumber(option, v[3]) };
    if (r.left > r.right || r.top > r.bottom)
        fail(tr(kBadRect).arg(option, value));
    return r;
}

// X1, X2, Y1, Y2 as C,R=value each, all separated by commas.
ReferencePoints referencePoints(const QString &value, const QString &log, std::array<std::string, 4> &texts)
{
    const QStringList parts = value.split(QLatin1Char(','));
    // Four points of the form C,R=value have seven commas between them.
    // "10,200=0,300,200=5,10,200=0,10,20=9" splits into eight parts, of which the even ones are
    // columns and the odd ones hold a row and its value.
    if (parts.size() != 8)
        fail(tr(kBadAxes).arg(value));
    PixelPoint pixels[4];
    double values[4] = {};
    for (qsizetype i = 0; i < 4; ++i) {
        // Exactly one '=' is required, so a part without a value and a part with two are both
        // refused. For the second point of the example above, "200=5" gives row 200 and value 5.
        const QStringList rowAndValue = parts[2 * i + 1].split(QLatin1Char('='));
        if (rowAndValue.size() != 2)
            fail(tr(kBadAxes).arg(value));
        pixels[i] = { number(QStringLiteral("--axes"), utf8(parts[2 * i])),
            number(QStringLiteral("--axes"), utf8(rowAndValue[0])) };
        values[i] = number(QStringLiteral("--axes"), utf8(rowAndValue[1]));
        // The text is kept beside the number so that a saved project can hold the value as it was
        // typed.
        texts[static_cast<std::size_t>(i)] = utf8(rowAndValue[1]);
    }
    // An empty text stands for no --log and leaves both axes linear.
    if (!log.isEmpty() && log != QLatin1String("x") && log != QLatin1String("y")
        && log != QLatin1String("xy"))
        fail(tr(kBadLog).arg(log));
    ReferencePoints points { pixels[0], pixels[1], pixels[2], pixels[3], values[0], values[1], values[2],
        values[3], log.contains(QLatin1Char('x')) ? AxisScale::Log10 : AxisScale::Linear,
        log.contains(QLatin1Char('y')) ? AxisScale::Log10 : AxisScale::Linear };
    // Built for its checks alone and dropped again: the constructor throws when the points fix no
    // map. The error is caught here, while the option's name is known, and not later when a
    // picture is converted.
    try {
        (void)AxisCalibration(points);
    } catch (const CalibrationError &e) {
        // The error names one point of the pair at fault, and either point of an axis leads to the
        // same message about both.
        const bool onX = e.point == ReferenceName::X1 || e.point == ReferenceName::X2;
        const QString first = onX ? QStringLiteral("X1") : QStringLiteral("Y1");
        const QString second = onX ? QStringLiteral("X2") : QStringLiteral("Y2");
        switch (e.problem) {
        case CalibrationProblem::CoincidentPoints:
            fail(tr(kCoincident).arg(first, second));
        case CalibrationProblem::EqualValues:
            fail(tr(kEqualValues).arg(first, second));
        case CalibrationProblem::ParallelAxes:
            fail(tr(kParallel));
        case CalibrationProblem::LogNotPositive:
            fail(tr(kLogNotPositive));
        // The one case that leaves the switch; the others end in fail. It shares the last message
        // with any value the switch does not list.
        case CalibrationProblem::NotFinite:
            break;
        }
        fail(tr(kNotFinite));
    }
    return points;
}

// For key names and other plain texts held as string_view. The size is passed along because a
// string_view need not end in a null character.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The settings file's [AXES], when it holds a whole calibration: the points the window placed take
// the place of the [XY] range, as in 基準点で変換. A value that is no number is named by its key and
// file; points that fix no map are refused with the core's reason.
void storedAxes(CliOptions &o, const std::filesystem::path &file, const QString &name)
{
    // Without a whole calibration nothing in the options is touched, so the range of the same file
    // stays in use.
    const std::optional<StoredCalibration> stored = readStoredCalibrationFile(file);
    if (!stored)
        return;
    // Checked before the points are built, so that the message can name the key at fault. The keys
    // of the four values stand at places 3, 5, 7 and 9 of kAxesKeys; a new key in that list would
    // shift them.
    for (std::size_t i = 0; i < stored->values.size(); ++i) {
        try {
            (void)parseNumber(stored->values[i]);
        } catch (const Error &) {
            fail(tr(kBadTarget).arg(latin1(pmIni::kAxesKeys[3 + 2 * i]), tr(kFromSettings).arg(name)));
        }
    }
    const ReferencePoints points = referencePoints(*stored);
    // Asked for as a value and not caught as an exception. The refusal is wrapped in a
    // CalibrationError just to have coreReason put it into words.
    if (const std::optional<CalibrationRefusal> refusal = refusalOf(points))
        fail(tr(kStoredAxesRefused).arg(name, coreReason(CalibrationError(*refusal))));
    o.axes = points;
    o.axesTexts = stored->values;
    // The size stored beside the points goes with them, and a project saved from this run takes it
    // over.
    o.axesPictureSize = PictureSize { stored->width, stored->height };
}

// The project's reference points, as the settings file's: a value that is no number is named by its
// place and file, points that fix no map are refused with the core's reason.
void projectAxes(CliOptions &o, const ProjectReference &reference, const QString &name)
{
    // Same order as the values of the reference, since the index of the one picks the name from
    // the other. A bad second value is reported as reference.X2.value.
    static constexpr const char *kNames[] = { "X1", "X2", "Y1", "Y2" };
    for (std::size_t i = 0; i < reference.values.size(); ++i) {
        try {
            (void)parseNumber(reference.values[i]);
        } catch (const Error &) {
            fail(tr(kBadTarget)
                     .arg(QStringLiteral("reference.%1.value").arg(QString::fromLatin1(kNames[i])),
                         tr(kFromProject).arg(name)));
        }
    }
    const ReferencePoints points = referencePoints(reference);
    // Both checks come before the assignments below, so the options hold either a calibration that
    // was accepted or none from here.
    if (const std::optional<CalibrationRefusal> refusal = refusalOf(points))
        fail(tr(kProjectAxesRefused).arg(name, coreReason(CalibrationError(*refusal))));
    o.axes = points;
    o.axesTexts = reference.values;
    o.axesPictureSize = PictureSize { reference.width, reference.height };
}

// A project curve's colour as the scan would read it, within what the command line itself takes: each
// component 0 to 255 and each range 0 or more (a text that is no number is told where it is read).
// Only the values the run takes are checked: the colours unless the command line gives its own, the
// ranges unless --tolerance does.
void checkProjectCurve(
    const ProjectCurve &curve, std::size_t place, const QString &name, bool colours, bool ranges)
{
    for (std::size_t i = 0; i < curve.targets.size(); ++i) {
        // Even places hold a colour component and odd places its tolerance, so each place is
        // skipped or checked by the flag for its kind. With --tolerance given, for example, places
        // 1, 3 and 5 are not looked at.
        if (!(i % 2 == 0 ? colours : ranges))
            continue;
        double value = 0;
        try {
            value = floorNumber(curve.targets[i]);
        } catch (const Error &) {
            continue;
        }
        // The place is counted from 0, as an index into the project's list of curves: the first
        // curve is reported as curves[0].
        const QString where
            = QStringLiteral("curves[%1].colour.%2").arg(place).arg(latin1(pmIni::kTargetKeys[i]));
        const QString text = QString::fromStdString(curve.targets[i]);
        // Both conditions are negated comparisons, which makes them refuse NaN as well. A
        // tolerance has no upper bound here.
        if (i % 2 == 0 && !(value >= 0 && value <= 255))
            fail(tr(kProjectColourOutOfRange).arg(name, where, text));
        if (i % 2 == 1 && !(value >= 0))
            fail(tr(kProjectNegativeRange).arg(name, where, text));
    }
}

// Six significant digits, rounded up, so that the value shown is itself inside the range.
QString sixDigitsUp(double value)
{
    // The power of ten that puts six digits before the point. For 15.234567 the logarithm's floor
    // is 1, the scale is 10000, and 152345.67 goes up to 152346, shown as 15.2346. The value must
    // be above 0, or the logarithm has no finite result.
    const double scale = std::pow(10.0, 5 - std::floor(std::log10(value)));
    return QString::number(std::ceil(value * scale) / scale, 'g', 6);
}

// Six significant digits, rounded down, for a range's upper end.
QString sixDigitsDown(double value)
{
    // The same scale as above with the floor instead: 15.234567 is shown as 15.2345, so a user who
    // types the shown limit stays below the real one.
    const double scale = std::pow(10.0, 5 - std::floor(std::log10(value)));
    return QString::number(std::floor(value * scale) / scale, 'g', 6);
}

double densityFactorOf(const QString &name)
{
    // Lower case makes "High" and "high" equal; the Japanese words of the help text are taken too.
    const QString n = name.toLower();
    const bool low = n == QLatin1String("low") || n == QStringLiteral("低");
    const bool normal = n == QLatin1String("normal") || n == QStringLiteral("並");
    const bool high = n == QLatin1String("high") || n == QStringLiteral("高");
    if (!low && !normal && !high)
        fail(tr(kBadDensity).arg(name));
    // Exactly one of the three flags is true at this point, since the names differ and the check
    // above refuses anything else.
    return densityFactor(low, normal, high);
}

// One --curve: R,G,B with an optional :T (one tolerance for all three components, or three) and an
// optional =NAME. The texts go to the scan as they are typed, as --colour's do; a curve without T
// has none yet.
CliCurve curveOption(const QString &value)
{
    // The name is all after the first '=', so it may hold ',' and ':' too.
    const qsizetype equals = value.indexOf(QLatin1Char('='));
    // Spaces around the name are dropped, so a name of nothing but spaces counts as empty and is
    // refused below.
    const QString name = equals < 0 ? QString() : value.mid(equals + 1).trimmed();
    // A curve with a name is told the form with the name; one without, as before.
    const char *const bad = equals < 0 ? kBadCurve : kBadNamedCurve;
    if (equals >= 0 && name.isEmpty())
        fail(tr(bad).arg(value));
    // The name is cut off first. "255,0,0:10=A:B" leaves "255,0,0:10", which splits into the
    // colour and the tolerance, while the colon in the name does no harm.
    const QStringList parts = value.left(equals < 0 ? value.size() : equals).split(QLatin1Char(':'));
    const QStringList colour = parts.front().split(QLatin1Char(','));
    // The list is empty only when no ':' was typed: splitting an empty text still gives one empty
    // item. The loop below relies on this to tell a missing T from an empty one.
    const QStringList tolerance = parts.size() == 2 ? parts.back().split(QLatin1Char(',')) : QStringList();
    if (parts.size() > 2 || colour.size() != 3
        || (parts.size() == 2 && tolerance.size() != 1 && tolerance.size() != 3))
        fail(tr(bad).arg(value));
    // The number is used for the checks alone. Any text that cannot be read gives the same message
    // about the whole option value.
    const auto read = [&](const QString &text) {
        try {
            return floorNumber(utf8(text));
        } catch (const Error &) {
            fail(tr(bad).arg(value));
        }
    };
    // Laid out like the six target texts: colour components at 0, 2, 4 and tolerances at 1, 3, 5.
    // Without T the odd places stay empty, and parseCommandLine takes that as the sign to fill
    // them.
    std::array<std::string, 6> texts;
    for (qsizetype i = 0; i < 3; ++i) {
        const double component = read(colour[i]);
        if (component < 0 || component > 255)
            fail(tr(kCurveColourOutOfRange).arg(value));
        texts[static_cast<std::size_t>(2 * i)] = utf8(colour[i]);
        if (tolerance.isEmpty())
            continue;
        // A single T serves all three components: "10" gives 10, 10, 10, while "10,20,30" gives
        // each component its own.
        const QString &band = tolerance[tolerance.size() == 1 ? 0 : i];
        if (read(band) < 0)
            fail(tr(kNegativeCurveTolerance).arg(value));
        texts[static_cast<std::size_t>(2 * i + 1)] = utf8(band);
    }
    // The last value marks the curve as shown. A curve typed on the command line has no way to be
    // switched off, unlike one from a project.
    return { texts, utf8(name), true };
}

// The settings file must be one the program could read as its PM.ini, within the size the windows
// read; the size is seen before anything is read.
std::filesystem::path settingsFile(const QString &name)
{
    std::filesystem::path path = localName(name);
    std::int64_t size = 0;
    try {
        // The file is opened for its size only; the temporary is gone at the end of the statement
        // and the sections are read later by path.
        size = RegularFile(path).size();
    } catch (const Error &) {
        fail(tr(kUnreadableSettings).arg(name));
    }
    // The shift by 20 bits turns the limit from bytes into the MiB the message speaks of, while
    // the file's own size is told in bytes.
    if (static_cast<std::uint64_t>(size) > kProfileFileLimit)
        fail(tr(kSettingsTooLarge).arg(name).arg(size).arg(kProfileFileLimit >> 20));
    return path;
}

// An output pattern, with the checks that need no picture.
void checkPattern(const QString &option, const std::optional<std::string> &pattern, int images)
{
    // With one picture any name will do, "-" included, so nothing is checked.
    if (!pattern || images <= 1)
        return;
    if (*pattern == kStandardOutput)
        fail(tr(kStandardOutputForMany));
    // A name with {curve} alone is refused too: it tells curves apart, but the second picture
    // would write over the files of the first.
    if (!namesEachPicture(*pattern))
        fail(tr(kNeedsPattern).arg(option, QString::fromStdString(*pattern)));
}

// No two outputs may land on one file, nor on a picture being read.
// `input` is the settings file or the project being read; the project may be saved over itself.
void checkOutputsApart(const CliOptions &o, const std::optional<QString> &input, bool inputIsProject)
{
    namespace fs = std::filesystem;
    // Works for outputs that do not exist yet: weakly_canonical resolves links in the part of the
    // path that exists and keeps the rest. If that fails, the absolute path with "." and ".."
    // removed is compared instead.
    const auto key = [](const std::string &name) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(fs::path(name), ec).lexically_normal();
        const fs::path canonical = fs::weakly_canonical(absolute, ec);
        return ec ? absolute : canonical;
    };
    // A file is also known by its device and inode, so that another name of a picture (a hard link)
    // is not written over it either.
    const auto identity = [](const std::string &name) -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat st
        {
        };
        // stat follows links, so a link and its target have the same identity. A file that is not
        // there has none, and then the path alone decides.
        if (::stat(name.c_str(), &st) != 0)
            return std::nullopt;
        return std::pair { st.st_dev, st.st_ino };
    };
    std::set<fs::path> images;
    std::set<std::pair<dev_t, ino_t>> imageFiles;
    for (const QString &image : o.images) {
        const std::string path = localName(image);
        images.insert(key(path));
        if (const auto id = identity(path))
            imageFiles.insert(*id);
    }
    // A file the run reads its settings from is written over no more than a picture is.
    const std::optional<fs::path> inputKey = input ? std::optional(key(localName(*input))) : std::nullopt;
    const auto inputId = input ? identity(localName(*input)) : std::nullopt;
    const auto isInput = [&](const std::string &file) {
        const auto id = identity(file);
        // Either sign is enough: the same path, or the same device and inode under another name.
        // Two missing identities do not count as equal, or any two absent files would match.
        return (inputKey && key(file) == *inputKey) || (id && inputId && *id == *inputId);
    };
    std::set<fs::path> seen;
    if (o.saveProject) { // the project is one more file the run writes
        const std::string project = localName(*o.saveProject);
        // A project may be saved over the project that was read, but not over a settings file.
        if (!inputIsProject && isInput(project))
            fail(tr(kOutputIsInput).arg(*o.saveProject));
        // Entered first, so that an export of the same name is then refused as a second output on
        // one file.
        seen.insert(key(project));
    }
    // The JSON lines go to standard output, so with --json a single "-" elsewhere is already one
    // too many.
    int standardOutputs = o.json ? 1 : 0;
    // A run without a list of curves still has one curve, numbered 1, so the loops below must go
    // round once.
    const std::size_t curves = std::max<std::size_t>(o.curves.size(), 1);
    const auto check = [&](const std::string &pattern, std::size_t picture) {
        if (pattern == kStandardOutput) {
            // Counted over all outputs, pictures and curves. Two curves with --raw - reach 2 at
            // the second curve and are refused here.
            if (++standardOutputs > 1)
                fail(tr(kOneStandardOutput));
            return;
        }
        // The picture's place counts from 0 and {n} from 1. For plots/a.png as the second picture,
        // "out/{name}_{n}.csv" becomes out/a_2.csv. The curve number is already in the pattern, so
        // a {curve} in a picture's own name stays as it is.
        const std::string file = outputName(
            pattern, baseName(localName(o.images[static_cast<qsizetype>(picture)])), picture + 1);
        const fs::path k = key(file);
        const auto id = identity(file);
        // Each output is compared with all pictures, not just its own, since an output of the
        // first picture could otherwise destroy the second before it is read.
        if (images.count(k) || (id && imageFiles.count(*id)))
            fail(tr(kOutputIsImage).arg(QString::fromStdString(file)));
        if (isInput(file))
            fail(tr(kOutputIsInput).arg(QString::fromStdString(file)));
        // A device (/dev/null) is written in place, each output after the other: two of them there
        // overlap no file.
        std::error_code ec;
        const bool device = fs::is_character_file(file, ec);
        // The device test comes first and stops the insertion. For other files, insert reports
        // false when an earlier output, or the saved project, has the same path.
        if (!device && !seen.insert(k).second)
            fail(tr(kSameOutput).arg(QString::fromStdString(file)));
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(o.images.size()); ++i) {
        // Each curve has its own scan and its own exports ({curve} is 1 for the one curve); the trace
        // and the markers hold every curve in one table unless their name has {curve}.
        for (std::size_t c = 1; c <= curves; ++c)
            for (const auto *pattern : { &o.outputs.raw, &o.outputs.averaged, &o.outputs.converted })
                if (*pattern)
                    check(withCurve(**pattern, c), i);
        for (const auto *table : { &o.outputs.trace, &o.outputs.markers })
            if (*table) {
                // With two pictures and three curves, "{name}_{curve}.csv" is checked as six files
                // and "{name}.csv" as two. Checking the second form once for each curve would
                // report it as overlapping itself.
                if (namesEachCurve(**table))
                    for (std::size_t c = 1; c <= curves; ++c)
                        check(withCurve(**table, c), i);
                else
                    check(**table, i);
            }
    }
}

} // namespace

QString usageLine()
{
    // Translated at each call, so the language has to be in place before; main sets it before it
    // parses.
    return tr(kUsage);
}

// Works in stages: Qt splits the options, then texts are gathered from the settings file or
// project with the command line laid over them, then the result is checked. Later stages use what
// earlier ones filled in, so their order matters. The first problem ends the run through fail. The
// request becomes Run as the last step, so an early exit leaves its initial value, with the
// message in text.
ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr(kDescription) + QLatin1Char('\n') + tr(kNamesNote) + QLatin1Char('\n')
        + tr(kCurveNote) + QLatin1Char('\n') + tr(kExitNote));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, tr(kHelpHelp));
    const QCommandLineOption version({ QStringLiteral("V"), QStringLiteral("version") }, tr(kVersionHelp));
    // The value's name is what makes Qt expect a value after the option. The order of the names
    // matters as well: messages below take the second name of --colour and --pick, and the last
    // name of --range and --axes.
    const auto valued = [](const QStringList &names, const char *helpText, const char *valueName) {
        return QCommandLineOption(names, tr(helpText), QString::fromLatin1(valueName));
    };
    const QCommandLineOption colour = valued({ "c", "colour", "color" }, kColourHelp, "R,G,B");
    const QCommandLineOption pick = valued({ "p", "pick" }, kPickHelp, "X,Y");
    const QCommandLineOption tolerance = valued({ "t", "tolerance" }, kToleranceHelp, "T");
    const QCommandLineOption match = valued({ "match" }, kMatchHelp, "box|lab");
    const QCommandLineOption settings = valued({ "s", "settings" }, kSettingsHelp, "PM.ini");
    const QCommandLineOption project = valued({ "project" }, kProjectHelp, "FILE");
    const QCommandLineOption saveProject = valued({ "save-project" }, kSaveProjectHelp, "FILE");
    const QCommandLineOption density = valued({ "d", "density" }, kDensityHelp, "low|normal|high");
    const QCommandLineOption dpi = valued({ "dpi" }, kDpiHelp, "N");
    const QCommandLineOption area = valued({ "area" }, kAreaHelp, "X0,Y0,X1,Y1");
    const QCommandLineOption exclude = valued({ "exclude" }, kExcludeHelp, "X0,Y0,X1,Y1");
    const QCommandLineOption raw = valued({ "r", "raw" }, kRawHelp, "FILE");
    const QCommandLineOption averaged = valued({ "a", "averaged" }, kAveragedHelp, "FILE");
    const QCommandLineOption converted = valued({ "o", "converted" }, kConvertedHelp, "FILE");
    const QCommandLineOption markers = valued({ "markers" }, kMarkersHelp, "FILE");
    const QCommandLineOption range = valued({ "range" }, kRangeHelp, "XMIN,XMAX,YMIN,YMAX");
    const QCommandLineOption axes = valued({ "axes" }, kAxesHelp, "C,R=X1,C,R=X2,C,R=Y1,C,R=Y2");
    const QCommandLineOption log = valued({ "log" }, kLogHelp, "x|y|xy");
    const QCommandLineOption autoAxes({ QStringLiteral("auto-axes") }, tr(kAutoAxesHelp));
    const QCommandLineOption jobs = valued({ "j", "jobs" }, kJobsHelp, "N");
    const QCommandLineOption curve = valued({ "curve" }, kCurveHelp, "R,G,B[:T][=NAME]");
    const QCommandLineOption trace = valued({ "trace" }, kTraceHelp, "FILE");
    const QCommandLineOption json({ QStringLiteral("json") }, tr(kJsonHelp));
    const QCommandLineOption quiet({ QStringLiteral("q"), QStringLiteral("quiet") }, tr(kQuietHelp));
    const QCommandLineOption noLimit({ QStringLiteral("no-limit") }, tr(kNoLimitHelp));
    const QCommandLineOption acceptIncomplete(
        { QStringLiteral("accept-incomplete") }, tr(kAcceptIncompleteHelp));
    parser.addOption(help);
    parser.addOption(version);
    // An option has to be added before parse for isSet and value to know it, and the help lists
    // the options in this order. A new option therefore needs an entry here beside its definition.
    for (const QCommandLineOption *option : { &colour, &pick, &tolerance, &match, &settings, &project,
             &saveProject, &density, &dpi, &area, &exclude, &curve, &raw, &averaged, &converted, &trace,
             &markers, &range, &axes, &log, &autoAxes, &jobs, &json, &quiet, &noLimit, &acceptIncomplete })
        parser.addOption(*option);
    parser.addPositionalArgument(tr(kImagesArgument), tr(kImagesHelp), tr(kImagesSyntax));

    ParsedCommandLine parsed;
    // parse is used and not process, which would print its own message and end the program. Here
    // errors, help and version go back to the caller, which picks the stream and exit status.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // An unknown option is told in the program's words, with one dash for a single letter and
        // two for a longer name. Other errors, such as a missing value, keep Qt's text.
        parsed.text = unknown.isEmpty()
            ? parser.errorText()
            : tr(kUnknownOption)
                  .arg((unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"))
                      + unknown.first());
        return parsed;
    }
    // Answered before any check, so --help works without a picture or with options that contradict
    // each other. It also wins when --version is given with it.
    if (parser.isSet(help)) {
        parsed.request = CliRequest::Help;
        parsed.text = QString::fromStdString(alignHelpColumns(parser.helpText().toStdString()));
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.request = CliRequest::Version;
        return parsed;
    }

    try {
        CliOptions &o = parsed.options;
        // Pictures named on the command line come first; a project's own picture is used only when
        // there are none.
        o.images = parser.positionalArguments();
        // A project gives what the settings file would, and more; the command line goes over it.
        std::optional<Project> read;
        if (parser.isSet(project)) {
            if (parser.isSet(settings))
                fail(tr(kProjectAndSettings));
            try {
                // The project error brings a finished text of its own, which becomes the usage
                // error unchanged.
                read = readProjectFile(parser.value(project));
            } catch (const ProjectFileError &e) {
                fail(e.text);
            }
            if (o.images.isEmpty() && read->picture) {
                o.images = QStringList { projectPicturePath(parser.value(project), *read->picture) };
                // Set only when the picture comes from the project. With a picture typed on the
                // command line, what the project recorded about its own one is not to be held
                // against it.
                o.projectPicture = ProjectPictureCheck { parser.value(project), *read->picture };
            }
        }
        // Stands for the project in the code below. Without a project, or without a curve in it,
        // this is a default curve, so its fields can be read without another test.
        const ProjectCurve projectCurve
            = read && !read->curves.empty() ? read->curves.front() : ProjectCurve {};
        if (o.images.isEmpty())
            fail(tr(kNoImages));
        if (parser.isSet(colour) && parser.isSet(pick))
            fail(tr(kColourAndPick));
        for (const QCommandLineOption *other : { &colour, &pick })
            if (parser.isSet(curve) && parser.isSet(*other))
                fail(tr(kCurveWith).arg(QStringLiteral("--") + other->names().at(1)));
        for (const QString &value : parser.values(curve))
            o.curves.push_back(curveOption(value));
        // An empty list has to be ruled out first, because all_of is true for it. One tolerance
        // text is enough to look at, since curveOption fills all three or none.
        const bool everyCurveBanded = !o.curves.empty()
            && std::all_of(
                o.curves.begin(), o.curves.end(), [](const CliCurve &c) { return !c.targets[1].empty(); });

        // The six target texts: the settings file's, then the command line's over them.
        std::array<QString, 6> sources;
        // Declared out here because the reference points are read from the same file much further
        // down.
        std::filesystem::path file;
        if (parser.isSet(settings)) {
            // Each section from one reading, as the windows read PM.ini.
            file = settingsFile(parser.value(settings));
            const std::vector<std::string> targets = iniFileGetAll(
                file, pmIni::kColourSection, { pmIni::kTargetKeys.begin(), pmIni::kTargetKeys.end() });
            for (std::size_t i = 0; i < 6; ++i) {
                // The values come back in the order of the keys asked for, which is the order of
                // the target texts. The source is noted for each one, so that a later error can
                // say where that text came from, even after some are replaced.
                o.targetTexts[i] = targets[i];
                sources[i] = tr(kFromSettings).arg(parser.value(settings));
            }
            const std::vector<std::string> extent = iniFileGetAll(
                file, pmIni::kExtentSection, { pmIni::kExtentKeys.begin(), pmIni::kExtentKeys.end() });
            // A key that is absent is judged later, when it is known whether the range is needed
            // at all.
            std::copy(extent.begin(), extent.end(), o.range.begin());
        } else if (read && !read->curves.empty()) {
            // The curves the run takes from the project: all of them when it has several and the
            // command line gives no colour, else the first.
            const bool ownColour = parser.isSet(colour) || parser.isSet(pick) || !o.curves.empty();
            // A lone curve switched off leaves nothing to trace, as several all switched off do.
            if (!ownColour && read->curves.size() == 1 && !read->curves.front().shown)
                fail(tr(kNoCurveShown).arg(parser.value(project)));
            // With a colour from the command line only the first curve's tolerances are still of
            // use, and with --tolerance not even those. When several curves run, those switched
            // off are left unchecked, so a bad value in a hidden curve does not stop the run.
            if (ownColour || read->curves.size() == 1)
                checkProjectCurve(
                    read->curves.front(), 0, parser.value(project), !ownColour, !parser.isSet(tolerance));
            else
                for (std::size_t k = 0; k < read->curves.size(); ++k)
                    if (read->curves[k].shown)
                        checkProjectCurve(read->curves[k], k, parser.value(project), true, true);
            // The first curve fills the single targets even when there are several curves. The
            // checks further down read these texts in either case.
            for (std::size_t i = 0; i < 6; ++i) {
                o.targetTexts[i] = projectCurve.targets[i];
                sources[i] = tr(kFromProject).arg(parser.value(project));
            }
            // Several curves are traced together, as several --curve are; none is given here, and no
            // one colour (--colour, --pick) takes their place.
            if (read->curves.size() > 1 && o.curves.empty() && !parser.isSet(colour) && !parser.isSet(pick)) {
                for (std::size_t k = 0; k < read->curves.size(); ++k) {
                    const ProjectCurve &c = read->curves[k];
                    // Curves that are switched off stay in the list, so the numbers that {curve}
                    // gives do not shift. The place passed to givenName counts from 1, as those
                    // numbers do.
                    o.curves.push_back({ c.targets, givenName(c, k + 1), c.shown, c.autoTolerance });
                }
                if (std::none_of(o.curves.begin(), o.curves.end(), [](const CliCurve &c) { return c.shown; }))
                    fail(tr(kNoCurveShown).arg(parser.value(project)));
            } else if (o.curves.empty()) {
                // Reached with --colour or --pick over a project too, so the curve keeps the
                // project's name though its colour is replaced.
                o.curveName = givenName(projectCurve, 1);
            }
            if (read->extent)
                o.range = *read->extent;
        } else {
            // Neither a settings file nor a project with curves is there to supply a colour. The
            // message differs because a project without curves was at least given.
            if (!parser.isSet(colour) && !parser.isSet(pick) && o.curves.empty())
                fail(read ? tr(kProjectNoCurve).arg(parser.value(project)) : tr(kNoColour));
            // Nothing else could supply a tolerance in this branch. It may be left out only if
            // each --curve brings its own.
            if (!parser.isSet(tolerance) && !everyCurveBanded)
                fail(tr(kNoTolerance));
        }
        // The first curve stands for the targets in the checks below; a curve without T takes the
        // tolerance that --tolerance or the settings file gives.
        if (!o.curves.empty())
            for (std::size_t i = 0; i < 3; ++i) {
                // The colour is taken over in any case, but the tolerance below only where
                // --tolerance is absent and no file filled the place. A curve's own T must not
                // become the default for curves that have none when a file gives one.
                o.targetTexts[2 * i] = o.curves.front().targets[2 * i];
                sources[2 * i] = tr(kFromCommandLine);
                if (!parser.isSet(tolerance) && o.targetTexts[2 * i + 1].empty())
                    o.targetTexts[2 * i + 1] = o.curves.front().targets[2 * i + 1];
            }
        if (parser.isSet(colour)) {
            // Replaces the colour places only, so the tolerances of a settings file or project
            // stay in force.
            const std::vector<std::string> v = items(QStringLiteral("--colour"), parser.value(colour), { 3 });
            for (std::size_t i = 0; i < 3; ++i) {
                o.targetTexts[2 * i] = v[i];
                sources[2 * i] = tr(kFromCommandLine);
            }
        }
        if (parser.isSet(pick)) {
            const std::vector<std::string> v = items(QStringLiteral("--pick"), parser.value(pick), { 2 });
            // Only the form can be checked here. Whether the pixel lies inside a picture depends
            // on that picture's size.
            o.pick = PixelPick { wholeNumber(QStringLiteral("--pick"), v[0]),
                wholeNumber(QStringLiteral("--pick"), v[1]) };
            for (std::size_t i = 0; i < 3; ++i)
                o.targetTexts[2 * i].assign(1, '0'); // each picture's own pixel, once it is open
        }
        // The project's rule and found tolerance hold unless the command line gives its own.
        const bool projectTargets = read && !read->curves.empty() && !parser.isSet(settings);
        // Taken before --match is looked at, so that the option replaces the project's rule and
        // not the other way round.
        if (projectTargets)
            o.match = projectCurve.match;
        if (parser.isSet(match)) {
            // The rule is compared in lower case, while the message shows the word as it was
            // typed.
            const QString rule = parser.value(match).toLower();
            if (rule == QLatin1String("lab"))
                o.match = MatchRule::Lab;
            else if (rule == QLatin1String("box"))
                o.match = MatchRule::Box;
            else
                fail(tr(kBadMatch).arg(parser.value(match)));
        }
        // A project's curves each keep their own found tolerance; --tolerance auto finds every one.
        const bool projectCurves = projectTargets && !o.curves.empty();
        if (parser.isSet(tolerance)) {
            // Decided before the value is read as a number, so "auto" and "AUTO" do not reach the
            // number checks below.
            o.autoTolerance = parser.value(tolerance).toLower() == QLatin1String("auto");
            // The flag is set for each curve and also cleared: --tolerance 10 over a project whose
            // tolerances were found stops the search for all its curves.
            if (projectCurves)
                for (CliCurve &c : o.curves)
                    c.foundTolerance = o.autoTolerance;
        } else {
            // One shown curve with a found tolerance is enough to switch the search on for the
            // run; the flag of each curve still tells which ones it concerns. Curves that are
            // switched off have no say.
            o.autoTolerance = projectTargets && projectCurve.autoTolerance;
            for (const CliCurve &c : o.curves)
                o.autoTolerance = o.autoTolerance || (projectCurves && c.shown && c.foundTolerance);
        }
        // Under the Lab rule a curve's tolerance is one ΔE; three would be kept as three ranges.
        if (o.match == MatchRule::Lab)
            for (const QString &value : parser.values(curve))
                if (value.section(QLatin1Char('='), 0, 0).section(QLatin1Char(':'), 1).count(QLatin1Char(','))
                    > 0)
                    fail(tr(kLabCurveOneTolerance).arg(value));
        // A project of the Lab rule holds its one tolerance in the ranges.
        const bool projectLab = projectTargets && projectCurve.match == MatchRule::Lab;
        // Curves that each carry their own ΔE need no --tolerance.
        if (o.match == MatchRule::Lab && !parser.isSet(tolerance) && !o.autoTolerance && !projectLab
            && !everyCurveBanded)
            fail(tr(kLabNeedsOneTolerance));
        // Four cases in order of weight: found for each picture, a colour difference from a file
        // or curve, one from --tolerance, and box tolerances from --tolerance. Box without
        // --tolerance enters none and keeps the texts gathered above.
        if (o.autoTolerance) {
            // Each picture's own, once it is open; the texts stand for it meanwhile.
            for (std::size_t i = 0; i < 3; ++i) {
                // "0" is there because the number check below reads all six texts, and an empty
                // one could stop a run that does not need it.
                o.targetTexts[2 * i + 1].assign(1, '0');
                sources[2 * i + 1] = tr(kFromCommandLine);
            }
        } else if (o.match == MatchRule::Lab && !parser.isSet(tolerance)) {
            try {
                // Under the Lab rule the first tolerance place holds the colour difference,
                // whether it came from a project or from a curve's own T.
                o.labTolerance = parseNumber(o.targetTexts[1]);
            } catch (const Error &) {
                fail(tr(kBadTarget).arg(latin1(pmIni::kTargetKeys[1]), sources[1]));
            }
        } else if (o.match == MatchRule::Lab) {
            const QStringList parts = parser.value(tolerance).split(QLatin1Char(','));
            // Three values make sense for the box rule alone, so they are refused and not cut down
            // to the first.
            if (parts.size() != 1)
                fail(tr(kLabNeedsOneTolerance));
            o.labTolerance = number(QStringLiteral("--tolerance"), utf8(parts.front()));
            // The negated comparison catches NaN and the second test infinity, which would
            // otherwise accept any colour.
            if (!(o.labTolerance >= 0) || !std::isfinite(o.labTolerance))
                fail(tr(kNegativeTolerance).arg(parser.value(tolerance)));
            for (std::size_t i = 0; i < 3; ++i) {
                // The one text goes into all three places, so curves without a T, which copy their
                // tolerances from here, get it too.
                o.targetTexts[2 * i + 1] = utf8(parts.front());
                sources[2 * i + 1] = tr(kFromCommandLine);
            }
        } else if (parser.isSet(tolerance)) {
            const std::vector<std::string> v
                = items(QStringLiteral("--tolerance"), parser.value(tolerance), { 1, 3 });
            for (std::size_t i = 0; i < 3; ++i) {
                // --tolerance 10 gives 10 for red, green and blue; 10,20,30 gives each its own.
                // items has already refused any other count.
                o.targetTexts[2 * i + 1] = v[v.size() == 1 ? 0 : i];
                sources[2 * i + 1] = tr(kFromCommandLine);
                // A band narrower than nothing matches no colour at all: a mistake, not a scan. (A
                // text that is no number is told below, as any target's.)
                double band = 0;
                // If the text cannot be read, the band stays 0 and passes the test below; the loop
                // after this block then reports it with its source.
                try {
                    band = floorNumber(o.targetTexts[2 * i + 1]);
                } catch (const Error &) { }
                if (band < 0)
                    fail(tr(kNegativeTolerance).arg(parser.value(tolerance)));
            }
        }
        // The same reading the scan makes, so a text it would refuse is a usage error here.
        for (std::size_t i = 0; i < 6; ++i) {
            // By now each place holds a file's text, a typed one or the "0" that stands in for a
            // value found later. The source noted for the place tells the user where to look.
            try {
                (void)floorNumber(o.targetTexts[i]);
            } catch (const Error &) {
                fail(tr(kBadTarget).arg(latin1(pmIni::kTargetKeys[i]), sources[i]));
            }
        }
        if (parser.isSet(colour))
            for (std::size_t i = 0; i < 3; ++i) {
                // This cannot throw, because the loop above has read the same texts. The limit
                // applies to a typed colour; one from a settings file is not held to it here.
                const double component = floorNumber(o.targetTexts[2 * i]);
                if (component < 0 || component > 255)
                    fail(tr(kColourOutOfRange).arg(parser.value(colour)));
            }

        // The command line first, then the project, then normal. A settings file has no part in
        // this.
        o.densityFactor = parser.isSet(density) ? densityFactorOf(parser.value(density))
            : read                              ? projectCurve.densityFactor
                                                : densityFactor(false, true, false);
        // The project's value goes in first, so that --dpi below can replace it.
        if (read)
            o.twips = read->twips;
        if (parser.isSet(dpi)) {
            const double value = number(QStringLiteral("--dpi"), utf8(parser.value(dpi)));
            // Zero would divide by zero in the conversion, and NaN and infinity give no usable
            // step either.
            if (!(value > 0 && std::isfinite(value)))
                fail(tr(kBadDpi).arg(parser.value(dpi)));
            // One value serves both directions: 96 dpi gives 1440 / 96 = 15 twips per pixel across
            // and down.
            o.twips = TwipsPerPixel::forDpi(value, value);
        }
        bool stepsFit = true;
        // A trial plan on a picture of one pixel, made to see whether the steps are possible at
        // this density. The targets are all "0", so they cannot be the cause when it throws.
        try {
            (void)makePlan(parseTargets([&](std::string_view) { return std::string("0"); }), o.densityFactor,
                o.twips, 1, 1);
        } catch (const Error &) {
            stepsFit = false;
        }
        // The scan steps whole twips, at least 1 and at most kExactPositions, at this density, and its
        // progress counter counts up to twips per pixel × 100 below kSampleCounterOverflow, or any
        // picture of more samples than that fails at its first progress update.
        if (!stepsFit || updateInterval(o.twips.x) >= kSampleCounterOverflow) {
            // Both bounds are in dpi. The upper one is where twips per pixel equal the density
            // factor: with a factor of 2 it is 720 dpi, and 1440 / 720 is 2. The lower one is the
            // larger of two limits, since both must hold. For a project the bounds are turned into
            // twips, which swaps their ends.
            const double most = 1440.0 / o.densityFactor;
            const double least
                = std::max(most / kExactPositions, 1440.0 / ((kSampleCounterOverflow - 1) / 100.0));
            // Twips per pixel the project brought, not a --dpi given: the project's value, in its terms.
            if (read && !parser.isSet(dpi))
                fail(tr(kProjectTwipsOutOfRange)
                         .arg(parser.value(project),
                             QStringLiteral("%1,%2").arg(
                                 QString::number(o.twips.x, 'g', 6), QString::number(o.twips.y, 'g', 6)),
                             sixDigitsUp(1440.0 / most), sixDigitsDown(1440.0 / least)));
            // The lower end is rounded up, so that typing the number shown does not fail again.
            fail(
                tr(kDpiOutOfRange).arg(parser.value(dpi), sixDigitsUp(least), QString::number(most, 'g', 6)));
        }
        // A curve's own tolerance is used as given; one without takes --tolerance's, found when auto.
        for (CliCurve &c : o.curves) {
            // Has to come before the texts are filled in below, because the empty place is what
            // shows that the curve had no T of its own.
            if (c.targets[1].empty())
                c.foundTolerance = o.autoTolerance;
            // After this no curve has an empty tolerance. With --tolerance auto, what is copied is
            // the "0" that holds the place.
            for (std::size_t i = 0; i < 3; ++i)
                if (c.targets[2 * i + 1].empty())
                    c.targets[2 * i + 1] = o.targetTexts[2 * i + 1];
        }
        // Without a limit the largest 32-bit value is used, so the code that counts needs no
        // special case. Otherwise the project's limit holds, and the usual one when it has none.
        o.pointLimit = parser.isSet(noLimit) ? std::numeric_limits<std::int32_t>::max()
                                             : projectCurve.pointLimit.value_or(kPointLimit);
        o.acceptIncomplete = parser.isSet(acceptIncomplete);

        // The project's region is the start, and the three options below change parts of it.
        if (read)
            o.region = read->region;
        // Cleared once before the loop that adds them: typed exclusions replace the project's and
        // are not added to them. --area alone leaves the project's exclusions in place.
        if (parser.isSet(exclude))
            o.region.exclusions.clear();
        if (parser.isSet(area))
            o.region.area = rectangle(QStringLiteral("--area"), parser.value(area));
        for (const QString &value : parser.values(exclude))
            o.region.exclusions.push_back(rectangle(QStringLiteral("--exclude"), value));

        const auto pattern = [&](const QCommandLineOption &option) -> std::optional<std::string> {
            // No value means the output is not wanted, which is different from an empty name.
            if (!parser.isSet(option))
                return std::nullopt;
            return localName(parser.value(option)); // a file name, its bytes as given
        };
        // Filled by position, so the order here has to follow the members of outputs.
        o.outputs = { pattern(raw), pattern(averaged), pattern(converted), pattern(trace), pattern(markers) };
        o.json = parser.isSet(json);
        o.quiet = parser.isSet(quiet);
        if (parser.isSet(saveProject)) {
            o.saveProject = parser.value(saveProject);
            if (*o.saveProject == QLatin1String(kStandardOutput.data(), kStandardOutput.size()))
                fail(tr(kSaveProjectFile));
            if (o.images.size() != 1)
                fail(tr(kSaveProjectOnePicture));
            // Written over the picture, the project would leave nothing to digitise.
            std::error_code ec;
            const std::filesystem::path target = localName(*o.saveProject);
            const std::filesystem::path image = localName(o.images.front());
            // Two tests, because the project file may not exist yet. The paths can be compared
            // even then, while equivalent finds a picture under a second name, such as a hard
            // link, once both exist.
            if (std::filesystem::weakly_canonical(target, ec) == std::filesystem::weakly_canonical(image, ec)
                || std::filesystem::equivalent(target, image, ec))
                fail(tr(kOutputIsImage).arg(*o.saveProject));
        }
        // A run that writes nothing is taken for a mistake. --json and --save-project count as
        // outputs.
        if (!o.outputs.raw && !o.outputs.averaged && !o.outputs.converted && !o.outputs.trace
            && !o.outputs.markers && !o.json && !o.saveProject)
            fail(tr(kNoOutput));
        // A range or axes that no output would use are refused rather than ignored. Saving a
        // project counts as a use, since it keeps them.
        for (const QCommandLineOption *option : { &range, &axes })
            if (parser.isSet(*option) && !o.outputs.converted && !o.outputs.trace && !o.outputs.markers
                && !o.saveProject)
                fail(tr(kWithoutConverted).arg(QStringLiteral("--") + option->names().constLast()));
        if (parser.isSet(range) && parser.isSet(axes))
            fail(tr(kRangeAndAxes));
        if (parser.isSet(log) && !parser.isSet(axes))
            fail(tr(kLogWithoutAxes));
        if (parser.isSet(autoAxes)) {
            // Found axes and typed ones would compete for the same conversion, so neither is given
            // silent priority.
            for (const QCommandLineOption *option : { &range, &axes })
                if (parser.isSet(*option))
                    fail(tr(kAutoAxesAnd).arg(QStringLiteral("--") + option->names().constLast()));
            // --json is enough here, unlike for --range and --axes, because its lines tell the
            // axes that were found.
            if (!o.outputs.converted && !o.outputs.trace && !o.outputs.markers && !o.json && !o.saveProject)
                fail(tr(kAutoAxesWithout));
            o.autoAxes = true;
        }
        // The reference points of the settings file or the project map --converted; a saved project
        // keeps them whatever the command line asks to write.
        const auto described = [&](CliOptions &with) {
            // Typed axes win. Otherwise a typed range keeps the reference points of both files
            // out, since points would take its place in the conversion. The target is a parameter
            // because this is also used on a separate set of options below.
            if (parser.isSet(axes))
                with.axes = referencePoints(parser.value(axes), parser.value(log), with.axesTexts);
            else if (!parser.isSet(range) && parser.isSet(settings))
                storedAxes(with, file, parser.value(settings));
            else if (!parser.isSet(range) && read && read->reference)
                projectAxes(with, *read->reference, parser.value(project));
        };
        // Stored points are read only for an output that needs them, so a bad calibration in a
        // file does not stop a run that writes raw points. Typed axes are read regardless, which
        // gets them checked.
        if ((o.outputs.converted || o.outputs.trace || parser.isSet(axes)) && !o.autoAxes)
            described(o);
        if (o.saveProject) {
            // A scratch set of options: the points go into the saved project without changing how
            // this run converts its own outputs. With --auto-axes, for instance, o.axes stays
            // empty while the file's points are still saved.
            CliOptions saved;
            described(saved);
            if (saved.axes) {
                const ReferencePoints &r = *saved.axes;
                ProjectReference &reference = o.savedReference.emplace();
                // In the order X1, X2, Y1, Y2, which the values below share.
                reference.points = { r.x1, r.x2, r.y1, r.y2 };
                reference.values = saved.axesTexts;
                reference.xLog = r.xScale == AxisScale::Log10;
                reference.yLog = r.yScale == AxisScale::Log10;
                // The size is known only for points from a settings file or a project. For typed
                // axes the width and height keep their initial values.
                if (saved.axesPictureSize) {
                    reference.width = saved.axesPictureSize->width;
                    reference.height = saved.axesPictureSize->height;
                }
            }
        }
        if (parser.isSet(range)) {
            // The typed range replaces all four texts at once, so limits from a file and typed
            // ones are not mixed.
            const std::vector<std::string> v = items(QStringLiteral("--range"), parser.value(range), { 4 });
            for (std::size_t i = 0; i < 4; ++i)
                o.range[i] = v[i];
        }
        // Used in messages only when --range was not given, because a typed value is named by its
        // option.
        const QString rangeSource = read ? tr(kFromProject).arg(parser.value(project))
                                         : tr(kFromSettings).arg(parser.value(settings));
        // Reference points or found axes make the range unnecessary, so it may then be missing or
        // unreadable.
        if (o.outputs.converted && !o.axes && !o.autoAxes) {
            for (const std::string &text : o.range)
                if (text.empty())
                    fail(tr(kNoRange));
            // A value from the settings file is named by its key and file, as the targets are.
            for (std::size_t i = 0; i < o.range.size(); ++i) {
                // The parsed number is dropped in both branches. The aim is to refuse a bad text
                // now, before any picture has been read.
                if (parser.isSet(range)) {
                    (void)number(QStringLiteral("--range"), o.range[i]);
                    continue;
                }
                try {
                    (void)parseNumber(o.range[i]);
                } catch (const Error &) {
                    fail(tr(kBadTarget).arg(latin1(pmIni::kExtentKeys[i]), rangeSource));
                }
            }
        }
        if ((o.outputs.markers || o.outputs.trace) && !o.axes && !o.autoAxes) {
            // The markers and the trace are in axis units when the command line or the settings file gives a
            // whole range, and in picture pixels otherwise.
            const bool whole = std::none_of(
                o.range.begin(), o.range.end(), [](const std::string &t) { return t.empty(); });
            // One missing limit is enough to fall back to pixels without a message. --converted
            // treats the same gap as an error, because its table has no meaning without axis
            // units.
            if (whole) {
                std::array<double, 4> values {};
                for (std::size_t i = 0; i < 4; ++i) {
                    if (parser.isSet(range)) {
                        // The same two ways to name a bad value as for --converted: by the option
                        // if it was typed, by key and file if not.
                        values[i] = number(QStringLiteral("--range"), o.range[i]);
                        continue;
                    }
                    try {
                        values[i] = parseNumber(o.range[i]);
                    } catch (const Error &) {
                        fail(tr(kBadTarget).arg(latin1(pmIni::kExtentKeys[i]), rangeSource));
                    }
                }
                // Set only when all four are numbers, so its presence is what tells axis units
                // from pixels.
                o.markerRange = values;
            }
        }
        // Taken here since the list may have come from the project.
        const int images = static_cast<int>(o.images.size());
        checkPattern(QStringLiteral("--markers"), o.outputs.markers, images);
        checkPattern(QStringLiteral("--raw"), o.outputs.raw, images);
        checkPattern(QStringLiteral("--averaged"), o.outputs.averaged, images);
        checkPattern(QStringLiteral("--converted"), o.outputs.converted, images);
        checkPattern(QStringLiteral("--trace"), o.outputs.trace, images);
        // These three outputs are made once for each curve, so one name would be written several
        // times. The trace and the markers can hold all curves in one table and are not asked for
        // {curve}. "-" is passed on, as checkOutputsApart counts its uses.
        if (o.curves.size() > 1)
            for (const auto &[option, pattern] :
                { std::pair { "--raw", &o.outputs.raw }, std::pair { "--averaged", &o.outputs.averaged },
                    std::pair { "--converted", &o.outputs.converted } })
                if (*pattern && **pattern != kStandardOutput && !namesEachCurve(**pattern))
                    fail(tr(kNeedsCurvePattern)
                             .arg(QString::fromLatin1(option), QString::fromStdString(**pattern)));
        // Comes after the checks of the patterns, because it expands them for each picture and
        // curve, and names that clearly lack a marker have better messages above. The project is
        // passed as the input if there is one, else the settings file.
        checkOutputsApart(o,
            parser.isSet(project)        ? std::optional(parser.value(project))
                : parser.isSet(settings) ? std::optional(parser.value(settings))
                                         : std::nullopt,
            parser.isSet(project));

        // The library may answer 0 when it cannot tell the number of cores, and a run needs at
        // least one job.
        const unsigned cores = std::thread::hardware_concurrency();
        o.jobs = static_cast<int>(cores == 0 ? 1 : cores);
        if (parser.isSet(jobs)) {
            // One message for every refusal: 0 is no whole number of jobs either.
            try {
                // The message wholeNumber would give allows 0, so its error is caught and turned
                // into 0, which the test below refuses. "x", "2.5" and "0" all end in the same
                // text.
                o.jobs = wholeNumber(QStringLiteral("--jobs"), utf8(parser.value(jobs)));
            } catch (const UsageError &) {
                o.jobs = 0;
            }
            if (o.jobs < 1)
                fail(tr(kBadJobs).arg(parser.value(jobs)));
        }
        parsed.request = CliRequest::Run;
    } catch (const UsageError &e) {
        // The options may be half filled at this point; the request, which is not Run, tells the
        // caller to use the text alone.
        parsed.text = e.message;
    }
    return parsed;
}

} // namespace perimo
