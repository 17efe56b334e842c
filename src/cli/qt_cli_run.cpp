// The run: each picture goes through the same steps as the windows (probe, loader, scan walk, point
// table, averaging, conversion, table writing); only naming, the pool and the reports are added.
#include "cli/qt_cli_run.h"

#include "cli/job_pool.h"
#include "cli/json_line.h"
#include "cli/output_names.h"
#include "cli/point_collector.h"
#include "common/colour.h"
#include "common/errors.h"
#include "common/number_text.h"
#include "convert/axis_conversion.h"
#include "convert/reference_calibration.h"
#include "image/image_info.h"
#include "image/qt_picture_loader.h"
#include "points/averaging.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "scan/colour_scan.h"
#include "scan/scan_walk.h"
#include "settings/pm_ini_schema.h"
#include "trace/curve_tracks.h"
#include "trace/trace_table.h"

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
const char *const kWriteFailed = QT_TRANSLATE_NOOP("perimo::cli", "%1 に書き込めません");
const char *const kStandardOutputFailed = QT_TRANSLATE_NOOP("perimo::cli", "標準出力に書き込めません");
const char *const kLimit = QT_TRANSLATE_NOOP("perimo::cli", "点が50000を超えたのでやめました");
const char *const kNoPoints = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした");
const char *const kNoPointsNoTable
    = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした。平均化した出力は書きません");
const char *const kCurveMessage = QT_TRANSLATE_NOOP("perimo::cli", "曲線 %1: %2");
const char *const kTraceFailed = QT_TRANSLATE_NOOP("perimo::cli", "トレースできません");
const char *const kNoTrack
    = QT_TRANSLATE_NOOP("perimo::cli", "線が見つかりませんでした。トレースには書きません");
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

// Runs one step; any failure becomes the step's message with the core's reason after it.
template <typename Step> auto step(const QString &message, Step &&work)
{
    try {
        return work();
    } catch (const StepFailure &) {
        throw;
    } catch (const std::exception &e) {
        throw StepFailure { message + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')') };
    }
}

