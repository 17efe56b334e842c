// The run: each picture goes through the same steps as the windows (probe, loader, scan walk, point
// table, averaging, conversion, table writing); only naming, the pool and the reports are added.
#include "cli/qt_cli_run.h"

#include "cli/job_pool.h"
#include "cli/json_line.h"
#include "cli/output_names.h"
#include "cli/point_collector.h"
#include "cli/qt_cli_language.h"
#include "colour/printed_colour.h"
#include "common/colour.h"
#include "common/errors.h"
#include "convert/axis_conversion.h"
#include "convert/reference_calibration.h"
#include "image/image_info.h"
#include "image/qt_picture_loader.h"
#include "markers/marker_blobs.h"
#include "markers/marker_table.h"
#include "points/averaging.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "scan/colour_scan.h"
#include "scan/scan_walk.h"
#include "settings/pm_ini_schema.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace perimo {

namespace {

const char *const kMissing = QT_TRANSLATE_NOOP("perimo::cli", "ファイルがありません");
const char *const kLoadFailed = QT_TRANSLATE_NOOP("perimo::cli", "画像を読み込めません");
const char *const kPickOutside = QT_TRANSLATE_NOOP("perimo::cli", "--pick の画素 %1,%2 が画像の外です");
const char *const kScanFailed = QT_TRANSLATE_NOOP("perimo::cli", "走査できません");
const char *const kAverageFailed = QT_TRANSLATE_NOOP("perimo::cli", "平均化できません");
const char *const kConvertFailed = QT_TRANSLATE_NOOP("perimo::cli", "座標変換できません");
const char *const kAxesDoNotFit = QT_TRANSLATE_NOOP(
    "perimo::cli", "座標変換できません (設定ファイルの基準点は %1×%2 の画像のもので、この画像は %3×%4 です)");
const char *const kWriteFailed = QT_TRANSLATE_NOOP("perimo::cli", "%1 に書き込めません");
const char *const kStandardOutputFailed = QT_TRANSLATE_NOOP("perimo::cli", "標準出力に書き込めません");
const char *const kLimit = QT_TRANSLATE_NOOP("perimo::cli", "点が50000を超えたのでやめました");
const char *const kNoPoints = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした");
const char *const kNoPointsNoTable
    = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした。平均化した出力は書きません");
const char *const kNoMarkers = QT_TRANSLATE_NOOP(
    "perimo::cli", "曲線 %1 に記号 (マーカー) が見つかりませんでした。マーカーの出力は書きません");
const char *const kToleranceFailed = QT_TRANSLATE_NOOP("perimo::cli", "許容範囲を決められません");
const char *const kMarkersFailed = QT_TRANSLATE_NOOP("perimo::cli", "マーカーを出力できません");
const char *const kProgramName = "perimo-cli: ";

QString tr(const char *source)
{
    return QCoreApplication::translate("perimo::cli", source);
}

enum class Outcome { Digitised, NoPoints, Limit, Failed };

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Digitised:
        return "digitised";
    case Outcome::NoPoints:
        return "no-points";
    case Outcome::Limit:
        return "limit";
    case Outcome::Failed:
        break;
    }
    return "failed";
}

// A failure of one step of one picture: the step's text and the reason.
struct StepFailure
{
    QString message;
};

// The step's text with the core's reason after it, in the language of the messages.
QString because(const QString &message, const std::exception &failure)
{
    const QString reason = coreReason(failure);
    return reason.isEmpty() ? message : message + QStringLiteral(" (") + reason + QLatin1Char(')');
}

// Runs one step; any failure becomes the step's message with the core's reason after it.
template <typename Step> auto step(const QString &message, Step &&work)
{
    try {
        return work();
    } catch (const StepFailure &) {
        throw;
    } catch (const std::exception &e) {
        throw StepFailure { because(message, e) };
    }
}

// One picture of the run and what became of it.
struct PictureRun
{
    QString file;
    std::size_t number = 0;
    Outcome outcome = Outcome::Digitised;
    QStringList messages; // each told on a line of its own
    PictureSummary summary;
    std::string standardOutput;

    void tell(const QString &message)
    {
        if (!messages.contains(message))
            messages.append(message);
    }
    // An output that is not written; the others still are.
    void refuse(const char *kind, const QString &message)
    {
        outcome = Outcome::Failed;
        tell(message);
        summary.refused.emplace_back(kind, message.toStdString());
    }
};

