// スキャン開始！: reads the targets, runs the scan loop with Form4 showing progress, tells the end.
#include "scan/colour_scan_command.h"

#include "common/colour.h"
#include "common/errors.h"
#include "common/paths.h"
#include "common/regular_file.h"
#include "project/digitisation.h"
#include "ui/qt_trap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace perimo {

namespace {

// The scan's texts, marked for Qt's translation tools and translated where they are used.
const char *const kChooseFirst = QT_TRANSLATE_NOOP("perimo::ColourScanCommand", "先に画像を選んでください");
const char *const kStopped = QT_TRANSLATE_NOOP("perimo::ColourScanCommand", "中止されました");
const char *const kLimit = QT_TRANSLATE_NOOP("perimo::ColourScanCommand", "点が50000を超えたのでやめました");
const char *const kFinished
    = QT_TRANSLATE_NOOP("perimo::ColourScanCommand", "スキャン終了　出力してください");
const char *const kFailed = QT_TRANSLATE_NOOP("perimo::ColourScanCommand", "エラー発生(1-3)");
const char *const kLimitNotice = QT_TRANSLATE_NOOP("perimo::ColourScanCommand",
    "50000点で止まりました（%1 / %2 画素の列まで、%3 %）。低、スキャン範囲、perimo-cli の --trace、表示 → "
    "点の上限なし で先まで読めます");
const char *const kBusy
    = QT_TRANSLATE_NOOP("perimo::ColourScanCommand", "ほかの窓のスキャンが点ファイル %1 を書いています");

// Holds a flag set for as long as it lives.
struct FlagHold
{
    explicit FlagHold(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagHold() { m_flag = false; }
    FlagHold(const FlagHold &) = delete;
    FlagHold &operator=(const FlagHold &) = delete;
    bool &m_flag;
};

// A scan that failed part way may have cut its last line: the file is taken back to its last whole
// line, so that no export reads a number cut short, and ends there as a finished scan's file does,
// with no line end after it.
void dropCutLine(const std::filesystem::path &file) noexcept
{
    try {
        const RegularFile points(file);
        constexpr std::int64_t kChunk = 4096;
        std::int64_t end = points.size();
        while (end > 0) {
            const std::int64_t from = std::max<std::int64_t>(0, end - kChunk);
            const std::vector<unsigned char> bytes = points.read(from, static_cast<std::size_t>(end - from));
            const auto lineEnd = std::find(bytes.rbegin(), bytes.rend(), '\n');
            if (lineEnd != bytes.rend()) {
                // (Before the CR LF that the next point's line would have followed.)
                end = from + static_cast<std::int64_t>(bytes.rend() - lineEnd) - 1;
                if (end > 0 && points.read(end - 1, 1).front() == '\r')
                    --end;
                break;
            }
            end = from;
        }
        if (end < points.size()) {
            std::error_code ec;
            std::filesystem::resize_file(file, static_cast<std::uintmax_t>(end), ec);
        }
    } catch (...) {
        // Unreadable now: the exports still ask before they read it.
    }
}

} // namespace

// What one scan reads live between progress updates.
struct ColourScanCommand::Run
{
    ColourScanCommand &command;
    ScanSurface surface;
    std::shared_ptr<const Picture> picture; // held, so opening another image cannot free it under the scan
    std::shared_ptr<const Picture> blank; // the empty surface, when no picture was ever loaded

