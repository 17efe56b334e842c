// The run: each picture goes through the same steps as the windows (probe, loader, the core
// digitisation, table writing); only naming, the pool and the reports are added.
#include "cli/qt_cli_run.h"

#include "axes/axis_finder.h"
#include "cli/job_pool.h"
#include "cli/json_line.h"
#include "cli/output_names.h"
#include "cli/point_collector.h"
#include "cli/qt_cli_language.h"
#include "cli/qt_cli_notes.h"
#include "cli/stop_signals.h"
#include "colour/printed_colour.h"
#include "common/colour.h"
#include "common/errors.h"
#include "common/file_replace.h"
#include "common/number_text.h"
#include "image/image_info.h"
#include "image/picture_buffer.h"
#include "image/qt_local_names.h"
#include "image/qt_picture_file.h"
#include "markers/marker_blobs.h"
#include "markers/marker_table.h"
#include "points/csv_export.h"
#include "project/digitisation.h"
#include "project/qt_project_file.h"
#include "scan/colour_scan.h"
#include "settings/pm_ini_schema.h"
#include "trace/curve_tracks.h"
#include "trace/trace_table.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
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
const char *const kIncomplete = QT_TRANSLATE_NOOP(
    "perimo::cli", "画像が途中で切れています。読み取るには --accept-incomplete を付けてください");
const char *const kIncompleteRead
    = QT_TRANSLATE_NOOP("perimo::cli", "画像が途中で切れています。欠けた部分も補われたまま読み取りました");
const char *const kDamaged = QT_TRANSLATE_NOOP(
    "perimo::cli", "画像が壊れています。読み取るには --accept-incomplete を付けてください");
const char *const kDamagedRead
    = QT_TRANSLATE_NOOP("perimo::cli", "画像が壊れています。壊れた部分も復号されたまま読み取りました");
const char *const kPickOutside = QT_TRANSLATE_NOOP("perimo::cli", "--pick の画素 %1,%2 が画像の外です");
const char *const kScanFailed = QT_TRANSLATE_NOOP("perimo::cli", "走査できません");
const char *const kAverageFailed = QT_TRANSLATE_NOOP("perimo::cli", "平均化できません");
const char *const kConvertFailed = QT_TRANSLATE_NOOP("perimo::cli", "座標変換できません");
const char *const kNoAxes = QT_TRANSLATE_NOOP("perimo::cli", "軸を見つけられません");
const char *const kAxesDoNotFit = QT_TRANSLATE_NOOP(
    "perimo::cli", "座標変換できません (設定ファイルの基準点は %1×%2 の画像のもので、この画像は %3×%4 です)");
const char *const kWriteFailed = QT_TRANSLATE_NOOP("perimo::cli", "%1 に書き込めません");
const char *const kStandardOutputFailed = QT_TRANSLATE_NOOP("perimo::cli", "標準出力に書き込めません");
const char *const kLimit = QT_TRANSLATE_NOOP("perimo::cli", "点が50000を超えたのでやめました");
const char *const kLimitOf = QT_TRANSLATE_NOOP("perimo::cli", "点が%1を超えたのでやめました");
const char *const kNoPoints = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした");
const char *const kNoPointsNoTable
    = QT_TRANSLATE_NOOP("perimo::cli", "点がありませんでした。平均化した出力は書きません");
const char *const kNoMarkers = QT_TRANSLATE_NOOP(
    "perimo::cli", "曲線 %1 に記号 (マーカー) が見つかりませんでした。マーカーの出力は書きません");
const char *const kNoNamedMarkers = QT_TRANSLATE_NOOP(
    "perimo::cli", "曲線 %1「%2」に記号 (マーカー) が見つかりませんでした。マーカーの出力は書きません");
const char *const kToleranceFailed = QT_TRANSLATE_NOOP("perimo::cli", "許容範囲を決められません");
const char *const kMarkersFailed = QT_TRANSLATE_NOOP("perimo::cli", "マーカーを出力できません");
const char *const kSaveFailed = QT_TRANSLATE_NOOP("perimo::cli", "プロジェクト %1 を保存できません");
const char *const kPictureChanged
    = QT_TRANSLATE_NOOP("perimo::cli", "%1: 画像 %2 はプロジェクトを保存したときと内容が違います");
const char *const kPictureMissing
    = QT_TRANSLATE_NOOP("perimo::cli", "%1: プロジェクトの画像 %2 がありません");
const char *const kPictureUnchecked = QT_TRANSLATE_NOOP(
    "perimo::cli", "%1: 画像 %2 の内容はプロジェクトに記録がないため、保存したときと同じか確かめられません");