// One picture of the run and what became of it.
struct PictureRun
{
    QString file;
    std::size_t number = 0;
    Outcome outcome = Outcome::Digitised;
    QString message;
    PictureSummary summary;
    std::string standardOutput;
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
            run.message = failure.message;
        }
        run.summary.outcome = outcomeName(run.outcome);
        run.summary.message = run.message.toStdString();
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

        std::vector<std::array<std::string, 6>> curves = m_options.curves;
        if (curves.empty()) {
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
            curves.push_back(texts);
        }
        std::vector<ScanTargets> targets;
        for (const auto &texts : curves)
            targets.push_back(step(tr(kScanFailed), [&] {
                return parseTargets([&](std::string_view key) {
                    for (std::size_t i = 0; i < 6; ++i)
                        if (pmIni::kTargetKeys[i] == key)
                            return texts[i];
                    return std::string();
                });
            }));

        const OutputPatterns &outputs = m_options.outputs;
        const bool several = !m_options.curves.empty();
        run.summary.curvesShown = several || outputs.trace;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            CurveSummary c;
            c.number = k + 1;
            c.red = static_cast<int>(targets[k].red);
            c.green = static_cast<int>(targets[k].green);
            c.blue = static_cast<int>(targets[k].blue);
            run.summary.curves.push_back(c);
        }

        // The original's exports, one scan per curve; a trace alone needs none.
        const bool scans = outputs.raw || outputs.averaged || outputs.converted || !outputs.trace;
        std::vector<Outcome> outcomes;
        if (scans)
            for (std::size_t k = 0; k < targets.size(); ++k)
                outcomes.push_back(scanCurve(run, info, *picture, targets[k], k));
        if (several && scans) {
            const auto all = [&](Outcome o) {
                return std::all_of(outcomes.begin(), outcomes.end(), [&](Outcome x) { return x == o; });
            };
            run.outcome = std::find(outcomes.begin(), outcomes.end(), Outcome::Limit) != outcomes.end()
                ? Outcome::Limit
                : all(Outcome::NoPoints) ? Outcome::NoPoints
                                         : Outcome::Digitised;
        }
        if (outputs.trace)
            traceAll(run, *picture, targets, scans);
    }

    // Adds a line to the picture's report, naming the curve when there are several.
    void tell(PictureRun &run, std::size_t curve, const QString &message) const
    {
        QString line = message;
        if (!m_options.curves.empty()) {
            line = tr(kCurveMessage).arg(curve + 1).arg(message);
            CurveSummary &c = run.summary.curves[curve];
            c.message += (c.message.empty() ? "" : "\n") + message.toStdString();
        }
        run.message += (run.message.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    }

    void write(PictureRun &run, std::vector<std::pair<std::string, std::string>> &written, const char *kind,
        const std::optional<std::string> &pattern, const std::optional<std::string> &bytes,
        std::size_t curveNumber) const
    {
        if (!pattern || !bytes)
            return;
        if (*pattern == kStandardOutput) {
            run.standardOutput += *bytes;
            written.emplace_back(kind, std::string(kStandardOutput));
            return;
        }
        // 0 for a picture's own file, else the curve whose {curve} the name takes.
        const std::string named = curveNumber > 0 ? withCurve(*pattern, curveNumber) : *pattern;
        const std::string target = outputName(named, baseName(run.summary.file), run.number);
        step(tr(kWriteFailed).arg(QString::fromStdString(target)), [&] { writeBytesFile(target, *bytes); });
        written.emplace_back(kind, target);
    }

    // One curve through the windows' own steps: the scan, the point file read back, averaged and
    // converted, and its files written.
    Outcome scanCurve(PictureRun &run, const ImageInfo &info, const Picture &picture,
        const ScanTargets &targets, std::size_t curve) const
    {
        Outcome outcome = Outcome::Digitised;
        PointCollector points;
        const ScanResult result = step(tr(kScanFailed), [&] {
            const bool stop = false;
            ScanInput input;
            input.plan = makePlan(targets, m_options.densityFactor, m_options.twips, info.width, info.height);
            input.plan.pointLimit = m_options.pointLimit;
            input.surface = { &picture, info.height };
            input.region = m_options.region;
            input.stopFlag = &stop;
            return colourScan(input, points);
        });
        run.summary.points += points.points();
        run.summary.columns += points.columns();
        run.summary.multiRunColumns += points.multiRunColumns();
        CurveSummary &summary = run.summary.curves[curve];
        summary.scanned = true;
        summary.points = points.points();
        summary.columns = points.columns();
        summary.multiRunColumns = points.multiRunColumns();
        if (result.end == ScanEnd::Limit) {
            outcome = Outcome::Limit;
            tell(run, curve, tr(kLimit));
        }

        // The exports read the point file back, as the windows' do.
        std::optional<std::string> averaged;
        std::optional<std::string> converted;
        const OutputPatterns &outputs = m_options.outputs;
        const bool tables = outputs.averaged || outputs.converted;
        if (points.bytes().empty()) {
            outcome = Outcome::NoPoints;
            // One curve keeps its one message, as it always had.
            if (m_options.curves.empty())
                run.message.clear();
            tell(run, curve, tr(tables ? kNoPointsNoTable : kNoPoints));
        } else if (tables) {
            Kekka kekka = step(tr(kAverageFailed), [&] { return avgPoints(parsePoints(points.bytes())); });
            if (outputs.averaged)
                averaged = tableBytes(kekka);
            if (outputs.converted && m_options.axes) {
                step(tr(kConvertFailed), [&] {
                    mapToAxes(kekka, AxisCalibration(*m_options.axes), m_options.twips, info.height);
                });
                converted = tableBytes(kekka);
            } else if (outputs.converted) {
                const std::array<std::string, 4> &r = m_options.range;
                step(tr(kConvertFailed), [&] { keisan3(kekka, AxisTexts { r[0], r[1], r[2], r[3] }); });
                converted = tableBytes(kekka);
            }
        }

        const bool several = !m_options.curves.empty();
        auto &written = several ? summary.outputs : run.summary.outputs;
        const std::size_t named = several ? curve + 1 : 0;
        write(run, written, "raw", outputs.raw, points.bytes(), named);
        write(run, written, "averaged", outputs.averaged, averaged, named);
        write(run, written, "converted", outputs.converted, converted, named);
        if (!several)
            run.outcome = outcome;
        return outcome;
    }

    // Every curve traced from one pass over the picture, in the calibration's units when one is given;
    // a curve with no track is told and left out of the table, the others are written.
    void traceAll(
        PictureRun &run, const Picture &picture, const std::vector<ScanTargets> &targets, bool scanned) const
    {
        const std::vector<CurveTrace> traces
            = step(tr(kTraceFailed), [&] { return traceCurves(picture, targets, m_options.region); });
        bool anyTrack = false;
        for (std::size_t k = 0; k < traces.size(); ++k) {
            CurveSummary &c = run.summary.curves[k];
            c.traced = true;
            for (const Track &t : traces[k].kept) {
                c.kept.emplace_back(t.first(), t.last());
                c.tracePoints += static_cast<std::int64_t>(t.points.size());
                c.bridged += std::count_if(t.points.begin(), t.points.end(),
                    [](const TracePoint &p) { return (p.flags & kTraceBridged) != 0; });
            }
            for (const Track &t : traces[k].leftOut)
                c.leftOut.emplace_back(t.first(), t.last());
            anyTrack = anyTrack || !traces[k].kept.empty();
        }
        PixelMapping mapping = pixelUnits();
        if (m_options.axes) {
            mapping
                = calibratedUnits(step(tr(kConvertFailed), [&] { return AxisCalibration(*m_options.axes); }));
        } else if (m_options.rangeGiven && anyTrack) {
            mapping = step(tr(kConvertFailed), [&] {
                std::array<double, 4> range {};
                for (std::size_t i = 0; i < 4; ++i)
                    range[i] = parseNumber(m_options.range[i]);
                return rangeUnits(traces, range);
            });
        }
        const std::string &pattern = *m_options.outputs.trace;
        const bool perCurve = namesEachCurve(pattern);
        std::string table = kTraceHeader;
        for (std::size_t k = 0; k < traces.size(); ++k) {
            if (traces[k].kept.empty()) {
                tell(run, k, tr(kNoTrack));
                continue;
            }
            const std::string lines = traceLines(std::to_string(k + 1), traceRows(traces[k], mapping));
            if (perCurve)
                write(run, run.summary.curves[k].outputs, "trace", pattern, std::string(kTraceHeader) + lines,
                    k + 1);
            else
                table += lines;
        }
        if (!perCurve && anyTrack)
            write(run, run.summary.outputs, "trace", pattern, table, 0);
        if (!anyTrack && !scanned)
            run.outcome = Outcome::NoPoints;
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
                run.message = tr(kStandardOutputFailed);
                run.summary.outcome = outcomeName(run.outcome);
                run.summary.message = run.message.toStdString();
            }
            const bool failure = run.outcome == Outcome::Failed || run.outcome == Outcome::Limit;
            failed = failed || failure;
            if (!run.message.isEmpty() && (failure || !options.quiet))
                for (const QString &line : run.message.split(QLatin1Char('\n')))
                    progress.report(
                        QString::fromLatin1(kProgramName) + run.file + QStringLiteral(": ") + line);
            if (options.json && !writeStandardOutput(jsonLine(run.summary) + "\n")) {
                failed = true;
                if (run.message != tr(kStandardOutputFailed)) // told once per picture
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