std::string tableBytes(const Kekka &kekka)
{
    std::ostringstream out;
    writeTable(out, kekka);
    return std::move(out).str();
}

class Digitiser
{
public:
    explicit Digitiser(const CliOptions &options)
        : m_options(options)
    { }

    void digitise(PictureRun &run) const
    {
        run.summary.file = run.file.toStdString();
        try {
            digitiseSteps(run);
        } catch (const StepFailure &failure) {
            run.outcome = Outcome::Failed;
            run.tell(failure.message);
        }
        run.summary.outcome = outcomeName(run.outcome);
        run.summary.message = run.messages.join(QStringLiteral("; ")).toStdString();
    }

private:
    void digitiseSteps(PictureRun &run) const
    {
        const std::filesystem::path path = QFile::encodeName(run.file).toStdString();
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            throw StepFailure { tr(kMissing) };

        // As the main window opens an image: the header probe's size, then the decoded picture.
        const ImageInfo info = step(tr(kLoadFailed), [&] { return getImageInfo(path); });
        run.summary.width = info.width;
        run.summary.height = info.height;
        const std::shared_ptr<const Picture> picture
            = step(tr(kLoadFailed), [&] { return loadPicture(run.file).picture; });

        std::array<std::string, 6> texts = m_options.targetTexts;
        if (const std::optional<PixelPick> &pick = m_options.pick) {
            // As a click on the preview: the pixel's top-left corner in twips, read back by the picker.
            const TwipsPerPixel &t = m_options.twips;
            const std::int32_t c = picture->colourAt(t.cornerX(pick->column), t.cornerY(pick->row), t);
            if (pick->column >= picture->width() || pick->row >= picture->height() || c < 0)
                throw StepFailure { tr(kPickOutside).arg(pick->column).arg(pick->row) };
            texts[0] = std::to_string(getRed(c));
            texts[2] = std::to_string(getGreen(c));
            texts[4] = std::to_string(getBlue(c));
        }

        ScanTargets targets = step(tr(kScanFailed), [&] {
            return parseTargets([&](std::string_view key) {
                for (std::size_t i = 0; i < 6; ++i)
                    if (pmIni::kTargetKeys[i] == key)
                        return texts[i];
                return std::string();
            });
        });
        if (m_options.autoTolerance) {
            std::int32_t colour = colourValue(static_cast<int>(targets.red), static_cast<int>(targets.green),
                static_cast<int>(targets.blue));
            if (const std::optional<PixelPick> &pick = m_options.pick)
                colour = pickedColour(*picture, pick->column, pick->row);
            const FoundTolerance found = step(tr(kToleranceFailed),
                [&] { return findTolerance(*picture, colour, m_options.match, {}, m_options.region); });
            targets = targetsWith(colour, m_options.match, found.tolerance);
            run.summary.tolerance = found.tolerance;
            run.summary.colour = colour;
        } else if (m_options.match == MatchRule::Lab) {
            targets.rule = MatchRule::Lab;
            targets.labTolerance = m_options.labTolerance;
        }
        PointCollector points;
        const ScanResult result = step(tr(kScanFailed), [&] {
            const bool stop = false;
            ScanInput input;
            input.plan = makePlan(targets, m_options.densityFactor, m_options.twips, info.width, info.height);
            input.plan.pointLimit = m_options.pointLimit;
            input.surface = { picture.get(), info.height };
            input.region = m_options.region;
            input.stopFlag = &stop;
            return colourScan(input, points);
        });
        run.summary.points = points.points();
        run.summary.columns = points.columns();
        run.summary.multiRunColumns = points.multiRunColumns();
        if (result.end == ScanEnd::Limit) {
            run.outcome = Outcome::Limit;
            run.tell(tr(kLimit));
        }

        // The exports read the point file back, as the windows' do. Each output stands alone: one that
        // is refused (a curve without extent to map, a file that cannot be written) leaves the others.
        std::optional<std::string> averaged;
        std::optional<std::string> converted;
        const OutputPatterns &outputs = m_options.outputs;
        const bool tables = outputs.averaged || outputs.converted;
        if (points.bytes().empty()) {
            run.outcome = Outcome::NoPoints;
            run.tell(tr(tables ? kNoPointsNoTable : kNoPoints));
        } else if (tables) {
            std::optional<Kekka> kekka;
            try {
                kekka = avgPoints(parsePoints(points.bytes()));
                if (outputs.averaged)
                    averaged = tableBytes(*kekka);
            } catch (const std::exception &e) {
                kekka.reset();
                const QString message = because(tr(kAverageFailed), e);
                if (outputs.averaged)
                    run.refuse("averaged", message);
                if (outputs.converted)
                    run.refuse("converted", message);
            }
            if (kekka && outputs.converted) {
                try {
                    converted = convertedBytes(std::move(*kekka), info);
                } catch (const StepFailure &failure) {
                    run.refuse("converted", failure.message);
                } catch (const std::exception &e) {
                    run.refuse("converted", because(tr(kConvertFailed), e));
                }
            }
        }

        std::optional<std::string> markers;
        if (outputs.markers)
            markers = markerBytes(run, *picture, targets);

        const std::string name = baseName(run.summary.file);
        const auto write = [&](const char *kind, const std::optional<std::string> &pattern,
                               const std::optional<std::string> &bytes) {
            if (!pattern || !bytes)
                return;
            if (*pattern == kStandardOutput) {
                run.standardOutput += *bytes;
                run.summary.outputs.emplace_back(kind, std::string(kStandardOutput));
                return;
            }
            const std::string target = outputName(*pattern, name, run.number);
            try {
                writeBytesFile(target, *bytes);
            } catch (const std::exception &e) {
                run.refuse(kind, because(tr(kWriteFailed).arg(QString::fromStdString(target)), e));
                return;
            }
            run.summary.outputs.emplace_back(kind, target);
        };
        write("raw", outputs.raw, points.bytes());
        write("averaged", outputs.averaged, averaged);
        write("converted", outputs.converted, converted);
        write("markers", outputs.markers, markers);
    }