const char *const kCurveMessage = QT_TRANSLATE_NOOP("perimo::cli", "曲線 %1: %2");
const char *const kNamedCurveMessage = QT_TRANSLATE_NOOP("perimo::cli", "曲線 %1「%2」: %3");
const char *const kTraceFailed = QT_TRANSLATE_NOOP("perimo::cli", "トレースできません");
const char *const kNoTrack
    = QT_TRANSLATE_NOOP("perimo::cli", "線が見つかりませんでした。トレースには書きません");
const char *const kNoisyColumns
    = QT_TRANSLATE_NOOP("perimo::cli", "線の多すぎる %1 列はノイズとしてトレースに入れませんでした");
const char *const kMuchLeftOut = QT_TRANSLATE_NOOP(
    "perimo::cli", "%1 列の線は曲線につながらず、トレースから外しました (leftOut に列があります)");
const char *const kProgramName = "perimo-cli: ";

QString tr(const char *source)
{
    return QCoreApplication::translate("perimo::cli", source);
}

enum class Outcome { Digitised, NoPoints, Limit, Incomplete, Failed };

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Digitised:
        return "digitised";
    case Outcome::NoPoints:
        return "no-points";
    case Outcome::Limit:
        return "limit";
    case Outcome::Incomplete:
        return "incomplete";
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
    QStringList qtNotes; // Qt's own lines while the picture was read, told before the messages
    PictureSummary summary;
    std::string standardOutput;
    std::vector<std::optional<double>> tolerances; // each curve's found one, none for its own
    std::optional<ReferencePoints> foundAxes; // with --auto-axes, in place of the options' axes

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
    {
        for (std::size_t k = 0; k < options.curves.size(); ++k)
            if (options.curves[k].shown)
                m_shown.push_back(k);
    }

    void digitise(PictureRun &run) const
    {
        run.summary.file = localName(run.file);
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
        const std::filesystem::path path = localName(run.file);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            throw StepFailure { tr(kMissing) };

        // As the main window opens an image: the header probe's size, then the decoded picture.
        const ImageInfo info = step(tr(kLoadFailed), [&] { return getImageInfo(path); });
        run.summary.width = info.width;
        run.summary.height = info.height;
        const PictureFile loaded = step(tr(kLoadFailed), [&] { return readPictureFile(run.file); });
        // The missing part of a cut picture reads as the decoder filled it: scanned only when asked.
        if (loaded.incomplete && !m_options.acceptIncomplete) {
            run.outcome = Outcome::Incomplete;
            run.tell(tr(loaded.damaged ? kDamaged : kIncomplete));
            return;
        }
        // Read as asked, and still told: part of what is scanned is the decoder's filler.
        if (loaded.incomplete) {
            run.summary.incomplete = true;
            run.tell(tr(loaded.damaged ? kDamagedRead : kIncompleteRead));
        }
        const std::shared_ptr<const Picture> picture = loaded.picture;

        // Axes found before the scan, so that a picture without them fails before any output.
        if (m_options.autoAxes) {
            run.summary.axesAsked = true;
            const FoundAxes axes = step(tr(kNoAxes), [&] { return findAxes(*picture); });
            run.foundAxes = axes.points;
            run.summary.axes = axesSummary(axes);
        }

        // The curves of --curve, or the one curve of the targets (--pick's pixel taking its colour).
        std::vector<ScanTargets> targets;
        const auto parsed = [&](const std::array<std::string, 6> &texts) {
            return step(tr(kScanFailed), [&] {
                return parseTargets([&](std::string_view key) {
                    for (std::size_t i = 0; i < 6; ++i)
                        if (pmIni::kTargetKeys[i] == key)
                            return texts[i];
                    return std::string();
                });
            });
        };
        for (std::size_t k : m_shown)
            targets.push_back(parsed(m_options.curves[k].targets));
        if (targets.empty()) {
            targets.push_back(parsed(m_options.targetTexts));
            if (const std::optional<PixelPick> &pick = m_options.pick) {
                const std::optional<std::int32_t> c
                    = pickPixel(*picture, pick->column, pick->row, m_options.twips);
                if (!c)
                    throw StepFailure { tr(kPickOutside).arg(pick->column).arg(pick->row) };
                targets.front().red = getRed(*c);
                targets.front().green = getGreen(*c);
                targets.front().blue = getBlue(*c);
            }
        }
        if (m_options.match == MatchRule::Lab)
            for (std::size_t k = 0; k < targets.size(); ++k) {
                targets[k].rule = MatchRule::Lab;
                // A curve's own tolerance as typed, fractions kept; else --tolerance's.
                targets[k].labTolerance = several()
                    ? step(tr(kScanFailed), [&] { return parseNumber(curveOf(k).targets[1]); })
                    : m_options.labTolerance;
            }
        if (m_options.autoTolerance)
            findTolerances(run, *picture, targets);
        const OutputPatterns &outputs = m_options.outputs;
        run.summary.curvesShown = several() || outputs.trace;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            CurveSummary c;
            c.number = numberOf(k);
            c.name = several() ? curveOf(k).name : m_options.curveName;
            c.red = static_cast<int>(targets[k].red);
            c.green = static_cast<int>(targets[k].green);
            c.blue = static_cast<int>(targets[k].blue);
            c.tolerance = k < run.tolerances.size() ? run.tolerances[k] : std::nullopt;
            run.summary.curves.push_back(c);
        }

        // The original's exports, one scan per curve; the markers and the trace need none, so that the
        // point limit of points never written does not fail them.
        const bool scans
            = outputs.raw || outputs.averaged || outputs.converted || (!outputs.trace && !outputs.markers);
        std::vector<Outcome> outcomes;
        if (scans)
            for (std::size_t k = 0; k < targets.size(); ++k)
                outcomes.push_back(scanCurve(run, info, *picture, targets[k], k));
        if (several() && scans && run.outcome != Outcome::Failed) {
            const bool limit = std::find(outcomes.begin(), outcomes.end(), Outcome::Limit) != outcomes.end();
            const bool none = std::all_of(
                outcomes.begin(), outcomes.end(), [](Outcome o) { return o == Outcome::NoPoints; });
            run.outcome = limit ? Outcome::Limit : none ? Outcome::NoPoints : Outcome::Digitised;
        }

        // Every curve's markers, as the trace holds every curve; each curve's trace goes on beneath its
        // own symbols.
        std::vector<std::vector<PixelRect>> symbols;
        const bool symbolFound = outputs.markers && markersAll(run, *picture, targets, symbols);
        const bool lineFound = outputs.trace && traceAll(run, *picture, targets, symbols);
        // A curve in which nothing is found is told and is no failure, as a scan that matches no
        // sample; where no scan ran, nothing found by either is the picture's outcome.
        if (!scans && !symbolFound && !lineFound && run.outcome == Outcome::Digitised)
            run.outcome = Outcome::NoPoints;
    }

    bool several() const { return !m_options.curves.empty(); }

    // The k-th curve scanned and traced (a project's curve switched off is neither) and its number.
    const CliCurve &curveOf(std::size_t k) const { return m_options.curves[m_shown[k]]; }
    std::size_t numberOf(std::size_t k) const { return several() ? m_shown[k] + 1 : 1; }

    // A message about the k-th curve, naming it by its number and the name given it.
    QString aboutCurve(std::size_t k, const QString &message) const
    {
        const std::string &name = curveOf(k).name;
        if (name.empty())
            return tr(kCurveMessage).arg(numberOf(k)).arg(message);
        return tr(kNamedCurveMessage).arg(numberOf(k)).arg(QString::fromStdString(name), message);
    }

    // Each curve's tolerance from the picture's colours, kept apart from the others' too; a pick is
    // steadied to the line's inked middle first.
    void findTolerances(PictureRun &run, const Picture &picture, std::vector<ScanTargets> &targets) const
    {
        std::vector<std::int32_t> colours;
        for (const ScanTargets &t : targets)
            colours.push_back(
                colourValue(static_cast<int>(t.red), static_cast<int>(t.green), static_cast<int>(t.blue)));
        if (const std::optional<PixelPick> &pick = m_options.pick; pick && !several())
            colours.front() = pickedColour(picture, pick->column, pick->row);
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (several() && !curveOf(k).foundTolerance) { // its own, as given
                run.tolerances.emplace_back();
                continue;
            }
            std::vector<std::int32_t> others = colours;
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
            const QString failed = several() ? aboutCurve(k, tr(kToleranceFailed)) : tr(kToleranceFailed);
            const FoundTolerance found = step(failed, [&] {
                return findTolerance(picture, colours[k], m_options.match, others, m_options.region);
            });
            targets[k] = targetsWith(colours[k], m_options.match, found.tolerance);
            run.tolerances.push_back(found.tolerance);
        }
        if (!several()) {
            run.summary.tolerance = run.tolerances.front();
            run.summary.colour = colours.front();
        }
    }

    // The message as the report tells it: naming the curve when there are several.
    QString ofCurve(PictureRun &run, std::size_t curve, const QString &message) const
    {
        if (!several())
            return message;
        CurveSummary &c = run.summary.curves[curve];
        c.message += (c.message.empty() ? "" : "; ") + message.toStdString();
        return aboutCurve(curve, message);
    }

    // Writes one output, or refuses it with the reason; `curve` (from 1) fills {curve}, 0 for none.
    void write(PictureRun &run, std::vector<std::pair<std::string, std::string>> &written, const char *kind,
        const std::optional<std::string> &pattern, const std::optional<std::string> &bytes,
        std::size_t curve) const
    {
        if (!pattern || !bytes)
            return;
        if (*pattern == kStandardOutput) {
            run.standardOutput += *bytes;
            written.emplace_back(kind, std::string(kStandardOutput));
            return;
        }
        const std::string named = curve > 0 ? withCurve(*pattern, curve) : *pattern;
        const std::string target = outputName(named, baseName(run.summary.file), run.number);
        try {
            writeBytesFile(target, *bytes);
        } catch (const std::exception &e) {
            run.refuse(kind, because(tr(kWriteFailed).arg(QString::fromStdString(target)), e));
            return;
        }
        written.emplace_back(kind, target);
    }

    // One curve through the windows' own steps: the scan, its points averaged and converted, and its
    // files written. With one curve the picture's outcome is the scan's.
    Outcome scanCurve(PictureRun &run, const ImageInfo &info, const Picture &picture,
        const ScanTargets &targets, std::size_t k) const
    {
        Outcome outcome = Outcome::Digitised;
        CurveScan curve;
        curve.densityFactor = m_options.densityFactor;
        curve.region = m_options.region;
        curve.pointLimit = m_options.pointLimit;
        curve.targets = targets;

        // The points and the averaged table come from one walk, as numbers; the point file's text is
        // made only for --raw.
        const OutputPatterns &outputs = m_options.outputs;
        const bool tables = outputs.averaged || outputs.converted;
        PointCollector points(outputs.raw.has_value());
        ColumnAverager averager;
        const ScanResult result = step(tr(kScanFailed), [&] {
            const CurveDigitisation digitisation(curve, m_options.twips, info.width, info.height);
            const bool stop = false;
            SinkFan sinks { &points, &averager };
            return digitisation.scan({ &picture, info.height }, &stop,
                tables ? static_cast<ScanSink &>(sinks) : static_cast<ScanSink &>(points));
        });
        run.summary.points += points.points();
        run.summary.columns += points.columns();
        run.summary.multiRunColumns += points.multiRunColumns();
        CurveSummary &summary = run.summary.curves[k];
        summary.scanned = true;
        summary.points = points.points();
        summary.columns = points.columns();
        summary.multiRunColumns = points.multiRunColumns();
        if (result.end == ScanEnd::Limit) {
            outcome = Outcome::Limit;
            if (!several())
                run.outcome = Outcome::Limit;
            // The program's own limit is told in its own words; a project's other limit by its number.
            const QString limit
                = m_options.pointLimit == kPointLimit ? tr(kLimit) : tr(kLimitOf).arg(m_options.pointLimit);
            run.tell(ofCurve(run, k, limit));
        }

        // Each output stands alone: one that is refused (a curve without extent to map, a file that
        // cannot be written) leaves the others.
        std::optional<std::string> averaged;
        std::optional<std::string> converted;
        if (points.points() == 0 && outcome != Outcome::Limit) {
            outcome = Outcome::NoPoints;
            if (!several())
                run.outcome = Outcome::NoPoints;
            run.tell(ofCurve(run, k, tr(tables ? kNoPointsNoTable : kNoPoints)));
        } else if (tables) {
            std::optional<Kekka> kekka;
            try {
                kekka = averager.table();
                if (outputs.averaged)
                    averaged = tableBytes(*kekka);
            } catch (const std::exception &e) {
                kekka.reset();
                const QString message = ofCurve(run, k, because(tr(kAverageFailed), e));
                if (outputs.averaged)
                    run.refuse("averaged", message);
                if (outputs.converted)
                    run.refuse("converted", message);
            }
            if (kekka && outputs.converted) {
                try {
                    converted = convertedBytes(std::move(*kekka), info, run.foundAxes);
                } catch (const StepFailure &failure) {
                    run.refuse("converted", ofCurve(run, k, failure.message));
                } catch (const std::exception &e) {
                    run.refuse("converted", ofCurve(run, k, because(tr(kConvertFailed), e)));
                }
            }
        }

        auto &written = several() ? summary.outputs : run.summary.outputs;
        // {curve} is the curve's number, 1 for the one curve, as in the trace's name.
        const std::size_t named = numberOf(k);
        if (outputs.raw)
            write(run, written, "raw", outputs.raw, points.bytes(), named);
        write(run, written, "averaged", outputs.averaged, averaged, named);
        write(run, written, "converted", outputs.converted, converted, named);
        return outcome;
    }

    // Every curve traced from one pass over the picture, in the calibration's units when one is given.
    // The axes a trace or the markers are mapped through: those found on the picture, or those given,
    // which must have been placed on a picture of this size. None when neither was asked.
    std::optional<PixelMapping> axesUnits(const PictureRun &run, const Picture &picture) const
    {
        if (run.foundAxes)
            return calibratedUnits(AxisCalibration(*run.foundAxes));
        if (!m_options.axes)
            return std::nullopt;
        if (const std::optional<PictureSize> &size = m_options.axesPictureSize)
            if (size->width != picture.width() || size->height != picture.height())
                throw StepFailure { tr(kAxesDoNotFit)
                                        .arg(size->width)
                                        .arg(size->height)
                                        .arg(picture.width())
                                        .arg(picture.height()) };
        return calibratedUnits(AxisCalibration(*m_options.axes));
    }

    // Every curve traced in one pass; a curve with no line is told and left out, the others are
    // written. True unless no curve had a line.
    bool traceAll(PictureRun &run, const Picture &picture, const std::vector<ScanTargets> &targets,
        const std::vector<std::vector<PixelRect>> &symbols) const
    {
        std::vector<CurveTrace> traces;
        try {
            traces = traceCurves(picture, targets, m_options.region, symbols);
        } catch (const std::exception &e) {
            run.refuse("trace", because(tr(kTraceFailed), e));
            return true;
        }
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
            c.noisyColumns = traces[k].noisyColumns;
            if (c.noisyColumns > 0)
                run.tell(ofCurve(run, k, tr(kNoisyColumns).arg(c.noisyColumns)));
            if (!traces[k].kept.empty() && muchLeftOut(traces[k]))
                run.tell(ofCurve(run, k, tr(kMuchLeftOut).arg(columnsLeftOutAlone(traces[k]))));
            anyTrack = anyTrack || !traces[k].kept.empty();
        }
        PixelMapping mapping = pixelUnits();
        try {
            if (std::optional<PixelMapping> axes = axesUnits(run, picture))
                mapping = std::move(*axes);
            else if (m_options.markerRange && anyTrack)
                mapping = rangeUnits(traces, *m_options.markerRange);
        } catch (const StepFailure &failure) {
            run.refuse("trace", failure.message);
            return true;
        } catch (const std::exception &e) {
            run.refuse("trace", because(tr(kConvertFailed), e));
            return true;
        }
        const std::string &pattern = *m_options.outputs.trace;
        const bool perCurve = namesEachCurve(pattern);
        std::string table = kTraceHeader;
        for (std::size_t k = 0; k < traces.size(); ++k) {
            if (traces[k].kept.empty()) {
                run.tell(ofCurve(run, k, tr(kNoTrack)));
                continue;
            }
            const std::string lines = traceLines(std::to_string(numberOf(k)), traceRows(traces[k], mapping));
            if (perCurve)
                write(run, run.summary.curves[k].outputs, "trace", pattern, std::string(kTraceHeader) + lines,
                    numberOf(k));
            else
                table += lines;
        }
        if (anyTrack && !perCurve)
            write(run, run.summary.outputs, "trace", pattern, table, 0);
        return anyTrack;
    }

    // Every curve's markers, in one table by the curve's number, or one file per curve when the name
    // holds {curve}, as the trace is written. A curve in which no symbol is found is told and left out;
    // the others are written. True unless no curve had a symbol.
    bool markersAll(PictureRun &run, const Picture &picture, const std::vector<ScanTargets> &targets,
        std::vector<std::vector<PixelRect>> &symbols) const
    {
        MarkerOptions options;
        options.region = m_options.region;
        if (m_options.pick)
            options.symbolAt = PixelPoint { static_cast<double>(m_options.pick->column),
                static_cast<double>(m_options.pick->row) };
        std::vector<MarkerFind> finds;
        MarkerSummary &total = run.summary.markers.emplace();
        bool anySymbol = false;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            finds.push_back(findMarkers(picture, targets[k], options));
            const MarkerFind &find = finds.back();
            symbols.push_back(markerBoxes(find));
            MarkerSummary summary;
            summary.found = static_cast<std::int64_t>(find.markers.size());
            summary.leftOut = find.leftOut;
            summary.legend = find.legend;
            if (find.symbol) {
                summary.symbolWidth = find.symbol->width;
                summary.symbolHeight = find.symbol->height;
            }
            // The picture's line sums the curves; its symbol is the first curve's that has one.
            total.found += summary.found;
            total.leftOut += summary.leftOut;
            total.legend += summary.legend;
            if (find.symbol && total.symbolWidth == 0) {
                total.symbolWidth = summary.symbolWidth;
                total.symbolHeight = summary.symbolHeight;
            }
            if (several())
                run.summary.curves[k].markers = summary;
            anySymbol = anySymbol || !find.markers.empty();
        }
        const std::string &pattern = *m_options.outputs.markers;
        const bool perCurve = namesEachCurve(pattern);
        // Told for each curve without a symbol, by its number and the name given it.
        const auto noMarkers = [&](std::size_t k) {
            const std::string &name = several() ? curveOf(k).name : m_options.curveName;
            return name.empty()
                ? tr(kNoMarkers).arg(numberOf(k))
                : tr(kNoNamedMarkers).arg(QString::number(numberOf(k)), QString::fromStdString(name));
        };
        if (!anySymbol) {
            QStringList told;
            for (std::size_t k = 0; k < targets.size(); ++k) {
                told.append(noMarkers(k));
                run.tell(told.back());
            }
            return false;
        }
        // One mapping for all curves, so that one table (or its files) shares the axis units.
        PixelMapping mapping = pixelUnits();
        try {
            if (std::optional<PixelMapping> axes = axesUnits(run, picture))
                mapping = std::move(*axes);
            else if (m_options.markerRange)
                mapping = markerRangeUnits(finds, *m_options.markerRange);
        } catch (const StepFailure &failure) {
            run.refuse("markers", failure.message);
            return true;
        } catch (const std::exception &e) {
            run.refuse("markers", because(tr(kMarkersFailed), e));
            return true;
        }
        std::string table = kMarkerHeader;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (finds[k].markers.empty()) {
                const QString message = noMarkers(k);
                run.tell(message);
                CurveSummary &c = run.summary.curves[k];
                c.message += (c.message.empty() ? "" : "; ") + message.toStdString();
                continue;
            }
            std::string lines;
            try {
                lines = markerLines(std::to_string(numberOf(k)), markerRows(finds[k], mapping));
            } catch (const std::exception &e) {
                run.refuse("markers", ofCurve(run, k, because(tr(kMarkersFailed), e)));
                continue;
            }
            if (perCurve)
                write(run, several() ? run.summary.curves[k].outputs : run.summary.outputs, "markers",
                    pattern, std::string(kMarkerHeader) + lines, numberOf(k));
            else
                table += lines;
        }
        if (!perCurve)
            write(run, run.summary.outputs, "markers", pattern, table, 0);
        return true;
    }

    // The averaged rows mapped onto the axes: through the axes found in the picture, the reference
    // points, or the extent of 座標変換.
    std::string convertedBytes(
        Kekka kekka, const ImageInfo &info, const std::optional<ReferencePoints> &found) const
    {
        Calibration calibration = ExtentCalibration { m_options.range };
        if (found) {
            calibration = ReferenceCalibration { *found, info.height };
        } else if (m_options.axes) {
            std::int32_t height = info.height;
            if (const std::optional<PictureSize> &size = m_options.axesPictureSize) {
                // The stored points fit only the picture they were placed on, as in the window.
                if (size->width != info.width || size->height != info.height)
                    throw StepFailure {
                        tr(kAxesDoNotFit).arg(size->width).arg(size->height).arg(info.width).arg(info.height)
                    };
                height = size->height;
            }
            calibration = ReferenceCalibration { *m_options.axes, height };
        }
        convertTable(kekka, calibration, m_options.twips);
        return tableBytes(kekka);
    }

    const CliOptions &m_options;
    std::vector<std::size_t> m_shown; // the curves scanned and traced, by their place in m_options.curves
};

