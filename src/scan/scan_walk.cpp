// The scan walk, arranged so that a sample between progress updates is a read and a compare.
#include "scan/scan_walk.h"

#include "common/errors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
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

// Which pixels of a strip of columns match, for every pixel row the scan samples, each pixel tested
// once; each column of the current strip keeps the list of its matching rows, so the column walk
// visits only its matches. The picture is row-major, and is read in one of two ways:
// - a strip alone, row by row, the rows ahead asked for early (their parts lie a page or more
//   apart, where the hardware does not look ahead by itself);
// - a band of whole rows, one after another, which the hardware follows at memory speed (a gap of
//   even one strip between the rows' parts halves that), the matches kept as bits by row and strip
//   (a bit a pixel). A band is tested a few rows at a time, as the walk down the column it begins
//   in reaches them, so the progress updates come as often as before; every later strip takes its
//   lists from the bits.
class StripHits
{
public:
    // Pixel columns per strip: a row's part is 1 KiB, long enough for the prefetcher to follow.
    static constexpr int kWidth = 256;
    static constexpr int kEntries = kWidth / 64;
    // How many rows ahead a strip alone asks for its lines.
    static constexpr std::size_t kAhead = 16;
    // Rows of a band tested at a time.
    static constexpr std::size_t kBandRows = 16;

    struct Rows
    {
        const std::vector<std::int64_t> *starts; // first sample of each sampled row, then the end
        const std::int32_t *index; // pixel row of each exact sample
        std::size_t count() const { return starts->empty() ? 0 : starts->size() - 1; }
        int pixelRow(std::size_t o) const { return index[(*starts)[o]]; }
    };
    struct Test
    {
        const ColourBands *bands;
        const ScanRegion *region;
        // The scan samples only the even columns of a strip (低 at whole twips per pixel): only
        // those are kept.
        bool everyOther;
    };

    // Makes the strip from `column` the current one: a strip of the band tested last (the strip
    // of 256 columns that holds the column) takes its lists from the band's bits; otherwise `band`
    // says whether to begin a band of whole rows or to test the strip alone.
    void enter(const Picture &picture, int column, const Rows &rows, const Test &test, bool band)
    {
        for (auto &hits : m_hits)
            hits.clear();
        m_rows = rows;
        m_test = test;
        if (m_picture == &picture && m_band) {
            m_first = column - column % kWidth;
            collect(0, m_tested);
            return;
        }
        m_picture = &picture;
        m_band = band;
        m_tested = 0;
        if (band) {
            m_first = column - column % kWidth;
            m_bandFirst = 0;
            m_bandEnd = picture.width();
        } else {
            m_first = m_bandFirst = column;
            m_bandEnd = std::min(column + kWidth, picture.width());
        }
        // Not cleared: each row's bits are written before they are read.
        const std::size_t size = strips() * rows.count() * kEntries;
        if (size > m_bitsSize) {
            m_bits = std::make_unique_for_overwrite<std::uint64_t[]>(size);
            m_bitsSize = size;
        }
        if (!band)
            testStrip();
    }

    // Tests the band's rows whose first sample lies before `sample`, if not tested yet.
    void need(std::int64_t sample)
    {
        const std::size_t rows = m_rows.count();
        const std::size_t from = m_tested;
        while (m_tested < rows && (*m_rows.starts)[m_tested] < sample) {
            const std::size_t to = std::min(rows, m_tested + kBandRows);
            testBand(m_tested, to);
            m_tested = to;
        }
        if (m_tested > from)
            collect(from, m_tested);
    }
    bool complete() const { return m_tested == m_rows.count(); }

    bool holds(const Picture *picture, int column) const
    {
        return picture == m_picture && column >= m_first && column < m_first + kWidth;
    }
    void forget()
    {
        m_picture = nullptr;
        m_band = false;
    }

    // The sampled rows (by their place in `starts`) whose pixel in the column matches, top to bottom.
    const std::vector<std::int32_t> &hits(int column) const
    {
        return m_hits[static_cast<std::size_t>(column - m_first)];
    }

private:
    std::size_t strips() const
    {
        return static_cast<std::size_t>((m_bandEnd - m_bandFirst + kWidth - 1) / kWidth);
    }
    // A sampled row's bits lie together, strip after strip, so that a band's row is tested in one go.
    std::uint64_t *bitsOf(std::size_t strip, std::size_t o)
    {
        return m_bits.get() + (o * strips() + strip) * kEntries;
    }