    // The markers file of one picture; none when no symbol was found, which the run reports.
    std::optional<std::string> markerBytes(
        PictureRun &run, const Picture &picture, const ScanTargets &targets) const
    {
        MarkerOptions options;
        options.region = m_options.region;
        if (m_options.pick)
            options.symbolAt = PixelPoint { static_cast<double>(m_options.pick->column),
                static_cast<double>(m_options.pick->row) };
        const MarkerFind find = findMarkers(picture, targets, options);
        MarkerSummary &summary = run.summary.markers.emplace();
        summary.found = static_cast<std::int64_t>(find.markers.size());
        summary.leftOut = find.leftOut;
        if (find.symbol) {
            summary.symbolWidth = find.symbol->width;
            summary.symbolHeight = find.symbol->height;
        }
        if (find.markers.empty()) {
            run.refuse("markers", tr(kNoMarkers).arg(1));
            return std::nullopt;
        }
        std::vector<MarkerRow> rows;
        try {
            MarkerMapping mapping = [](PixelPoint p) { return AxisValues { p.column, p.row }; };
            if (m_options.axes) {
                if (const std::optional<PictureSize> &size = m_options.axesPictureSize)
                    if (size->width != picture.width() || size->height != picture.height())
                        throw StepFailure { tr(kAxesDoNotFit)
                                                .arg(size->width)
                                                .arg(size->height)
                                                .arg(picture.width())
                                                .arg(picture.height()) };
                const AxisCalibration calibration(*m_options.axes);
                mapping = [calibration](PixelPoint p) { return calibration.atPixel(p); };
            } else if (m_options.markerRange) {
                mapping = markerRangeUnits({ find }, *m_options.markerRange);
            }
            rows = markerRows(find, mapping);
        } catch (const StepFailure &failure) {
            run.refuse("markers", failure.message);
            return std::nullopt;
        } catch (const std::exception &e) {
            run.refuse("markers", because(tr(kMarkersFailed), e));
            return std::nullopt;
        }
        return std::string(kMarkerHeader) + markerLines("1", rows);
    }

    // The averaged rows mapped onto the axes: through the reference points, or the extent of 座標変換.
    std::string convertedBytes(Kekka kekka, const ImageInfo &info) const
    {
        if (m_options.axes) {
            std::int32_t height = info.height;
            if (const std::optional<PictureSize> &size = m_options.axesPictureSize) {
                // The stored points fit only the picture they were placed on, as in the window.
                if (size->width != info.width || size->height != info.height)
                    throw StepFailure {
                        tr(kAxesDoNotFit).arg(size->width).arg(size->height).arg(info.width).arg(info.height)
                    };
                height = size->height;
            }
            mapToAxes(kekka, AxisCalibration(*m_options.axes), m_options.twips, height);
        } else {
            const std::array<std::string, 4> &r = m_options.range;
            keisan3(kekka, AxisTexts { r[0], r[1], r[2], r[3] });
        }
        return tableBytes(kekka);
    }