// A name on one line of the terminal: a line end, a tab or an escape in it is shown as \n, \t, \x1b.
QString escapedControls(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control) {
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else {
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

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
        // Joined, not through arg(): a '%1' in the name is the name's.
        const QString line = QStringLiteral("\r\x1b[K[") + QString::number(m_done) + QLatin1Char('/')
            + QString::number(m_total) + QStringLiteral("] ") + escapedControls(m_current)
            + QStringLiteral("  ") + QString::number(seconds / 60) + QLatin1Char(':')
            + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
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
            const ImageInfo info = getImageInfo(localName(image));
            largest = std::max(largest,
                static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height)
                    * kBytesPerPixel);
        } catch (const std::exception &) { }
    }
    return largest;
}

// Every file the run may write, for the temporaries that an earlier run, killed, left of them.
std::vector<std::filesystem::path> outputFiles(const CliOptions &options)
{
    std::vector<std::filesystem::path> files;
    const OutputPatterns &o = options.outputs;
    const std::size_t curves = std::max<std::size_t>(options.curves.size(), 1);
    for (qsizetype i = 0; i < options.images.size(); ++i) {
        const auto add = [&](const std::optional<std::string> &pattern, std::size_t curve) {
            if (pattern && *pattern != kStandardOutput)
                files.emplace_back(outputName(curve > 0 ? withCurve(*pattern, curve) : *pattern,
                    baseName(localName(options.images[i])), static_cast<std::size_t>(i) + 1));
        };
        for (std::size_t c = 1; c <= curves; ++c)
            for (const auto *pattern : { &o.raw, &o.averaged, &o.converted })
                add(*pattern, c);
        for (const auto *pattern : { &o.trace, &o.markers }) {
            const bool eachCurve = *pattern && namesEachCurve(**pattern);
            for (std::size_t c = 1; c <= (eachCurve ? curves : 1); ++c)
                add(*pattern, eachCurve ? c : 0);
        }
    }
    return files;
}