    // The bits of `count` pixels of a sampled row from column `from`, in `room` entries of bits: the
    // bands, the sampled columns, the L*a*b* test and the region. Returns whether any is set.
    std::uint64_t testRow(
        const std::uint32_t *words, int row, int from, int count, std::uint64_t *bits, int room) const
    {
        const Test &test = m_test;
        const int entries = (count + 63) / 64;
        for (int e = entries; e < room; ++e)
            bits[e] = 0;
        const std::optional<PixelRect> &area = test.region->area;
        if (area && (row < area->top || row > area->bottom)) {
            for (int e = 0; e < entries; ++e)
                bits[e] = 0;
            return 0;
        }
        test.bands->matchBits(words, count, bits);
        const std::uint64_t sampled = test.everyOther ? 0x5555555555555555u : ~std::uint64_t { 0 };
        std::uint64_t any = 0;
        for (int e = 0; e < entries; ++e)
            any |= bits[e] &= sampled;
        if (any != 0 && test.bands->lab) {
            any = 0;
            for (int e = 0; e < entries; ++e) {
                for (std::uint64_t b = bits[e]; b != 0; b &= b - 1) {
                    const int k = 64 * e + __builtin_ctzll(b);
                    if (!test.bands->lab->containsWord(words[k]))
                        bits[e] &= ~(std::uint64_t { 1 } << (k % 64));
                }
                any |= bits[e];
            }
        }
        if (any != 0 && !test.region->empty())
            any = applyRegion(*test.region, row, from, bits, count);
        return any;
    }

    // The strip alone, every row at once.
    void testStrip()
    {
        const int count = std::min(kWidth, m_picture->width() - m_first);
        const std::size_t rows = m_rows.count();
        for (std::size_t o = 0; o < rows; ++o) {
            if (o + kAhead < rows) {
                const auto *ahead
                    = reinterpret_cast<const char *>(m_picture->row(m_rows.pixelRow(o + kAhead)) + m_first);
                for (int line = 0; line < count * 4; line += 64)
                    __builtin_prefetch(ahead + line);
            }
            const int row = m_rows.pixelRow(o);
            testRow(m_picture->row(row) + m_first, row, m_first, count, bitsOf(0, o), kEntries);
        }
        m_tested = rows;
        collect(0, rows);
    }

    // Rows [from, to) of the band, each across all its strips at once.
    void testBand(std::size_t from, std::size_t to)
    {
        const int room = static_cast<int>(strips()) * kEntries;
        for (std::size_t o = from; o < to; ++o) {
            const int row = m_rows.pixelRow(o);
            testRow(m_picture->row(row) + m_bandFirst, row, m_bandFirst, m_bandEnd - m_bandFirst,
                bitsOf(0, o), room);
        }
    }

    // The current strip's hits in rows [from, to), tested already.
    void collect(std::size_t from, std::size_t to)
    {
        const std::uint64_t *bits = bitsOf(static_cast<std::size_t>((m_first - m_bandFirst) / kWidth), from);
        const std::size_t stride = strips() * kEntries;
        // A row the curve crosses costs its hits, not its width.
        for (std::size_t o = from; o < to; ++o, bits += stride)
            for (int e = 0; e < kEntries; ++e)
                for (std::uint64_t b = bits[e]; b != 0; b &= b - 1)
                    m_hits[static_cast<std::size_t>(64 * e + __builtin_ctzll(b))].push_back(
                        static_cast<std::int32_t>(o));
    }

    // Clears the pixels of the row from `first` the region does not allow; returns whether any
    // match is left.
    static std::uint64_t applyRegion(
        const ScanRegion &region, int row, int first, std::uint64_t *bits, int count)
    {
        const int last = first + count - 1;
        const auto clear = [&](int from, int to) {
            const int a = std::max(from, first) - first, b = std::min(to, last) - first;
            for (int k = a; k <= b;) {
                // The bits k to the end of its entry or to b, whichever comes first.
                const int bit = k % 64;
                const int n = std::min(64 - bit, b - k + 1);
                const std::uint64_t run
                    = n == 64 ? ~std::uint64_t { 0 } : ((std::uint64_t { 1 } << n) - 1) << bit;
                bits[k / 64] &= ~run;
                k += n;
            }
        };
        if (region.area) {
            const PixelRect &area = *region.area;
            if (row < area.top || row > area.bottom) {
                clear(first, last);
            } else {
                if (area.left > first)
                    clear(first, area.left - 1);
                if (area.right < last)
                    clear(area.right + 1, last);
            }
        }
        for (const PixelRect &exclusion : region.exclusions)
            if (row >= exclusion.top && row <= exclusion.bottom)
                clear(exclusion.left, exclusion.right);
        std::uint64_t any = 0;
        for (int e = 0; e < (count + 63) / 64; ++e)
            any |= bits[e];
        return any;
    }

