// The run: each picture goes through the same steps as the windows (probe, loader, scan walk, point
// table, averaging, conversion, table writing); only naming, the pool and the reports are added.
#include "cli/qt_cli_run.h"

#include "axes/axis_finder.h"
#include "cli/job_pool.h"
#include "cli/json_line.h"
#include "cli/output_names.h"
#include "cli/point_collector.h"
#include "common/colour.h"
#include "common/errors.h"
#include "convert/axis_conversion.h"
#include "convert/reference_calibration.h"
#include "image/image_info.h"
#include "image/qt_picture_loader.h"
#include "points/averaging.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "scan/colour_scan.h"
#include "scan/scan_walk.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>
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
const char *const kNoAxes = QT_TRANSLATE_NOOP("perimo::cli", "軸を見つけられません");
const char *const kWriteFailed = QT_TRANSLATE_NOOP("perimo::cli", "%1 に書き込めません");
const char *const kStandardOutputFailed = QT_TRANSLATE_NOOP("perimo::cli", "標準出力に書き込めません");
const char *const kLimit = QT_TRANSLATE_NOOP("perimo::cli", "点が50000を超えたのでやめました");
const char *const kNoPoints = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした");
const char *const kNoPointsNoTable
    = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした。平均化した出力は書きません");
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

AxesSummary axesSummary(const FoundAxes &found)
{
    const ReferencePoints &p = found.points;
    AxesSummary s;
    s.points = { { { p.x1.column, p.x1.row, p.x1Value }, { p.x2.column, p.x2.row, p.x2Value },
        { p.y1.column, p.y1.row, p.y1Value }, { p.y2.column, p.y2.row, p.y2Value } } };
    const bool x = p.xScale == AxisScale::Log10;
    const bool y = p.yScale == AxisScale::Log10;
    s.log = x && y ? "xy" : x ? "x" : y ? "y" : "none";
    s.residualPx = found.residualPx;
    return s;
}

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

        // Axes found before the scan, so that a picture without them fails before any output.
        std::optional<ReferencePoints> axes = m_options.axes;
        if (m_options.autoAxes) {
            run.summary.axesAsked = true;
            const FoundAxes found = step(tr(kNoAxes), [&] { return findAxes(*picture); });
            axes = found.points;
            run.summary.axes = axesSummary(found);
        }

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

        PointCollector points;
        const ScanResult result = step(tr(kScanFailed), [&] {
            const ScanTargets targets = parseTargets([&](std::string_view key) {
                for (std::size_t i = 0; i < 6; ++i)
                    if (kTargetKeys[i] == key)
                        return texts[i];
                return std::string();
            });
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
            run.message = tr(kLimit);
        }

        // The exports read the point file back, as the windows' do.
        std::optional<std::string> averaged;
        std::optional<std::string> converted;
        const OutputPatterns &outputs = m_options.outputs;
        const bool tables = outputs.averaged || outputs.converted;
        if (points.bytes().empty()) {
            run.outcome = Outcome::NoPoints;
            run.message = tr(tables ? kNoPointsNoTable : kNoPoints);
        } else if (tables) {
            Kekka kekka = step(tr(kAverageFailed), [&] { return avgPoints(parsePoints(points.bytes())); });
            if (outputs.averaged)
                averaged = tableBytes(kekka);
            if (outputs.converted && axes) {
                step(tr(kConvertFailed),
                    [&] { mapToAxes(kekka, AxisCalibration(*axes), m_options.twips, info.height); });
                converted = tableBytes(kekka);
            } else if (outputs.converted) {
                const std::array<std::string, 4> &r = m_options.range;
                step(tr(kConvertFailed), [&] { keisan3(kekka, AxisTexts { r[0], r[1], r[2], r[3] }); });
                converted = tableBytes(kekka);
            }
        }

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
            step(tr(kWriteFailed).arg(QString::fromStdString(target)),
                [&] { writeBytesFile(target, *bytes); });
            run.summary.outputs.emplace_back(kind, target);
        };
        write("raw", outputs.raw, points.bytes());
        write("averaged", outputs.averaged, averaged);
        write("converted", outputs.converted, converted);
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
    runJobs(
        runs.size(), options.jobs,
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
                progress.report(
                    QString::fromLatin1(kProgramName) + run.file + QStringLiteral(": ") + run.message);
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