bool writeStandardOutput(const std::string &bytes)
{
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0)
        return true;
    // Nobody reads on: the run ends as the pipe's signal would have ended it, leaving no temporary.
    if (errno == EPIPE)
        endAsOnSignal(SIGPIPE);
    return false;
}

// The shortest text that reads back as exactly `value`.
std::string exactText(double value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// The project the command line describes, for its one picture: a picked colour is saved as the
// colour picked, and reference points without a size belong to this picture.
void saveProject(const CliOptions &o)
{
    const QString &image = o.images.front();
    // A project is saved only for a picture the run could open: missing, unreadable, beyond the
    // memory limit or cut short, it fails with the loader's reason and nothing is written.
    std::error_code ec;
    if (!std::filesystem::exists(localName(image), ec))
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "ファイルがありません"), localName(image));
    const PictureFile loaded = readPictureFile(image);
    if (loaded.incomplete && !o.acceptIncomplete)
        throw StepFailure { tr(loaded.damaged ? kDamaged : kIncomplete) };
    Project project;
    project.picture = describePicture(image, *o.saveProject);
    ProjectCurve curve;
    curve.name = o.curveName.empty() ? numberedName(1) : o.curveName;
    curve.targets = o.targetTexts;
    if (const std::optional<PixelPick> &pick = o.pick) {
        const std::shared_ptr<const Picture> &picture = loaded.picture;
        std::optional<std::int32_t> c = pickPixel(*picture, pick->column, pick->row, o.twips);
        if (!c)
            throw StepFailure { tr(kPickOutside).arg(pick->column).arg(pick->row) };
        // With a found tolerance the run steadies the pick; the project keeps the colour it scans.
        if (o.autoTolerance && o.curves.empty())
            c = pickedColour(*picture, pick->column, pick->row);
        curve.targets[0] = std::to_string(getRed(*c));
        curve.targets[2] = std::to_string(getGreen(*c));
        curve.targets[4] = std::to_string(getBlue(*c));
    }
    curve.densityFactor = o.densityFactor;
    curve.match = o.match;
    curve.autoTolerance = o.autoTolerance;
    if (o.pointLimit != kPointLimit)
        curve.pointLimit = o.pointLimit;
    project.curves = { curve };
    // Several curves keep their own targets, names and switches, numbered as the run numbers them.
    for (std::size_t i = 0; i < o.curves.size(); ++i) {
        if (i > 0)
            project.curves.push_back(curve);
        const CliCurve &c = o.curves[i];
        project.curves[i].name = c.name.empty() ? numberedName(i + 1) : c.name;
        project.curves[i].targets = c.targets;
        project.curves[i].shown = c.shown;
        project.curves[i].autoTolerance = c.foundTolerance;
    }
    project.region = o.region;
    project.twips = o.twips;
    if (std::none_of(o.range.begin(), o.range.end(), [](const std::string &t) { return t.empty(); }))
        project.extent = o.range;
    // Axes found by themselves are kept as the reference points they give on this picture; without
    // them the project is not written, as the run it describes would fail.
    if (o.autoAxes) {
        const std::shared_ptr<const Picture> picture = readPictureFile(image).picture;
        const ReferencePoints found = step(tr(kNoAxes), [&] { return findAxes(*picture); }).points;
        ProjectReference &reference = project.reference.emplace();
        reference.points = { found.x1, found.x2, found.y1, found.y2 };
        reference.values = { exactText(found.x1Value), exactText(found.x2Value), exactText(found.y1Value),
            exactText(found.y2Value) };
        reference.xLog = found.xScale == AxisScale::Log10;
        reference.yLog = found.yScale == AxisScale::Log10;
        reference.width = picture->width();
        reference.height = picture->height();
    } else if (o.savedReference) {
        ProjectReference reference = *o.savedReference;
        if (reference.width == 0) {
            reference.width = project.picture->width;
            reference.height = project.picture->height;
        }
        project.reference = reference;
    }
    writeProjectFile(*o.saveProject, project);
}

