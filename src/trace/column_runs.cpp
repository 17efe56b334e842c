// The column runs: one pass over the picture's rows that notes, for each curve, where a column's
// matches start and end.
#include "trace/column_runs.h"

#include "common/ink_coverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace perimo {

namespace {

// A byte holds one bit per curve, so curves are found eight at a time.
constexpr std::size_t kCurvesPerPass = 8;

double runCentre(const Picture &picture, const ColumnRun &run, const ScanTargets &target)
{
    const int c = run.column;
    const int h = picture.height();
    // The paper: the pixels two beyond each end, where the line's own edge no longer reaches.
    Rgb paper;
    int papers = 0;
    for (const int row : { run.top - 2, run.bottom + 2 })
        if (row >= 0 && row < h) {
            const Rgb p = rgbOf(picture.row(row)[c]);
            paper = { paper.r + p.r, paper.g + p.g, paper.b + p.b };
            ++papers;
        }
    if (papers == 0)
        return 0.5 * (run.top + run.bottom);
    paper = { paper.r / papers, paper.g / papers, paper.b / papers };
    const InkCoverage coverage(paper, { target.red, target.green, target.blue });
    double weights = 0, sum = 0;
    // A line's inside is mostly one colour: a pixel like the one above takes its weight.
    std::uint32_t lastWord = 0;
    bool lastInside = false, any = false;
    double w = 0;
    for (int row = std::max(run.top - 1, 0); row <= std::min(run.bottom + 1, h - 1); ++row) {
        const std::uint32_t word = picture.row(row)[c];
        const bool inside = row >= run.top && row <= run.bottom;
        if (!any || word != lastWord || inside != lastInside) {
            w = coverage.of(word, inside);
            lastWord = word;
            lastInside = inside;
            any = true;
        }
        weights += w;
        sum += w * row;
    }
    return weights > 0 ? sum / weights : 0.5 * (run.top + run.bottom);
}

// Of the curves whose bits are set, those whose target colour is nearest the pixel's (all of them
// when their targets are the same colour).
std::uint8_t nearestCurves(std::uint32_t word, std::uint8_t curves, const ScanTargets *targets)
{
    const Rgb p = rgbOf(word);
    double best = 0;
    std::uint8_t out = 0;
    for (unsigned k = 0; k < 8; ++k) {
        if (((curves >> k) & 1u) == 0)
            continue;
        const ScanTargets &t = targets[k];
        const double d = (p.r - t.red) * (p.r - t.red) + (p.g - t.green) * (p.g - t.green)
            + (p.b - t.blue) * (p.b - t.blue);
        if (out == 0 || d < best) {
            best = d;
            out = static_cast<std::uint8_t>(1u << k);
        } else if (d == best) {
            out = static_cast<std::uint8_t>(out | (1u << k));
        }
    }
    return out;
}

// Clears bits from..to (inclusive, columns) of a row's bits, only inside the row's `width` columns.
void clearBits(std::uint64_t *bits, int width, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, width - 1);
    for (int c = from; c <= to;) {
        const int bit = c % 64;
        const int n = std::min(64 - bit, to - c + 1);
        const std::uint64_t span = n == 64 ? ~std::uint64_t { 0 } : ((std::uint64_t { 1 } << n) - 1) << bit;
        bits[c / 64] &= ~span;
        c += n;
    }
}

// Whether the 64 words are all `paper` (their top bytes, not the colour's, left out).
bool allPaper(const std::uint32_t *words, std::uint32_t paper)
{
#if defined(__SSE2__)
    // The bits that differ from the paper's, gathered over the words; the top bytes' are dropped once
    // at the end.
    const __m128i paperWords = _mm_set1_epi32(static_cast<int>(paper));
    __m128i differ = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int i = 0; i < 64; i += 4)
        differ = _mm_or_si128(
            differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(words + i)), paperWords));
    differ = _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(0xff000000u)), differ);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
    std::uint32_t differ = 0;
    for (int i = 0; i < 64; ++i)
        differ |= (words[i] | 0xff000000u) ^ (paper | 0xff000000u);
    return differ == 0;
#endif
}

