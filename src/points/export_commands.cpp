// The main window's exports.
#include "points/export_commands.h"

#include "common/paths.h"
#include "points/csv_export.h"

namespace perimo {

namespace {

const QString kRawExportFailed = QStringLiteral("エラー発生(1-2)");
const QString kLoadFailed = QStringLiteral("エラー発生(1-4)　点がありませんでした。");
const QString kAverageFailed = QStringLiteral("エラー発生(1-7)");
const QString kAveragedExportFailed = QStringLiteral("エラー発生(1-8)");

} // namespace

ExportCommands::ExportCommands(QObject *owner, AppContext &context)
    : QObject(owner)
    , m_context(context)
{ }

void ExportCommands::Command2_Click()
{
    exportThroughDialog(
        m_context.prompts, CommonDialog2, kRawExportFailed, [this](const std::filesystem::path &target) {
            copyPointFile(pointFilePath(m_context.folder), target);
        });
}

void ExportCommands::Command5_Click()
{
    if (const std::optional<Kekka> kekka
        = loadAndAverage(m_context.prompts, m_context.folder, kLoadFailed, kAverageFailed))
        outt2(*kekka);
}

void ExportCommands::outt2(const Kekka &kekka)
{
    exportThroughDialog(m_context.prompts, CommonDialog3, kAveragedExportFailed,
        [&](const std::filesystem::path &target) { writeTableExport(target, m_context.folder, kekka); });
}

} // namespace perimo