    const Picture *m_picture = nullptr; // of the band (or strip) tested last
    int m_first = 0; // the current strip
    bool m_band = false; // tested last: a band of whole rows, or a strip alone
    int m_bandFirst = 0, m_bandEnd = 0; // the columns tested last
    std::size_t m_tested = 0; // its rows tested so far
    Rows m_rows {};
    Test m_test {};
    std::unique_ptr<std::uint64_t[]> m_bits; // by strip, row and entry
    std::size_t m_bitsSize = 0;
    std::vector<std::int32_t> m_hits[kWidth];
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
        , m_outsideByRegion(input.plan.bands.matches(-1) && !input.region.empty())
        // Rows up to kExactPositions go the fast way; rows beyond it (only a header claiming a
        // picture over a million pixels tall reaches them) are stepped one by one.
        , m_exactRows(
              m_plan.rowEnd < 0 ? 0 : positionsUpTo(std::min(m_plan.rowEnd, kExactPositions), m_rowStep))
        , m_farRows(m_plan.rowEnd > kExactPositions)
        , m_rows(m_plan.twips, m_rowStep, m_exactRows)
        // A column step of exactly two pixels puts the samples on every second column from any
        // sampled one: whole multiples, exact in double.
        , m_everyOther(static_cast<double>(m_plan.columnStep) / static_cast<double>(m_plan.twips.x) == 2.0)
    {
        read(input.surface);
    }

    ScanResult run()
    {
        for (float x = 0.0f; static_cast<double>(x) <= m_plan.columnEnd;) {
            enterColumn(x);
            std::int64_t j = 0;
            while (j < m_exactRows) {
                if (endsBefore(x))
                    return ended();
                const float y = rowPosition(j);
                if (exactSampleMatches(x, y, j))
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
                        return ended();
                    if (sampleMatches(x, y))
                        emit(x, y, j2);
                    const float next = y + m_plan.rowStep;
                    if (next == y) {
                        handOver();
                        throw OverflowError(
                            PERIMO_TRANSLATE_NOOP("perimo::core", "行の位置が単精度を超えます"));
                    }
                    y = next;
                    ++j2;
                }
            }
            handOver();
            const float next = x + m_plan.columnStep;
            if (next == x)
                throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "列の位置が単精度を超えます"));
            x = next;
        }
        return { ScanEnd::Finished, m_points };
    }

    ScanResult ended()
    {
        handOver();
        return { m_end, m_points };
    }