    const CliOptions &m_options;
};

// The progress line on a terminal: pictures done of all, the picture last started, time so far.
class Progress
{
public:
    Progress(bool shown, std::size_t total)
        : m_shown(shown)
        , m_total(total)
        , m_start(std::chrono::steady_clock::now())
    { }

    void started(const QString &file)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_current = file;
        draw();
    }
    void finished()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_done;
        draw();
    }
    // Text for standard error, on a line of its own.
    void report(const QString &line)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        clear();
        std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        draw();
    }
    void close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        clear();
        m_shown = false;
    }

private:
    void clear()
    {
        if (m_shown)
            std::fputs("\r\x1b[K", stderr);
    }
    void draw()
    {
        if (!m_shown)
            return;
        const auto seconds
            = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start)
                  .count();
        const QString line = QStringLiteral("\r\x1b[K[%1/%2] %3  %4:%5")
                                 .arg(m_done)
                                 .arg(m_total)
                                 .arg(m_current)
                                 .arg(seconds / 60)
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }

    std::mutex m_mutex;
    bool m_shown;
    std::size_t m_total;
    std::size_t m_done = 0;
    QString m_current;
    std::chrono::steady_clock::time_point m_start;
};

// The memory one picture takes at its peak while it is read, measured on PNG and JPEG graphs of 4 MP:
// the decoded image, the picture as the scan reads it, and the points and tables.
constexpr std::uint64_t kBytesPerPixel = 12;

// The most memory any one picture of the run needs, by the header probe; a picture whose header
// cannot be read fails later on its own.
std::uint64_t largestPictureBytes(const QStringList &images)
{
    std::uint64_t largest = 0;
    for (const QString &image : images) {
        try {
            const ImageInfo info = getImageInfo(QFile::encodeName(image).toStdString());
            largest = std::max(largest,
                static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height)
                    * kBytesPerPixel);
        } catch (const std::exception &) { }
    }
    return largest;
}

bool writeStandardOutput(const std::string &bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

} // namespace

int runCli(const CliOptions &options)
{
    const Digitiser digitiser(options);
    std::vector<PictureRun> runs(static_cast<std::size_t>(options.images.size()));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].file = options.images[static_cast<qsizetype>(i)];
        runs[i].number = i + 1;
    }
    Progress progress(!options.quiet && ::isatty(STDERR_FILENO) == 1, runs.size());
    bool failed = false;
    const int jobs = boundedJobs(options.jobs, std::thread::hardware_concurrency(), availableMemory(),
        largestPictureBytes(options.images));
    runJobs(
        runs.size(), jobs,
        [&](std::size_t i) {
            progress.started(runs[i].file);
            digitiser.digitise(runs[i]);
        },
        [&](std::size_t i) {
            PictureRun &run = runs[i];
            if (!run.standardOutput.empty() && !writeStandardOutput(run.standardOutput)) {
                run.outcome = Outcome::Failed;
                run.messages = QStringList { tr(kStandardOutputFailed) };
                run.summary.outcome = outcomeName(run.outcome);
                run.summary.message = run.messages.first().toStdString();
            }
            const bool failure = run.outcome == Outcome::Failed || run.outcome == Outcome::Limit;
            failed = failed || failure;
            if (failure || !options.quiet)
                for (const QString &message : run.messages)
                    progress.report(
                        QString::fromLatin1(kProgramName) + run.file + QStringLiteral(": ") + message);
            if (options.json && !writeStandardOutput(jsonLine(run.summary) + "\n")) {
                failed = true;
                if (!run.messages.contains(tr(kStandardOutputFailed))) // told once per picture
                    progress.report(QString::fromLatin1(kProgramName) + run.file + QStringLiteral(": ")
                        + tr(kStandardOutputFailed));
            }
            progress.finished();
            run = PictureRun {}; // the next pictures need the memory more
        });
    progress.close();
    return failed ? kExitFailed : kExitDigitised;
}

} // namespace perimo
