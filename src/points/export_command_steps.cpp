// The shared export steps.
#include "points/export_command_steps.h"

#include "common/paths.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "ui/qt_trap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace perimo {

std::filesystem::path localPath(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

ExportOutcome exportThroughDialog(Prompts &prompts, SaveDialog &dialog, const QString &failure,
    const std::function<void(const std::filesystem::path &)> &write)
{
    return exportThroughDialog(
        prompts, dialog, [&](const QString &) { return failure; }, write);
}

ExportOutcome exportThroughDialog(Prompts &prompts, SaveDialog &dialog,
    const std::function<QString(const QString &chosen)> &failure,
    const std::function<void(const std::filesystem::path &)> &write)
{
    ExportOutcome outcome = ExportOutcome::Cancelled;
    const bool ok = trapSilently([&] {
        const std::optional<QString> chosen
            = prompts.saveFileName(QCoreApplication::translate("perimo::ExportCommands", kCsvFilter),
                kCsvFlags, dialog.FileName, dialog.suggestion);
        if (!chosen || chosen->isEmpty())
            return;
        dialog.FileName = *chosen;
        write(localPath(dialog.FileName));
        dialog.FileName.clear();
        outcome = ExportOutcome::Written;
    });
    if (!ok)
        prompts.message(failure(dialog.FileName));
    return ok ? outcome : ExportOutcome::Failed;
}

QString suggestedExportName(const std::string &picturePath)
{
    if (picturePath.empty())
        return {};
    const QFileInfo picture(QFile::decodeName(picturePath.c_str()));
    return picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".csv"));
}

void writeTableExport(
    const std::filesystem::path &target, const std::filesystem::path &folder, const Kekka &kekka)
{
    refusePointFile(target, pointFilePath(folder));
    writeTableFile(target, kekka);
}

std::optional<Kekka> loadAndAverage(Prompts &prompts, const std::filesystem::path &folder,
    const QString &loadFailure, const QString &averageFailure)
{
    PointTable table;
    if (!trap(prompts, loadFailure, [&] { table = loadPoints(pointFilePath(folder)); }))
        return std::nullopt;
    Kekka kekka;
    if (!trap(prompts, averageFailure, [&] { kekka = avgPoints(table); }))
        return std::nullopt;
    return kekka;
}

} // namespace perimo
