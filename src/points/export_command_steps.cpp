// The shared export steps.
#include "points/export_command_steps.h"

#include "common/paths.h"
#include "image/qt_local_names.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "project/current_image.h"
#include "ui/qt_trap.h"

#include <QDir>
#include <QFileInfo>

namespace perimo {

namespace {

// These texts are only marked here; the context named in each must match the one given to
// translate() where it is used, or the translation is not found.
const char *const kKeptPicture = QT_TRANSLATE_NOOP(
    "perimo::ExportCommands", "開いている画像 %1 は上書きできません。別の名前を選んでください");
const char *const kKeptRead = QT_TRANSLATE_NOOP(
    "perimo::ExportCommands", "読み取った画像 %1 は上書きできません。別の名前を選んでください");
const char *const kKeptProject = QT_TRANSLATE_NOOP(
    "perimo::ExportCommands", "開いているプロジェクト %1 は上書きできません。別の名前を選んでください");
const char *const kPointFileCut = QT_TRANSLATE_NOOP("perimo::ExportCommands",
    "スキャンが途中で失敗したため、点ファイル %1 には途中までの点しかありません。このまま出力しますか？");
const char *const kNamedCurve = QT_TRANSLATE_NOOP("perimo::ExportCommands", "%1「%2」");
const char *const kListSeparator = QT_TRANSLATE_NOOP("perimo::ExportCommands", "、");

} // namespace

// Indices 0 and 2 with the names "", "", "緑" give 1、3「緑」. An index past the end of `names` counts
// as a curve without a name.
QString curveList(const std::vector<std::size_t> &curves, const std::vector<std::string> &names)
{
    QStringList listed;
    for (const std::size_t k : curves) {
        const QString number = QString::number(k + 1);
        const std::string name = k < names.size() ? names[k] : std::string();
        // Number and name go into one arg() call, so a name that itself holds %1 or %2 is not
        // filled in again.
        listed << (name.empty() ? number
                                : QCoreApplication::translate("perimo::ExportCommands", kNamedCurve)
                                      .arg(number, QString::fromStdString(name)));
    }
    return joinedCurves(listed);
}

QString joinedCurves(const QStringList &listed)
{
    return listed.join(QCoreApplication::translate("perimo::ExportCommands", kListSeparator));
}

std::filesystem::path localPath(const QString &name)
{
    return localName(name);
}

ExportOutcome exportThroughDialog(Prompts &prompts, SaveDialog &dialog, const QString &failure,
    const std::function<void(const std::filesystem::path &)> &write)
{
    return exportThroughDialog(
        prompts, dialog, [&](const QString &) { return failure; }, write);
}

// The outcome starts as Cancelled and changes only on a refusal or a finished write. An exception
// from the dialog, the check or the write leaves the lambda early, and the return value then
// reports Failed whatever the outcome holds.
ExportOutcome exportThroughDialog(Prompts &prompts, SaveDialog &dialog,
    const std::function<QString(const QString &chosen)> &failure,
    const std::function<void(const std::filesystem::path &)> &write)
{
    ExportOutcome outcome = ExportOutcome::Cancelled;
    const bool ok = trapSilently([&] {
        const std::optional<QString> chosen
            = prompts.saveFileName(QCoreApplication::translate("perimo::ExportCommands", kCsvFilter),
                dialog.Flags, dialog.FileName, dialog.suggestion);
        if (!chosen || chosen->isEmpty())
            return;
        // Stored before the check and the write, so that the failure message can name it and the
        // next showing offers it again.
        dialog.FileName = *chosen;
        if (const std::optional<QString> refusal = keptFileRefusal(*chosen, dialog.kept)) {
            prompts.message(*refusal);
            outcome = ExportOutcome::Failed;
            return;
        }
        write(localPath(dialog.FileName));
        // Reached only when `write` returned without throwing; the next showing then starts from
        // the suggestion.
        dialog.FileName.clear();
        outcome = ExportOutcome::Written;
    });
    if (!ok)
        prompts.message(failure(dialog.FileName));
    return ok ? outcome : ExportOutcome::Failed;
}

bool exportBytesAsking(Prompts &prompts, SaveDialog &dialog, const CurrentImage &image,
    const std::string &madeFrom, std::string_view bytes,
    const std::function<QString(const QString &chosen)> &failure)
{
    // aimAt comes first because it sets the suggestion from the picture open now and empties
    // kept.read; the lines after it put in the picture the bytes came from. Both pictures are thus
    // protected when they differ.
    aimAt(dialog, image);
    dialog.suggestion = suggestedExportName(madeFrom);
    dialog.kept.read = madeFrom;
    dialog.Flags = kAskingCsvFlags;
    // A cancelled dialog and a failed write both come back as false; the user has already been
    // told of the failure.
    return exportThroughDialog(prompts, dialog, failure, [&](const std::filesystem::path &target) {
        writeBytesFile(target, bytes);
    }) == ExportOutcome::Written;
}

QString suggestedExportName(const std::string &picturePath)
{
    if (picturePath.empty())
        return {};
    // (The name as bytes: a folder whose name is not UTF-8 is the one the file is written in.)
    const QFileInfo picture(localNameText(QByteArray::fromStdString(picturePath)));
    // Only the last suffix is replaced: plot.v2.png suggests plot.v2.csv in the same folder.
    return picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".csv"));
}

