// The main window's exports.
#include "points/export_commands.h"

#include "common/paths.h"
#include "points/csv_export.h"

namespace perimo {

namespace {

// The exports' texts, marked for Qt's translation tools and translated where they are used.
const char *const kRawExportFailed = QT_TRANSLATE_NOOP("perimo::ExportCommands", "エラー発生(1-2)");
const char *const kLoadFailed
    = QT_TRANSLATE_NOOP("perimo::ExportCommands", "エラー発生(1-4)　点がありませんでした。");
const char *const kAverageFailed = QT_TRANSLATE_NOOP("perimo::ExportCommands", "エラー発生(1-7)");
const char *const kAveragedExportFailed = QT_TRANSLATE_NOOP("perimo::ExportCommands", "エラー発生(1-8)");

} // namespace

// The context and the image are held by reference, so both must outlive this object; each click
// then reads the image as it is at that moment.
ExportCommands::ExportCommands(QObject *owner, AppContext &context, const CurrentImage &image)
    : QObject(owner)
    , m_context(context)
    , m_image(image)
{ }

void ExportCommands::Command2_Click()
{
    if (!pointFileTaken(m_context))
        return;
    aimAt(CommonDialog2, m_image);
    exportThroughDialog(
        m_context.prompts, CommonDialog2, tr(kRawExportFailed), [this](const std::filesystem::path &target) {
            copyPointFile(pointFilePath(m_context.folder), target);
        });
}

void ExportCommands::Command5_Click()
{
    if (!pointFileTaken(m_context))
        return;
    // An empty result ends the click here, before any save dialog; the two texts keep a failed
    // load apart from a failed averaging.
    if (const std::optional<Kekka> kekka = loadAndAverage(m_context, tr(kLoadFailed), tr(kAverageFailed)))
        outt2(*kekka);
}

// Does not ask about the point file itself: Command5_Click has done so before it calls.
void ExportCommands::outt2(const Kekka &kekka)
{
    aimAt(CommonDialog3, m_image);
    // The table is captured by reference, so the caller's kekka must live until the write is done.
    exportThroughDialog(m_context.prompts, CommonDialog3, tr(kAveragedExportFailed),
        [&](const std::filesystem::path &target) { writeTableExport(target, m_context.folder, kekka); });
}

} // namespace perimo