private:
    float rowPosition(std::int64_t j) const { return static_cast<float>(static_cast<double>(j) * m_rowStep); }

    void read(const ScanSurface &surface)
    {
        const bool rowsChange = surface.picture != m_picture || m_starts.empty()
            || surface.picture->height() != m_picture->height();
        m_picture = surface.picture;
        m_yBase = static_cast<double>(m_plan.twips.y) * surface.imageHeight;
        if (!rowsChange)
            return;
        m_inside = m_rows.insideFor(m_picture->height());
        // The first sample of each pixel row the exact samples fall on; at 高 several share a row.
        m_starts.clear();
        const std::int32_t *index = m_rows.data();
        for (std::int64_t j = 0; j < m_inside; ++j)
            if (j == 0 || index[j] != index[j - 1])
                m_starts.push_back(j);
        m_starts.push_back(m_inside);
        m_strip.forget();
    }

    void enterColumn(float x)
    {
        const double column = m_plan.twips.columnAt(x);
        m_pixelColumn = pixelIndex(column);
        m_inPicture = column >= 0 && column < m_picture->width() && m_picture->height() > 0;
        m_cursor = 0;
        if (m_inPicture && !m_strip.holds(m_picture, m_pixelColumn)) {
            // A band where the scan samples most rows (where it samples every other one, the
            // hardware would read the rows between too, and strips alone cost less) and most
            // columns. A scan that ends early at the point limit may have tested more of the
            // band than it walks: at most one plain pass over the picture.
            const bool dense = m_starts.size() > 1
                && 4 * static_cast<std::int64_t>(m_starts.size() - 1)
                    > 3 * (static_cast<std::int64_t>(m_rows.data()[m_inside - 1]) - m_rows.data()[0] + 1);
            const std::optional<PixelRect> &area = m_region.area;
            const bool wide = !area
                || 4 * (static_cast<std::int64_t>(area->right) - area->left + 1)
                    >= 3 * static_cast<std::int64_t>(m_picture->width());
            m_strip.enter(*m_picture, m_pixelColumn, { &m_starts, m_rows.data() },
                { &m_plan.bands, &m_region, m_everyOther }, dense && wide);
        }
    }

    // The pixel test: the colour passes the bands and the region allows its pixel.
    bool matches(std::uint32_t word, int column, int row) const
    {
        return m_plan.bands.matchesExactly(word) && m_region.allows(column, row);
    }

    // One sample read from the picture by its position.
    bool sampleMatches(float x, float y) const
    {
        const int row = pixelIndex(m_plan.twips.rowAt(y));
        return matches(pixelWord(m_picture->colourAt(x, y, m_plan.twips)), m_pixelColumn, row);
    }

    // A sample of the exact rows. Inside the picture the strip has tested its pixel already: the
    // sample matches when its row is among the column's hits (reading the pixel again, across the
    // rows in column order, would miss the cache at every progress update).
    bool exactSampleMatches(float x, float y, std::int64_t j)
    {
        if (!m_inPicture || j >= m_inside)
            return sampleMatches(x, y);
        if (!m_strip.complete())
            m_strip.need(j + 1);
        const std::vector<std::int32_t> &hits = m_strip.hits(m_pixelColumn);
        std::size_t at = m_cursor;
        while (at < hits.size() && m_starts[static_cast<std::size_t>(hits[at]) + 1] <= j)
            ++at;
        return at < hits.size() && m_starts[static_cast<std::size_t>(hits[at])] <= j;
    }

    // The matching sample goes to the sink with the others of its run, in one call.
    void emit(float x, float y, std::int64_t j)
    {
        const int row = j < m_inside ? m_rows.data()[j] : pixelIndex(m_plan.twips.rowAt(y));
        m_batch[m_batched++]
            = { static_cast<double>(x), m_yBase - static_cast<double>(y), m_pixelColumn, row, j };
        ++m_points;
        if (m_batched == kBatch)
            handOver();
    }
    // Hands the samples emitted so far to the sink: before a progress update, at the column's end,
    // when the walk ends and before it throws, so the sink holds them wherever it is looked at.
    void handOver()
    {
        const std::size_t count = m_batched;
        m_batched = 0;
        if (count > 0)
            m_sink.points(m_batch, count);
    }

    // The bookkeeping before a sample is read: counter, progress update, stop, limit. True when the
    // walk ends here, with m_end set.
    bool endsBefore(float x)
    {
        if (m_every != 0 && ++m_counter >= m_every) {
            handOver();
            if (m_every >= kSampleCounterOverflow)
                throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "標本の数があふれました"));
            m_sink.beforeUpdate();
            if (m_update)
                read(m_update(x, m_points));
            m_counter = 0;
            const std::size_t cursor = m_cursor;
            const bool same = m_inPicture && m_strip.holds(m_picture, m_pixelColumn);
            enterColumn(x);
            if (same)
                m_cursor = cursor;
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
    // there and the limit only after a match, so only the matching samples are visited.
    std::int64_t runFrom(float x, std::int64_t j, std::int64_t until)
    {
        if (m_inPicture && j < m_inside) {
            const std::int64_t stop = std::min(until, m_inside);
            if (!m_strip.complete())
                m_strip.need(stop);
            const std::vector<std::int32_t> &hits = m_strip.hits(m_pixelColumn);
            while (m_cursor < hits.size()) {
                const auto row = static_cast<std::size_t>(hits[m_cursor]);
                const std::int64_t end = m_starts[row + 1];
                if (end <= j) { // above the position
                    ++m_cursor;
                    continue;
                }
                if (m_starts[row] >= stop) // below this run: the next one looks again
                    break;
                for (j = std::max(j, m_starts[row]); j < std::min(end, stop); ++j) {
                    emit(x, rowPosition(j), j);
                    if (m_points > m_limit)
                        return j + 1;
                }
                if (j < end)
                    break; // the row's samples go on past this run
                ++m_cursor;
            }
            j = stop;
        }
        if (j >= until)
            return until;
        if (m_outsideMatches) {
            for (; j < until; ++j) {
                emit(x, rowPosition(j), j);
                if (m_points > m_limit)
                    return j + 1;
            }
            return until;
        }
        if (m_outsideByRegion) {
            for (; j < until; ++j) {
                const float y = rowPosition(j);
                if (sampleMatches(x, y)) {
                    emit(x, y, j);
                    if (m_points > m_limit)
                        return j + 1;
                }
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
    bool m_outsideByRegion; // samples outside the picture match where the region allows them
    std::int64_t m_exactRows;
    bool m_farRows;
    RowTable m_rows;
    bool m_everyOther;

    const Picture *m_picture = nullptr;
    double m_yBase = 0;
    std::int64_t m_inside = 0; // exact rows inside the picture
    std::vector<std::int64_t> m_starts; // first sample of each sampled pixel row, then m_inside
    StripHits m_strip;
    bool m_inPicture = false; // the current column lies inside the picture
    int m_pixelColumn = 0;
    std::size_t m_cursor = 0; // into the current column's hits
    std::int32_t m_points = 0;
    // Emitted samples not yet handed to the sink.
    static constexpr std::size_t kBatch = 64;
    ScanPoint m_batch[kBatch];
    std::size_t m_batched = 0;
    int m_counter = 0;
    ScanEnd m_end = ScanEnd::Finished;
};

} // namespace

ScanResult colourScan(const ScanInput &input, ScanSink &sink, const ScanUpdate &update)
{
    return ScanWalk(input, sink, update).run();
}

} // namespace perimo
