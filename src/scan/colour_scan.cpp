// The colour scan loop, arranged so that a sample between progress updates is a read and a compare.
#include "scan/colour_scan.h"

#include "common/errors.h"
#include "common/number_text.h"
#include "settings/pm_ini.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace perimo {

namespace {

// Positions up to here are whole numbers in single precision, so the running sum of a whole step
// equals step x index and a sample's row can be worked out once for all columns.
constexpr double kExactLimit = 16777216.0;

// The first value the 16-bit sample counter cannot hold.
constexpr int kCounterOverflow = 32768;

ComponentBand bandOf(double target, double range, bool &possible)
{
    const double low = target - range;
    const double high = target + range;
    int first = -1;
    int last = -1;
    for (int v = 0; v <= 255; ++v) {
        if (low < v && v < high) {
            if (first < 0)
                first = v;
            last = v;
        }
    }
    if (first < 0) {
        possible = false;
        return {};
    }
    return { first, static_cast<std::uint32_t>(last - first) };
}

// How many of the positions 0, step, 2 step, ... lie at or below `end` (end at least 0).
std::int64_t positionsUpTo(double end, double step)
{
    auto n = static_cast<std::int64_t>(std::floor(end / step));
    while (n > 0 && static_cast<double>(n) * step > end)
        --n;
    while (static_cast<double>(n + 1) * step <= end)
        ++n;
    return n + 1;
}

// Pixel rows of the exact row positions, extended only as far as a picture's height needs.
class RowTable
{
public:
    RowTable(const TwipsPerPixel &twips, double step, std::int64_t rows)
        : m_twips(twips)
        , m_step(step)
        , m_rows(rows)
    { }

    // How many leading positions fall inside a picture of this height; the table covers them.
    std::int64_t insideFor(std::int32_t height)
    {
        while (static_cast<std::int64_t>(m_index.size()) < m_rows
            && (m_index.empty() || m_index.back() < height)) {
            const auto y = static_cast<float>(static_cast<double>(m_index.size()) * m_step);
            // The same truncation as Picture::colourAt.
            m_index.push_back(static_cast<std::int32_t>(m_twips.rowAt(y)));
        }
        return std::lower_bound(m_index.begin(), m_index.end(), height) - m_index.begin();
    }

    const std::int32_t *data() const { return m_index.data(); }

private:
    TwipsPerPixel m_twips;
    double m_step;
    std::int64_t m_rows;
    std::vector<std::int32_t> m_index;
};

const std::int32_t *columnOf(const Picture &picture, float x, const TwipsPerPixel &twips)
{
    const double column = twips.columnAt(x);
    if (!(column >= 0 && column < picture.width()) || picture.height() <= 0)
        return nullptr;
    return picture.column(static_cast<int>(column));
}

} // namespace

ScanTargets parseTargets(const std::function<std::string(std::string_view key)> &text)
{
    double values[6] = {};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string_view key = kTargetKeys[i];
        try {
            values[i] = floorNumber(text(key));
        } catch (const ConversionError &e) {
            throw ConversionError(std::string(key) + ": " + e.what());
        } catch (const OverflowError &e) {
            throw OverflowError(std::string(key) + ": " + e.what());
        }
    }
    return { values[0], values[1], values[2], values[3], values[4], values[5] };
}

ScanTargets readTargets(const std::filesystem::path &folder)
{
    // One reading of PM.ini for all six values.
    const std::vector<std::string> texts
        = iniGetAll(folder, "RGB", { std::begin(kTargetKeys), std::end(kTargetKeys) });
    std::size_t next = 0;
    return parseTargets([&](std::string_view) { return texts[next++]; });
}

ColourBands ColourBands::from(const ScanTargets &t)
{
    ColourBands bands;
    bands.possible = true;
    bands.red = bandOf(t.red, t.redRange, bands.possible);
    bands.green = bandOf(t.green, t.greenRange, bands.possible);
    bands.blue = bandOf(t.blue, t.blueRange, bands.possible);
    return bands;
}

double densityFactor(bool option1, bool option2, bool option3)
{
    double factor = 0;
    if (option1)
        factor = 0.5;
    if (option2)
        factor = 1;
    if (option3)
        factor = 2;
    if (factor == 0)
        throw Error("no scan density chosen");
    return factor;
}

int updateInterval(float twipsX)
{
    const float threshold = twipsX * 100.0f;
    if (!(threshold < 32767.0f))
        return kCounterOverflow;
    if (threshold < 0.0f)
        return 1;
    return static_cast<int>(std::floor(threshold)) + 1;
}