// One line of standard error: a name in the message (the project's, its picture's) keeps its controls
// escaped, as the progress line shows them.
void report(const QString &message)
{
    std::fputs((QString::fromLatin1(kProgramName) + escapedControls(message) + QLatin1Char('\n'))
                   .toLocal8Bit()
                   .constData(),
        stderr);
}

} // namespace

int runCli(const CliOptions &options)
{
    // Before the jobs start, so that no thread but the waiting one takes a stop signal.
    endOnStopSignals();
    installQtNotes(options.quiet);
    removeStaleTemporaries(outputFiles(options));
    bool saveFailed = false;
    if (const std::optional<ProjectPictureCheck> &check = options.projectPicture) {
        const QString picture = projectPicturePath(check->projectFile, check->picture);
        switch (checkPicture(check->projectFile, check->picture)) {
        case PictureCheck::Same:
            break;
        case PictureCheck::Missing:
            // A picture that is there but no ordinary file is not missing: the loader says what it is.
            if (std::error_code ec; !std::filesystem::exists(localName(picture), ec))
                report(tr(kPictureMissing).arg(check->projectFile, picture));
            break;
        case PictureCheck::Changed:
            report(tr(kPictureChanged).arg(check->projectFile, picture));
            break;
        case PictureCheck::Unchecked:
            report(tr(kPictureUnchecked).arg(check->projectFile, picture));
            break;
        }
    }
    QString saveFailure;
    if (options.saveProject) {
        try {
            saveProject(options);
        } catch (const ProjectFileError &e) {
            saveFailure = e.text;
        } catch (const StepFailure &failure) {
            saveFailure = tr(kSaveFailed).arg(*options.saveProject) + QStringLiteral(": ") + failure.message;
        } catch (const std::exception &e) {
            saveFailure = because(tr(kSaveFailed).arg(*options.saveProject), e);
        }
        saveFailed = !saveFailure.isEmpty();
        if (saveFailed)
            report(saveFailure);
        const OutputPatterns &o = options.outputs;
        if (!o.raw && !o.averaged && !o.converted && !o.trace && !o.markers && !options.json)
            return saveFailed ? kExitFailed : kExitDigitised;
    }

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
    // Each job's next picture reuses memory already mapped: as many kept buffers as jobs, so that
    // the run holds no more pictures than before.
    if (runs.size() > 1)
        keepPictureBuffers(static_cast<std::size_t>(jobs));
    runJobs(
        runs.size(), jobs,
        [&](std::size_t i) {
            progress.started(runs[i].file);
            const QtNotesFor notes(runs[i].qtNotes);
            digitiser.digitise(runs[i]);
        },
        [&](std::size_t i) {
            PictureRun &run = runs[i];
            // The project, saved before the run, is the one picture's first output (told already).
            if (options.saveProject) {
                PictureSummary &s = run.summary;
                if (saveFailed) {
                    s.refused.insert(s.refused.begin(), { "project", saveFailure.toStdString() });
                    run.outcome = Outcome::Failed;
                    s.outcome = outcomeName(run.outcome);
                    s.message = saveFailure.toStdString() + (s.message.empty() ? "" : "; ") + s.message;
                } else {
                    s.outputs.insert(s.outputs.begin(), { "project", localName(*options.saveProject) });
                }
            }
            if (!run.standardOutput.empty() && !writeStandardOutput(run.standardOutput)) {
                run.outcome = Outcome::Failed;
                run.messages = QStringList { tr(kStandardOutputFailed) };
                run.summary.outcome = outcomeName(run.outcome);
                run.summary.message = run.messages.first().toStdString();
            }
            const bool failure = run.outcome == Outcome::Failed || run.outcome == Outcome::Limit
                || run.outcome == Outcome::Incomplete;
            failed = failed || failure;
            if (!options.quiet)
                for (const QString &note : run.qtNotes)
                    progress.report(QString::fromLatin1(kProgramName) + escapedControls(run.file)
                        + QStringLiteral(": ") + note);
            if (failure || !options.quiet)
                for (const QString &message : run.messages)
                    progress.report(QString::fromLatin1(kProgramName) + escapedControls(run.file)
                        + QStringLiteral(": ") + message);
            if (options.json && !writeStandardOutput(jsonLine(run.summary) + "\n")) {
                failed = true;
                if (!run.messages.contains(tr(kStandardOutputFailed))) // told once per picture
                    progress.report(QString::fromLatin1(kProgramName) + escapedControls(run.file)
                        + QStringLiteral(": ") + tr(kStandardOutputFailed));
            }
            progress.finished();
            run = PictureRun {}; // the next pictures need the memory more
        });
    progress.close();
    return failed || saveFailed ? kExitFailed : kExitDigitised;
}

} // namespace perimo
