// The steps the main window and the calibration dialog share: load and average, and the save dialog.
#pragma once

#include "points/averaging.h"
#include "ui/qt_app_context.h"
#include "ui/qt_prompts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace perimo {

struct CurrentImage;

// The picture open and the project last opened or saved.
struct KeptFiles
{
    std::string picture;
    std::string project;
    // The picture an export was made from, where another was opened while it was made.
    std::string read;
};

// The filter and the flags every export sets before showing its dialog; the filter is marked for
// Qt's translation tools and translated where it is used. The exports the program has always had
// replace a file without asking; the later ones ask first (kAskingCsvFlags).
inline constexpr const char *kCsvFilter
    = QT_TRANSLATE_NOOP("perimo::ExportCommands", "CSVファイル(*.csv)|*.csv");
constexpr int kCsvFlags = kPathMustExist + kFileMustExist; // 6144
constexpr int kAskingCsvFlags = kCsvFlags + kOverwritePrompt;

// One export's save dialog object: the file name it offers, kept between showings.
struct SaveDialog
{
    QString FileName;
    // Where the dialog starts while it offers no name: beside the picture, named after it.
    QString suggestion;
    int Flags = kCsvFlags;
    // The files no export may replace, as CurrentImage names them; empty for none.
    KeptFiles kept;
};

// The name an export of `picturePath` suggests: the picture's folder and name with the export's
// suffix, its bytes carried as localNameText carries them; the empty text before any picture.
QString suggestedExportName(const std::string &picturePath);

// Readies `dialog` for a showing over `image`: its suggestion and the files it must not replace.
void aimAt(SaveDialog &dialog, const CurrentImage &image);

// The refusal to replace `chosen` when it is one of `kept` (the same file by any name), naming it;
// nothing otherwise.
std::optional<QString> keptFileRefusal(const QString &chosen, const KeptFiles &kept);

enum class ExportOutcome { Written, Cancelled, Failed };

// The dialog step, then `write` to the chosen path. Cancel writes nothing, whatever name the dialog
// remembers. A write that fails shows `failure`, and a name of a kept file is refused and told; both
// leave the chosen name for the next showing; a successful write clears it.
ExportOutcome exportThroughDialog(Prompts &prompts, SaveDialog &dialog, const QString &failure,
    const std::function<void(const std::filesystem::path &)> &write);
// The same, with a failure message made from the chosen name.
ExportOutcome exportThroughDialog(Prompts &prompts, SaveDialog &dialog,
    const std::function<QString(const QString &chosen)> &failure,
    const std::function<void(const std::filesystem::path &)> &write);

// トレースを出力's and マーカーを出力's last step: the asking dialog aimed at `image`, its suggestion
// named after `madeFrom`, the picture file the bytes were made from (events ran while they were made,
// and another picture may be open by now), then `bytes` written to the chosen file. True when they
// were written.
bool exportBytesAsking(Prompts &prompts, SaveDialog &dialog, const CurrentImage &image,
    const std::string &madeFrom, std::string_view bytes,
    const std::function<QString(const QString &chosen)> &failure);

// The averaged table written to `target` for outt2 and outt, never over the point file.
void writeTableExport(
    const std::filesystem::path &target, const std::filesystem::path &folder, const Kekka &kekka);

// After a scan that failed part way (AppContext::pointFileCut), asks whether to export the points it
// left in the point file; true to go on, as always after any other scan.
bool pointFileTaken(const AppContext &context);

// The point file of `context`'s folder loaded and averaged, each step trapped with its caller's
// message. After a scan that failed part way (AppContext::pointFileCut) its last column, which the
// scan may have left half read, is left out, and a file of that column alone has no points. Nothing
// when a step failed (its message shown).
std::optional<Kekka> loadAndAverage(
    const AppContext &context, const QString &loadFailure, const QString &averageFailure);

// The curves `curves` (indices into `names`, numbered from 1) as one message lists them: each by its
// number and the name given it, as 1、3「緑」、5.
QString curveList(const std::vector<std::size_t> &curves, const std::vector<std::string> &names);

// A message's list of curves (each already written out), joined as curveList joins them.
QString joinedCurves(const QStringList &listed);

// A path typed in a dialog as the file system spells it: its bytes, a stray byte carried as
// localNameText carries it.
std::filesystem::path localPath(const QString &name);

} // namespace perimo