void aimAt(SaveDialog &dialog, const CurrentImage &image)
{
    dialog.suggestion = suggestedExportName(image.imagePath);
    dialog.kept = { image.imagePath, image.projectPath, {} };
}

// The checks run in order, so when the open picture is also the one read, the message for the open
// picture is shown.
std::optional<QString> keptFileRefusal(const QString &chosen, const KeptFiles &kept)
{
    // The same file by any name: a link or another spelling of the path replaces it all the same.
    const auto names = [&](const std::string &file) {
        std::error_code ec;
        // A chosen name that does not exist yet matches nothing, and an error while comparing
        // counts as no match, so neither is refused here.
        return !file.empty() && std::filesystem::equivalent(localPath(chosen), file, ec) && !ec;
    };
    if (names(kept.picture))
        return QCoreApplication::translate("perimo::ExportCommands", kKeptPicture).arg(chosen);
    if (names(kept.project))
        return QCoreApplication::translate("perimo::ExportCommands", kKeptProject).arg(chosen);
    if (names(kept.read))
        return QCoreApplication::translate("perimo::ExportCommands", kKeptRead).arg(chosen);
    return std::nullopt;
}

void writeTableExport(
    const std::filesystem::path &target, const std::filesystem::path &folder, const Kekka &kekka)
{
    // The refusal must come before the write, which would replace the recorded points.
    refusePointFile(target, pointFilePath(folder));
    writeTableFile(target, kekka);
}

bool pointFileTaken(const AppContext &context)
{
    // The question is asked only when the point file was cut; otherwise the answer is true at
    // once.
    return !context.pointFileCut
        || context.prompts.question(QCoreApplication::translate("perimo::ExportCommands", kPointFileCut)
                                        .arg(QString::fromStdString(pointFilePath(context.folder).string())));
}

// Averaging starts only after the load succeeded. A table without points from a scan that was not
// cut comes back as an empty Kekka, not as nothing, so callers must tell the two apart.
std::optional<Kekka> loadAndAverage(
    const AppContext &context, const QString &loadFailure, const QString &averageFailure)
{
    Prompts &prompts = context.prompts;
    PointTable table;
    if (!trap(prompts, loadFailure, [&] { table = loadPoints(pointFilePath(context.folder)); }))
        return std::nullopt;
    Kekka kekka;
    if (!trap(prompts, averageFailure, [&] { kekka = avgPoints(table); }))
        return std::nullopt;
    // One averaged row stands for one run of equal x, so dropping the last row drops the whole
    // last column: runs at 100, 101 and 102 leave 100 and 101. The test for empty keeps pop_back
    // off an empty vector.
    if (context.pointFileCut && !kekka.empty()) {
        kekka.pop_back();
        if (kekka.empty()) {
            prompts.message(loadFailure);
            return std::nullopt;
        }
    }
    return kekka;
}

} // namespace perimo
