// The scan walk, arranged so that a sample between progress updates is a read and a compare.
#include "scan/scan_walk.h"

#include "common/errors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace perimo {

namespace {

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

// A pixel index held inside int; positions that far out lie outside every picture and rectangle.
int pixelIndex(double index)
{
    constexpr double kMost = 2147483647.0;
    return static_cast<int>(std::fmin(std::fmax(index, -kMost), kMost));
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

// One walk over the grid: the state that the per-sample bookkeeping changes lives here.
class ScanWalk
{
public:
    ScanWalk(const ScanInput &input, ScanSink &sink, const ScanUpdate &update)
        : m_plan(input.plan)
        , m_region(input.region)
        , m_sink(sink)
        , m_update(update)
        , m_stopFlag(input.stopFlag)
        , m_limit(input.plan.pointLimit)
        , m_every(input.countSamples ? input.plan.updateEvery : 0)
        , m_rowStep(input.plan.rowStep)
        , m_outsideMatches(input.plan.bands.matches(-1) && input.region.empty())
        // Rows up to kExactPositions go the fast way; rows beyond it (only a header claiming a
        // picture over a million pixels tall reaches them) are stepped one by one.
        , m_exactRows(
              m_plan.rowEnd < 0 ? 0 : positionsUpTo(std::min(m_plan.rowEnd, kExactPositions), m_rowStep))
        , m_farRows(m_plan.rowEnd > kExactPositions)
        , m_rows(m_plan.twips, m_rowStep, m_exactRows)
    {
        read(input.surface);
    }

    ScanResult run()
    {
        for (float x = 0.0f; static_cast<double>(x) <= m_plan.columnEnd;) {
            enterColumn(x);
            // The next column starts far from this one; asking for its first lines now hides the wait.
            if (const std::int32_t *next = columnOf(x + m_plan.columnStep))
                for (int line = 0; line < 4; ++line)
                    __builtin_prefetch(next + 16 * line);
            std::int64_t j = 0;
            while (j < m_exactRows) {
                if (endsBefore(x))
                    return { m_end, m_points };
                const float y = rowPosition(j);
                if (sampleMatches(x, y))
                    emit(x, y, j);
                ++j;
                if (m_points > m_limit)
                    continue;
                const std::int64_t until
                    = m_every == 0 ? m_exactRows : std::min(m_exactRows, j + (m_every - 1 - m_counter));
                const std::int64_t from = j;
                j = runFrom(x, j, until);
                m_counter += static_cast<int>(j - from);
            }
            if (m_farRows) {
                float y = rowPosition(m_exactRows - 1) + m_plan.rowStep;
                std::int64_t j2 = m_exactRows;
                while (static_cast<double>(y) <= m_plan.rowEnd) {
                    if (endsBefore(x))
                        return { m_end, m_points };
                    if (sampleMatches(x, y))
                        emit(x, y, j2);
                    const float next = y + m_plan.rowStep;
                    if (next == y)
                        throw OverflowError("row position beyond single precision");
                    y = next;
                    ++j2;
                }
            }
            const float next = x + m_plan.columnStep;
            if (next == x)
                throw OverflowError("column position beyond single precision");
            x = next;
        }
        return { ScanEnd::Finished, m_points };
    }

private:
    float rowPosition(std::int64_t j) const { return static_cast<float>(static_cast<double>(j) * m_rowStep); }

    const std::int32_t *columnOf(float x) const
    {
        const double column = m_plan.twips.columnAt(x);
        if (!(column >= 0 && column < m_picture->width()) || m_picture->height() <= 0)
            return nullptr;
        return m_picture->column(static_cast<int>(column));
    }

    void read(const ScanSurface &surface)
    {
        m_picture = surface.picture;
        m_yBase = static_cast<double>(m_plan.twips.y) * surface.imageHeight;
        m_inside = m_rows.insideFor(m_picture->height());
    }

    void enterColumn(float x)
    {
        m_column = columnOf(x);
        m_pixelColumn = pixelIndex(m_plan.twips.columnAt(x));
    }

    // The pixel test: the colour passes the bands and the region allows its pixel.
    bool matches(std::int32_t colour, int column, int row) const
    {
        return m_plan.bands.matches(colour) && m_region.allows(column, row);
    }

    // One sample read from the picture by its position.
    bool sampleMatches(float x, float y) const
    {
        const int row = pixelIndex(m_plan.twips.rowAt(y));
        return matches(m_picture->colourAt(x, y, m_plan.twips), m_pixelColumn, row);
    }

    void emit(float x, float y, std::int64_t j)
    {
        m_sink.point({ static_cast<double>(x), m_yBase - static_cast<double>(y), m_pixelColumn,
            pixelIndex(m_plan.twips.rowAt(y)), j });
        ++m_points;
    }

    // The bookkeeping before a sample is read: counter, progress update, stop, limit. True when the
    // walk ends here, with m_end set.
    bool endsBefore(float x)
    {
        if (m_every != 0 && ++m_counter >= m_every) {
            if (m_every >= kSampleCounterOverflow)
                throw OverflowError("sample counter overflow");
            m_sink.beforeUpdate();
            if (m_update)
                read(m_update(x, m_points));
            m_counter = 0;
            enterColumn(x);
        }
        if (m_stopFlag && *m_stopFlag) {
            m_end = ScanEnd::Stopped;
            return true;
        }
        if (m_points > m_limit) {
            m_end = ScanEnd::Limit;
            return true;
        }
        return false;
    }

    // Samples [j, until) of the column, which hold no progress update: the stop flag cannot change
    // there and the limit only after a match, so they are a read and a compare each.
    std::int64_t runFrom(float x, std::int64_t j, std::int64_t until)
    {
        if (m_column && j < m_inside) {
            const std::int64_t stop = std::min(until, m_inside);
            const std::int32_t *index = m_rows.data();
            for (; j < stop; ++j) {
                if (matches(m_column[index[j]], m_pixelColumn, index[j])) {
                    emit(x, rowPosition(j), j);
                    if (m_points > m_limit)
                        return j + 1;
                }
            }
        }
        if (m_outsideMatches) {
            for (; j < until; ++j) {
                emit(x, rowPosition(j), j);
                if (m_points > m_limit)
                    return j + 1;
            }
            return until;
        }
        if (m_region.empty() || !m_plan.bands.matches(-1))
            return until;
        for (; j < until; ++j) {
            const float y = rowPosition(j);
            if (sampleMatches(x, y)) {
                emit(x, y, j);
                if (m_points > m_limit)
                    return j + 1;
            }
        }
        return until;
    }

    const ScanPlan &m_plan;
    const ScanRegion &m_region;
    ScanSink &m_sink;
    const ScanUpdate &m_update;
    const bool *m_stopFlag;
    std::int32_t m_limit;
    int m_every; // 0: no sample counter
    double m_rowStep;
    bool m_outsideMatches; // every sample outside the picture matches
    std::int64_t m_exactRows;
    bool m_farRows;
    RowTable m_rows;

    const Picture *m_picture = nullptr;
    double m_yBase = 0;
    std::int64_t m_inside = 0; // exact rows inside the picture
    const std::int32_t *m_column = nullptr; // the current column's pixels, null outside the picture
    int m_pixelColumn = 0;
    std::int32_t m_points = 0;
    int m_counter = 0;
    ScanEnd m_end = ScanEnd::Finished;
};

} // namespace

ScanResult colourScan(const ScanInput &input, ScanSink &sink, const ScanUpdate &update)
{
    return ScanWalk(input, sink, update).run();
}

} // namespace perimo