// The least and greatest of each component over some words, as words (a component a byte).
struct ComponentRange
{
    std::uint32_t least = 0xFFFFFFFFu;
    std::uint32_t greatest = 0;

    int low(int shift) const { return static_cast<int>((least >> shift) & 0xFFu); }
    int high(int shift) const { return static_cast<int>((greatest >> shift) & 0xFFu); }
};

ComponentRange rangeOf(const std::uint32_t *words, int count)
{
    ComponentRange out;
    int i = 0;
#if defined(__SSE2__)
    if (count >= 4) {
        __m128i least = _mm_set1_epi8(-1), greatest = _mm_setzero_si128();
        for (; i + 4 <= count; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(words + i));
            least = _mm_min_epu8(least, v);
            greatest = _mm_max_epu8(greatest, v);
        }
        // The four words' bytes into one.
        least = _mm_min_epu8(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
        least = _mm_min_epu8(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
        greatest = _mm_max_epu8(greatest, _mm_shuffle_epi32(greatest, _MM_SHUFFLE(1, 0, 3, 2)));
        greatest = _mm_max_epu8(greatest, _mm_shuffle_epi32(greatest, _MM_SHUFFLE(2, 3, 0, 1)));
        out.least = static_cast<std::uint32_t>(_mm_cvtsi128_si32(least));
        out.greatest = static_cast<std::uint32_t>(_mm_cvtsi128_si32(greatest));
    }
#endif
    for (; i < count; ++i)
        for (const int shift : { 0, 8, 16 }) {
            const std::uint32_t v = words[i] & (0xFFu << shift);
            out.least = std::min(out.least & (0xFFu << shift), v) | (out.least & ~(0xFFu << shift));
            out.greatest = std::max(out.greatest & (0xFFu << shift), v) | (out.greatest & ~(0xFFu << shift));
        }
    return out;
}

// Whether a colour within the range can pass the bands; where none can, no word of the range does,
// and the curve's test is passed over there.
bool mayMatch(const ColourBands &bands, const ComponentRange &range)
{
    const auto meets = [&](const ComponentBand &band, int shift) {
        // A band as wide as the components lets all through, whatever its low end.
        return band.span > 255
            || (band.low <= range.high(shift)
                && static_cast<std::int64_t>(band.low) + static_cast<std::int64_t>(band.span)
                    >= range.low(shift));
    };
    return bands.possible && meets(bands.red, 16) && meets(bands.green, 8) && meets(bands.blue, 0);
}

// The runs of up to eight curves, each curve's in the order their last rows are reached. Each row is
// tested with the scan's own strip test (ColourBands::matchBits, one bit a pixel) curve by curve, in
// stretches of 64 columns that are not all paper, so the row is read from memory once and re-read
// from the cache; where a run starts or ends is then looked for 64 columns at a time.
void findGroup(const Picture &picture, const ScanTargets *targets, std::size_t count,
    const ScanRegion &region, CurveRuns *out, const WorkProgress &progress)
{
    const int width = picture.width();
    const int height = picture.height();
    std::vector<ColourBands> bands(count);
    for (std::size_t k = 0; k < count; ++k)
        bands[k] = ColourBands::from(targets[k]);
    // The paper, the commonest of a few words spread over the picture, when no curve's bands take it:
    // 64 columns of it are passed over whole.
    std::uint32_t paper = 0;
    bool skipPaper = false;
    if (width > 0 && height > 0) {
        std::vector<std::uint32_t> seen;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                seen.push_back(
                    picture.row(height * (2 * i + 1) / 16)[width * (2 * j + 1) / 16] | 0xff000000u);
        std::sort(seen.begin(), seen.end());
        std::size_t best = 0;
        for (std::size_t i = 0, n = 0; i < seen.size(); ++i) {
            n = i > 0 && seen[i] == seen[i - 1] ? n + 1 : 1;
            if (n > best) {
                best = n;
                paper = seen[i];
            }
        }
        skipPaper = true;
        for (const ColourBands &b : bands)
            skipPaper = skipPaper && !(b.possible && b.matchesWord(paper));
    }
    const auto entries = static_cast<std::size_t>((width + 63) / 64);
    const int wholeEntries = width / 64;
    // Each curve's bits of this row and of the row above, curve after curve.
    std::vector<std::uint64_t> now(entries * count, 0), before(entries * count, 0);
    std::vector<int> start(static_cast<std::size_t>(width) * count, 0);
    std::vector<std::pair<int, int>> stretches; // [first, end) entries that are not all paper
    std::vector<ComponentRange> ranges; // each stretch's
    // The entries tested in this row and the row above, one bit each: elsewhere both rows are clear.
    const std::size_t activeWords = (entries + 63) / 64;
    std::vector<std::uint64_t> activeNow(activeWords, 0), activeBefore(activeWords, 0);
    // A run's centre needs the rows two beyond its ends, so it is measured one row after the run is
    // found to end, while the rows it reads are still near in the cache (in column order, later,
    // each of its pixels was a miss of its own).
    struct Ended
    {
        std::size_t curve, index;
    };
    std::vector<Ended> endedBefore, endedNow;
    const auto measure = [&](std::vector<Ended> &ended) {
        for (const Ended &e : ended) {
            ColumnRun &run = out[e.curve][e.index];
            run.centre = runCentre(picture, run, targets[e.curve]);
        }
        ended.clear();
    };
    for (int r = 0; r <= height; ++r) {
        progress.at(static_cast<double>(r) / (height + 1));
        std::fill(now.begin(), now.end(), std::uint64_t { 0 });
        const bool inArea = !region.area || (r >= region.area->top && r <= region.area->bottom);
        if (r < height && inArea) {
            const std::uint32_t *words = picture.row(r);
            stretches.clear();
            for (int e = 0; e < static_cast<int>(entries);) {
                if (skipPaper && e < wholeEntries && allPaper(words + 64 * e, paper)) {
                    ++e;
                    continue;
                }
                int f = e + 1;
                while (f < static_cast<int>(entries)
                    && !(skipPaper && f < wholeEntries && allPaper(words + 64 * f, paper)))
                    ++f;
                stretches.emplace_back(e, f);
                for (int i = e; i < f; ++i)
                    activeNow[static_cast<std::size_t>(i) / 64] |= std::uint64_t { 1 } << (i % 64);
                e = f;
            }
            // Each stretch's colours, so a curve is tested only where its bands can meet them: a
            // stretch is mostly one curve's crossing, the other curves' colours absent.
            ranges.clear();
            for (const auto &[e, f] : stretches)
                ranges.push_back(rangeOf(words + 64 * e, std::min(64 * f, width) - 64 * e));
            for (std::size_t k = 0; k < count; ++k) {
                const ColourBands &b = bands[k];
                if (!b.possible)
                    continue;
                std::uint64_t *bits = now.data() + k * entries;
                for (std::size_t s = 0; s < stretches.size(); ++s) {
                    const auto [e, f] = stretches[s];
                    if (mayMatch(b, ranges[s]))
                        b.matchBits(words + 64 * e, std::min(64 * f, width) - 64 * e, bits + e);
                }
                // The L*a*b* rule measures only what its bands let through.
                if (b.lab != nullptr)
                    for (const auto &[e, f] : stretches)
                        for (int i = e; i < f; ++i)
                            for (std::uint64_t left = bits[i]; left != 0; left &= left - 1) {
                                const int bit = std::countr_zero(left);
                                if (!b.lab->containsWord(words[64 * i + bit]))
                                    bits[i] &= ~(std::uint64_t { 1 } << bit);
                            }
            }
            // A pixel in the bands of several curves belongs to the one whose colour it is nearest.
            if (count > 1)
                for (const auto &[e, f] : stretches)
                    for (int i = e; i < f; ++i) {
                        std::uint64_t seen = 0, several = 0;
                        for (std::size_t k = 0; k < count; ++k) {
                            const std::uint64_t bits = now[k * entries + static_cast<std::size_t>(i)];
                            several |= seen & bits;
                            seen |= bits;
                        }
                        for (; several != 0; several &= several - 1) {
                            const int bit = std::countr_zero(several);
                            const std::uint64_t one = std::uint64_t { 1 } << bit;
                            std::uint8_t curves = 0;
                            for (std::size_t k = 0; k < count; ++k)
                                if ((now[k * entries + static_cast<std::size_t>(i)] & one) != 0)
                                    curves = static_cast<std::uint8_t>(curves | (1u << k));
                            const std::uint8_t nearest = nearestCurves(words[64 * i + bit], curves, targets);
                            for (std::size_t k = 0; k < count; ++k)
                                if (((nearest >> k) & 1u) == 0)
                                    now[k * entries + static_cast<std::size_t>(i)] &= ~one;
                        }
                    }
            for (std::size_t k = 0; k < count; ++k) {
                std::uint64_t *bits = now.data() + k * entries;
                if (region.area) {
                    // Only inside the picture, so an area to the ends of the numbers cannot overflow.
                    const PixelRect &a = *region.area;
                    if (a.left > 0)
                        clearBits(bits, width, 0, a.left - 1);
                    if (a.right < width - 1)
                        clearBits(bits, width, a.right + 1, width - 1);
                }
                for (const PixelRect &x : region.exclusions)
                    if (r >= x.top && r <= x.bottom)
                        clearBits(bits, width, x.left, x.right);
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t *bits = now.data() + k * entries;
            const std::uint64_t *above = before.data() + k * entries;
            int *first = start.data() + k * static_cast<std::size_t>(width);
            for (std::size_t a = 0; a < activeWords; ++a)
                for (std::uint64_t active = activeNow[a] | activeBefore[a]; active != 0;
                     active &= active - 1) {
                    const std::size_t i = 64 * a + static_cast<std::size_t>(std::countr_zero(active));
                    for (std::uint64_t changed = bits[i] ^ above[i]; changed != 0; changed &= changed - 1) {
                        const int bit = std::countr_zero(changed);
                        const int c = static_cast<int>(64 * i) + bit;
                        if ((bits[i] >> bit) & 1u) {
                            first[c] = r;
                        } else {
                            endedNow.push_back({ k, out[k].size() });
                            out[k].push_back({ c, first[c], r - 1, 0.0 });
                        }
                    }
                }
        }
        now.swap(before);
        activeNow.swap(activeBefore);
        std::fill(activeNow.begin(), activeNow.end(), std::uint64_t { 0 });
        measure(endedBefore);
        endedBefore.swap(endedNow);
    }
    measure(endedBefore);
}

} // namespace

std::vector<CurveRuns> findColumnRuns(const Picture &picture, const std::vector<ScanTargets> &curves,
    const ScanRegion &region, const WorkProgress &progress)
{
    std::vector<CurveRuns> out(curves.size());
    const double passes = static_cast<double>((curves.size() + kCurvesPerPass - 1) / kCurvesPerPass);
    for (std::size_t first = 0; first < curves.size(); first += kCurvesPerPass) {
        const std::size_t count = std::min(kCurvesPerPass, curves.size() - first);
        const double pass = static_cast<double>(first / kCurvesPerPass);
        findGroup(picture, curves.data() + first, count, region, out.data() + first,
            progress.part(0.9 * pass / passes, 0.9 * (pass + 1) / passes));
    }
    const auto width = static_cast<std::size_t>(std::max(picture.width(), 0));
    for (std::size_t k = 0; k < curves.size(); ++k) {
        // Found in the order their ends were reached; within a column that is already top to bottom.
        CurveRuns &runs = out[k];
        std::vector<std::size_t> firstOf(width + 1, 0);
        for (const ColumnRun &run : runs)
            ++firstOf[static_cast<std::size_t>(run.column) + 1];
        for (std::size_t c = 0; c < width; ++c)
            firstOf[c + 1] += firstOf[c];
        CurveRuns sorted(runs.size());
        for (const ColumnRun &run : runs)
            sorted[firstOf[static_cast<std::size_t>(run.column)]++] = run;
        progress.at(0.9 + 0.1 * static_cast<double>(k) / static_cast<double>(curves.size()));
        runs = std::move(sorted);
    }
    return out;
}

} // namespace perimo