ScanPlan makePlan(const ScanTargets &targets, double factor, const TwipsPerPixel &twips, std::int32_t width,
    std::int32_t height)
{
    ScanPlan plan;
    plan.bands = ColourBands::from(targets);
    plan.twips = twips;
    const double columnStep = std::floor(static_cast<double>(twips.x) / factor);
    const double rowStep = std::floor(static_cast<double>(twips.y) / factor);
    // A step of 0 twips (a screen above 720 dpi at 高) would sample one position for ever.
    if (!(columnStep >= 1 && rowStep >= 1 && columnStep <= kExactLimit && rowStep <= kExactLimit))
        throw OverflowError("scan step out of range");
    plan.columnStep = static_cast<float>(columnStep);
    plan.rowStep = static_cast<float>(rowStep);
    plan.columnEnd = static_cast<double>(twips.x) * width;
    plan.rowEnd = static_cast<double>(twips.y) * height;
    plan.barMaximum = static_cast<float>(plan.columnEnd);
    plan.updateEvery = updateInterval(twips.x);
    return plan;
}

ScanResult colourScan(const ScanPlan &plan, ScanSurface &surface, PointFileWriter &writer,
    const bool &stopFlag, ScanProgress progress)
{
    const double twipsY = plan.twips.y;
    const double rowStep = plan.rowStep;
    const ColourBands bands = plan.bands;
    const bool outsideMatches = bands.matches(-1);
    const int every = plan.updateEvery;
    const std::int32_t limit = plan.pointLimit;

    // Rows up to kExactLimit go the fast way; rows beyond it (only a header claiming a picture over a
    // million pixels tall reaches them) are stepped one by one as single-precision sums.
    const std::int64_t exactRows
        = plan.rowEnd < 0 ? 0 : positionsUpTo(std::min(plan.rowEnd, kExactLimit), rowStep);
    const bool farRows = plan.rowEnd > kExactLimit;
    RowTable rows(plan.twips, rowStep, exactRows);

    const Picture *picture = surface.picture;
    double yBase = twipsY * surface.imageHeight;
    std::int64_t inside = rows.insideFor(picture->height());
    const std::int32_t *column = nullptr;
    std::int32_t points = 0;
    int counter = 0;

    const auto rowPosition
        = [&](std::int64_t j) { return static_cast<float>(static_cast<double>(j) * rowStep); };
    const auto emit = [&](float x, float y) {
        writer.write(static_cast<double>(x), yBase - static_cast<double>(y));
        ++points;
    };
    // The per-sample bookkeeping before a sample is read: counter, progress update, stop, limit.
    // Returns true when the scan ends here, with `end` set.
    ScanEnd end = ScanEnd::Finished;
    const auto ends = [&](float x) {
        if (++counter >= every) {
            if (every >= kCounterOverflow)
                throw OverflowError("sample counter overflow");
            writer.flush();
            if (progress.update)
                progress.update(progress.context, x, points);
            counter = 0;
            picture = surface.picture;
            yBase = twipsY * surface.imageHeight;
            inside = rows.insideFor(picture->height());
            column = columnOf(*picture, x, plan.twips);
        }
        if (stopFlag) {
            end = ScanEnd::Stopped;
            return true;
        }
        if (points > limit) {
            end = ScanEnd::Limit;
            return true;
        }
        return false;
    };
    // Samples [j, until) of the column, which hold no progress update: the stop flag cannot change
    // there and the limit only after a match, so they are a read and a compare each.
    const auto run = [&](float x, std::int64_t j, std::int64_t until) {
        if (column && j < inside) {
            const std::int64_t stop = std::min(until, inside);
            const std::int32_t *index = rows.data();
            for (; j < stop; ++j) {
                if (bands.matches(column[index[j]])) {
                    emit(x, rowPosition(j));
                    if (points > limit)
                        return j + 1;
                }
            }
        }
        if (!outsideMatches)
            return until;
        for (; j < until; ++j) {
            emit(x, rowPosition(j));
            if (points > limit)
                return j + 1;
        }
        return until;
    };

    for (float x = 0.0f; static_cast<double>(x) <= plan.columnEnd;) {
        column = columnOf(*picture, x, plan.twips);
        // The next column starts far from this one; asking for its first lines now hides the wait.
        if (const std::int32_t *next = columnOf(*picture, x + plan.columnStep, plan.twips))
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(next + 16 * line);
        std::int64_t j = 0;
        while (j < exactRows) {
            if (ends(x))
                return { end, points };
            const float y = rowPosition(j);
            if (bands.matches(picture->colourAt(x, y, plan.twips)))
                emit(x, y);
            ++j;
            if (points > limit)
                continue;
            const std::int64_t until = std::min(exactRows, j + (every - 1 - counter));
            const std::int64_t from = j;
            j = run(x, j, until);
            counter += static_cast<int>(j - from);
        }
        if (farRows) {
            float y = rowPosition(exactRows - 1) + plan.rowStep;
            while (static_cast<double>(y) <= plan.rowEnd) {
                if (ends(x))
                    return { end, points };
                if (bands.matches(picture->colourAt(x, y, plan.twips)))
                    emit(x, y);
                const float next = y + plan.rowStep;
                if (next == y)
                    throw OverflowError("row position beyond single precision");
                y = next;
            }
        }
        const float next = x + plan.columnStep;
        if (next == x)
            throw OverflowError("column position beyond single precision");
        x = next;
    }
    return { ScanEnd::Finished, points };
}

std::string progressText(float x, double columnEnd)
{
    return singleText(x) + "/" + numberText(columnEnd);
}

} // namespace perimo