    // The current picture and image height, as another image may have been opened meanwhile. An
    // opening that failed leaves the pair the scan already reads.
    void refresh()
    {
        if (command.m_image.pictureStale && surface.picture)
            return;
        picture = command.m_image.picture;
        if (!picture && !blank)
            blank = std::make_shared<const Picture>(emptySurface(command.m_context.twips));
        surface.picture = picture ? picture.get() : blank.get();
        surface.imageHeight = command.m_image.imageInfo.height;
    }
};

ColourScanCommand::ColourScanCommand(
    QWidget *mainWindow, AppContext &context, CurrentImage &image, const ScanSettings &settings)
    : QObject(static_cast<QObject *>(mainWindow))
    , m_mainWindow(mainWindow)
    , m_context(context)
    , m_image(image)
    , m_settings(settings)
{ }

bool ColourScanCommand::Command4_Click()
{
    if (!m_settings.imageChosen()) {
        m_context.prompts.message(tr(kChooseFirst));
        return false;
    }
    // Two scans would splice their points into one file: the one that holds it goes on alone.
    const std::filesystem::path pointFile = pointFilePath(m_context.folder);
    if (!m_writing && writeLocked(pointFile)) {
        m_context.prompts.message(tr(kBusy).arg(QString::fromStdString(pointFile.string())));
        return false;
    }
    bool opened = false;
    m_limitAt.reset();
    const bool scanned = trap(m_context.prompts, tr(kFailed),
        [&] { scanWith(readTargets(m_context.folder, m_image.firstCurveMatch), opened); });
    // A scan that failed after it emptied the point file left only part of its points there.
    if (!scanned && opened) {
        m_context.pointFileCut = true;
        dropCutLine(pointFile);
    }
    return opened;
}

QString ColourScanCommand::limitNotice() const
{
    if (!m_limitAt || m_limitAt->second <= 0)
        return {};
    const double twipsX = m_context.twips.x;
    const auto column = static_cast<long long>(m_limitAt->first / twipsX);
    const auto width = static_cast<long long>(std::lround(m_limitAt->second / twipsX));
    return tr(kLimitNotice)
        .arg(column)
        .arg(width)
        .arg(std::lround(100 * m_limitAt->first / m_limitAt->second));
}

void ColourScanCommand::scanWith(const ScanTargets &targets, bool &opened)
{
    // Linux would let a nested run open the file a second time and empty it under the running scan.
    if (m_writing)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルは走査が書いている最中です"));
    // The size of one file over the pixels of another would give every point a wrong place.
    if (m_image.pictureStale)
        throw Error(PERIMO_TRANSLATE_NOOP("perimo::core", "最後に開いた画像は読み込めませんでした"));
    PointFileWriter writer(pointFilePath(m_context.folder));
    opened = true;
    m_context.pointFileCut = false;
    const FlagHold writing(m_writing);
    const FlagHold scanning(m_context.scanRunning);
    struct WriterHold
    {
        PointFileWriter *&held;
        ~WriterHold() { held = nullptr; }
    } writerHold { m_writer = &writer };
    // A stop request left from before this scan (中止 on a window left by a failed scan) is not
    // meant for it.
    m_stopFlag = false;

    showProgressWindow();
    // Whatever way the scan ends, a window still on screen shows the final count and paints.
    const auto settle = [this, &writer] {
        if (Form4 *form = progressWindow()) {
            form->settle();
            form->showPoints(writer.lines());
        }
    };
    struct Settle
    {
        decltype(settle) &run;
        ~Settle() { run(); }
    } settleOnExit { settle };

    const CurveDigitisation digitisation(
        CurveScan { targets, densityFactor(m_settings.density), m_image.scanRegion,
            m_settings.noLimit ? std::optional(std::numeric_limits<std::int32_t>::max()) : std::nullopt },
        m_context.twips, m_image.imageInfo.width, m_image.imageInfo.height);
    if (Form4 *form = progressWindow())
        form->startProgress(digitisation.plan().barMaximum);

    Run run { *this, {}, {}, {} };
    run.refresh();
    float reached = 0; // the column the scan was in at its last update, in twips

    const ScanResult result
        = digitisation.scan(run.surface, &m_stopFlag, writer, [&](float x, std::int32_t points) {
              reached = x;
              // Between the desktop's frames the scan goes on: nothing can change without events.
              if (!m_context.prompts.yieldDue())
                  return run.surface;
              if (Form4 *form = progressWindow())
                  form->showProgress(
                      x, static_cast<double>(m_context.twips.x) * m_image.imageInfo.width, points);
              m_context.prompts.yield();
              run.refresh();
              return run.surface;
          });

    switch (result.end) {
    case ScanEnd::Stopped:
    case ScanEnd::Limit:
        if (result.end == ScanEnd::Limit)
            m_limitAt = std::pair(static_cast<double>(reached),
                static_cast<double>(m_context.twips.x) * m_image.imageInfo.width);
        // The message comes while the window is still up and the file still open; the file is
        // flushed first, as the message box lets other handlers run.
        settle();
        writer.flush();
        m_context.prompts.message(tr(result.end == ScanEnd::Stopped ? kStopped : kLimit));
        writer.close();
        hideProgressWindow();
        if (result.end == ScanEnd::Stopped)
            m_stopFlag = false;
        break;
    case ScanEnd::Finished:
        writer.close();
        settle();
        hideProgressWindow();
        m_context.prompts.message(tr(kFinished));
        break;
    }
}

void ColourScanCommand::flushPointFile() noexcept
{
    if (m_writer) {
        try {
            m_writer->flush();
        } catch (...) { }
    }
}

Form4 *ColourScanCommand::progressWindow() const
{
    return m_progress && !m_progress->closedByUser() ? m_progress.data() : nullptr;
}

Form4 &ColourScanCommand::showProgressWindow()
{
    if (!progressWindow())
        m_progress = new Form4(m_mainWindow, m_context.twips, m_stopFlag);
    m_progress->show();
    m_progress->raise();
    return *m_progress;
}

void ColourScanCommand::hideProgressWindow()
{
    if (Form4 *form = progressWindow())
        form->hide();
}

} // namespace perimo
