// トレースを出力.
#include "trace/trace_export_command.h"

#include "points/csv_export.h"
#include "scan/colour_scan.h"
#include "scan/progress_window.h"
#include "trace/curve_tracks.h"
#include "trace/trace_table.h"
#include "ui/qt_trap.h"

namespace perimo {

namespace {

// The command's texts, marked for Qt's translation tools and translated where they are used.
const char *const kNoPicture
    = QT_TRANSLATE_NOOP("perimo::TraceExportCommand", "トレースする画像がありません。画像を開いてください");
const char *const kTraceFailed = QT_TRANSLATE_NOOP("perimo::TraceExportCommand", "トレースできませんでした");
const char *const kNoLine = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "曲線 %1 の線が見つかりませんでした。トレースには書きません");
const char *const kNoNamedLine = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "曲線 %1「%2」の線が見つかりませんでした。トレースには書きません");
// Several curves without a line are told in one message, not a box for each.
const char *const kNoLineSeveral = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "次の曲線の線が見つかりませんでした。トレースには書きません: %1");
const char *const kNoisy = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "曲線 %1 の線の多すぎる %2 列はノイズとしてトレースに入れませんでした");
const char *const kMuchLeftOut = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "曲線 %1 の %2 列の線は曲線につながらず、トレースから外しました");
// The same for several curves, in one message each: every curve with its columns.
const char *const kNoisySeveral = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "次の曲線の線の多すぎる列はノイズとしてトレースに入れませんでした: %1");
const char *const kMuchLeftOutSeveral = QT_TRANSLATE_NOOP(
    "perimo::TraceExportCommand", "次の曲線の線の一部は曲線につながらず、トレースから外しました: %1");
const char *const kCurveColumns = QT_TRANSLATE_NOOP("perimo::TraceExportCommand", "%1 (%2 列)");

// Each curve (numbered from 1) with its count of columns, as one message lists them.
QString curveColumns(const std::vector<std::pair<std::size_t, int>> &curves)
{
    QStringList listed;
    for (const auto &[k, columns] : curves)
        listed << QCoreApplication::translate("perimo::TraceExportCommand", kCurveColumns)
                      .arg(k + 1)
                      .arg(columns);
    return joinedCurves(listed);
}
const char *const kWriteFailed
    = QT_TRANSLATE_NOOP("perimo::TraceExportCommand", "トレースを %1 に書き込めませんでした");
const char *const kStopped = QT_TRANSLATE_NOOP("perimo::TraceExportCommand", "中止されました");

} // namespace

TraceExportCommand::TraceExportCommand(QWidget *owner, AppContext &context, const CurrentImage &image)
    : QObject(owner)
    , m_owner(owner)
    , m_context(context)
    , m_image(image)
{ }

bool TraceExportCommand::m_trace_Click()
{
    Prompts &prompts = m_context.prompts;
    if (!m_image.picture || m_image.pictureStale) {
        prompts.message(tr(kNoPicture));
        return false;
    }
    // One trace at a time: a second request while one runs finds its progress window.
    if (m_task.raiseRunning())
        return false;
    // What the trace reads, as it stood when asked: events run while it works, and another picture
    // or curve may come meanwhile.
    const std::shared_ptr<const Picture> held = m_image.picture;
    const std::string heldPath = m_image.imagePath;
    const Picture &picture = *held;
    const ScanRegion region = m_image.scanRegion;
    std::vector<bool> shownCurve;
    std::vector<std::string> names;
    for (std::size_t k = 0; k <= m_image.curves.size(); ++k) {
        shownCurve.push_back(m_image.curveShown(k));
        names.push_back(m_image.curveName(k));
    }
    std::string table;
    std::vector<CurveTrace> traces;
    std::vector<ScanTargets> curves;
    const TrapEnd end = m_task.run(m_owner, m_context, Form4::Task::Trace, tr(kTraceFailed), tr(kStopped),
        [&](const WorkProgress &progress) {
            // The units as they stand when asked: events run while the trace works, and 基準点で変換
            // may store other points meanwhile.
            const PixelMapping units = storedUnits(m_context.folder, picture.width(), picture.height());
            // この色！'s curve first, then those added with 曲線に追加.
            curves = { readTargets(m_context.folder, m_image.firstCurveMatch) };
            std::vector<ScanTargets> shown = curves;
            for (const TraceCurve &curve : m_image.curves) {
                curves.push_back(curve.targets);
                if (curve.visible)
                    shown.push_back(curve.targets);
            }
            // A hidden curve is not traced (nor takes pixels from the others); it keeps its number,
            // with no rows.
            std::vector<CurveTrace> traced = traceCurves(picture, shown, region, {}, progress);
            traces.resize(curves.size());
            for (std::size_t k = 0, next = 0; k < curves.size(); ++k)
                if (shownCurve[k])
                    traces[k] = std::move(traced[next++]);
            table = traceTable(traces, units);
        });
    if (end != TrapEnd::Done)
        return false;
    // A curve without a line is told and left out; the others are written.
    // Each kind of note in one message, however many curves it is about.
    bool found = false;
    std::vector<std::size_t> without;
    std::vector<std::pair<std::size_t, int>> noisy;
    std::vector<std::pair<std::size_t, int>> leftOut;
    for (std::size_t k = 0; k < traces.size(); ++k) {
        found = found || !traces[k].kept.empty();
        if (traces[k].noisyColumns > 0)
            noisy.emplace_back(k, traces[k].noisyColumns);
        if (!traces[k].kept.empty() && muchLeftOut(traces[k]))
            leftOut.emplace_back(k, columnsLeftOutAlone(traces[k]));
        if (traces[k].kept.empty() && shownCurve[k])
            without.push_back(k);
    }
    if (noisy.size() == 1)
        prompts.message(tr(kNoisy).arg(noisy.front().first + 1).arg(noisy.front().second));
    else if (!noisy.empty())
        prompts.message(tr(kNoisySeveral).arg(curveColumns(noisy)));
    if (leftOut.size() == 1)
        prompts.message(tr(kMuchLeftOut).arg(leftOut.front().first + 1).arg(leftOut.front().second));
    else if (!leftOut.empty())
        prompts.message(tr(kMuchLeftOutSeveral).arg(curveColumns(leftOut)));
    if (without.size() == 1) {
        // Named as the list names it, by the name given too.
        const std::size_t k = without.front();
        const std::string &name = names[k];
        prompts.message(name.empty() ? tr(kNoLine).arg(k + 1)
                                     : tr(kNoNamedLine).arg(k + 1).arg(QString::fromStdString(name)));
    } else if (!without.empty()) {
        prompts.message(tr(kNoLineSeveral).arg(curveList(without, names)));
    }
    if (!found)
        return false;
    const bool wrote = exportBytesAsking(prompts, CommonDialog, m_image, heldPath, table,
        [](const QString &chosen) { return tr(kWriteFailed).arg(chosen); });
    // (Drawn over the picture traced only.)
    if (wrote && written && m_image.picture == held)
        written(traces, curves);
    return wrote;
}

} // namespace perimo
