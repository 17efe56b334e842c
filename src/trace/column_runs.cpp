// The column runs: one pass over the picture's rows that notes, for each curve, where a column's
// matches start and end.
#include "trace/column_runs.h"

#include "common/ink_coverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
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
    for (int row = std::max(run.top - 1, 0); row <= std::min(run.bottom + 1, h - 1); ++row) {
        const double w = coverage.of(picture.row(row)[c], row >= run.top && row <= run.bottom);
        weights += w;
        sum += w * row;
    }
    return weights > 0 ? sum / weights : 0.5 * (run.top + run.bottom);
}

void clearSpan(std::vector<std::uint8_t> &mask, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(mask.size()) - 1);
    if (from <= to)
        std::fill(mask.begin() + from, mask.begin() + to + 1, std::uint8_t { 0 });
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

// The runs of up to eight curves, each curve's in the order their last rows are reached.
void findGroup(const Picture &picture, const ScanTargets *targets, std::size_t count,
    const ScanRegion &region, CurveRuns *out, const WorkProgress &progress)
{
    const int width = picture.width();
    const int height = picture.height();
    // Per component value, the curves whose band lets it through, one bit each: a pixel matches the
    // curves of all three of its components' bits, the scan's own test for every curve at once.
    std::uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    std::vector<std::shared_ptr<const LabBall>> labs(count);
    for (std::size_t k = 0; k < count; ++k) {
        const ColourBands b = ColourBands::from(targets[k]);
        if (!b.possible)
            continue;
        labs[k] = b.lab;
        const auto bit = static_cast<std::uint8_t>(1u << k);
        for (std::uint32_t v = 0; v < 256; ++v) {
            const auto inside = [v](const ComponentBand &band) {
                return static_cast<std::uint32_t>(v - static_cast<std::uint32_t>(band.low)) <= band.span;
            };
            red[v] = static_cast<std::uint8_t>(red[v] | (inside(b.red) ? bit : 0));
            green[v] = static_cast<std::uint8_t>(green[v] | (inside(b.green) ? bit : 0));
            blue[v] = static_cast<std::uint8_t>(blue[v] | (inside(b.blue) ? bit : 0));
        }
    }
#if defined(__SSE2__)
    // The same test sixteen bytes at a time: each band is a range of byte values, [low, low + span]
    // taken from the tables, which a wrapping subtraction and an unsigned maximum test per byte.
    struct ByteBands
    {
        __m128i low, span, bit;
    };
    std::vector<ByteBands> byteBands;
    for (std::size_t k = 0; k < count; ++k) {
        const auto bit = static_cast<std::uint8_t>(1u << k);
        int range[3][2] = { { -1, -1 }, { -1, -1 }, { -1, -1 } };
        const std::uint8_t *tables[3] = { blue, green, red }; // a word's bytes from the lowest
        bool contiguous = true;
        for (int i = 0; i < 3; ++i)
            for (int v = 0; v < 256; ++v)
                if ((tables[i][v] & bit) != 0) {
                    if (range[i][0] < 0)
                        range[i][0] = v;
                    else if (range[i][1] != v - 1)
                        contiguous = false;
                    range[i][1] = v;
                }
        if (!contiguous || range[0][0] < 0 || range[1][0] < 0 || range[2][0] < 0) {
            byteBands.clear();
            break; // (the tables alone then, below)
        }
        const auto byteOf = [](int v) { return static_cast<char>(static_cast<std::uint8_t>(v)); };
        const auto word = [&](int b0, int b1, int b2, int b3) {
            return _mm_setr_epi8(byteOf(b0), byteOf(b1), byteOf(b2), byteOf(b3), byteOf(b0), byteOf(b1),
                byteOf(b2), byteOf(b3), byteOf(b0), byteOf(b1), byteOf(b2), byteOf(b3), byteOf(b0),
                byteOf(b1), byteOf(b2), byteOf(b3));
        };
        byteBands.push_back({ word(range[0][0], range[1][0], range[2][0], 0),
            word(range[0][1] - range[0][0], range[1][1] - range[1][0], range[2][1] - range[2][0], 255),
            _mm_set1_epi32(bit) });
    }
    const bool vectors = byteBands.size() == count;
    // The paper, the commonest of a few words spread over the picture, when no curve takes it: a
    // block of it is passed over whole.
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
        skipPaper = (red[(paper >> 16) & 0xFFu] & green[(paper >> 8) & 0xFFu] & blue[paper & 0xFFu]) == 0;
    }
    const __m128i paperWords = _mm_set1_epi32(static_cast<int>(paper));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
#endif
    bool anyLab = false;
    for (std::size_t k = 0; k < count; ++k)
        anyLab = anyLab || labs[k] != nullptr;
    // Rounded up to whole eight-byte words, so changes are looked for eight columns at a time.
    const auto padded = static_cast<std::size_t>((width + 7) / 8 * 8);
    std::vector<std::uint8_t> mask(padded, 0);
    std::vector<std::uint8_t> previous(padded, 0);
    std::vector<int> start(static_cast<std::size_t>(width) * kCurvesPerPass, 0);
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
        if (r < height) {
            const std::uint32_t *words = picture.row(r);
            std::uint8_t *m = mask.data();
            int done = 0;
#if defined(__SSE2__)
            if (vectors)
                for (; done + 16 <= width; done += 16) {
                    if (skipPaper) {
                        // (The top byte is not the colour's: it is set on both sides.)
                        const auto *w16 = reinterpret_cast<const __m128i *>(words + done);
                        const __m128i differ = _mm_or_si128(
                            _mm_or_si128(_mm_xor_si128(_mm_or_si128(_mm_loadu_si128(w16), alpha), paperWords),
                                _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(w16 + 1), alpha), paperWords)),
                            _mm_or_si128(
                                _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(w16 + 2), alpha), paperWords),
                                _mm_xor_si128(_mm_or_si128(_mm_loadu_si128(w16 + 3), alpha), paperWords)));
                        if (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF) {
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(m + done), _mm_setzero_si128());
                            continue;
                        }
                    }
                    __m128i bits[4];
                    for (int q = 0; q < 4; ++q) {
                        const __m128i px
                            = _mm_loadu_si128(reinterpret_cast<const __m128i *>(words + done + 4 * q));
                        __m128i acc = _mm_setzero_si128();
                        for (const ByteBands &b : byteBands) {
                            const __m128i t = _mm_sub_epi8(px, b.low);
                            const __m128i ok = _mm_cmpeq_epi8(_mm_max_epu8(t, b.span), b.span);
                            const __m128i all = _mm_cmpeq_epi32(ok, _mm_set1_epi32(-1));
                            acc = _mm_or_si128(acc, _mm_and_si128(all, b.bit));
                        }
                        bits[q] = acc;
                    }
                    const __m128i packed = _mm_packus_epi16(
                        _mm_packs_epi32(bits[0], bits[1]), _mm_packs_epi32(bits[2], bits[3]));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(m + done), packed);
                    // A pixel in the bands of several curves belongs to the one whose colour it is
                    // nearest (looked for here only where some byte has two bits).
                    const __m128i several = _mm_and_si128(packed, _mm_sub_epi8(packed, _mm_set1_epi8(1)));
                    if (count > 1 && !anyLab
                        && _mm_movemask_epi8(_mm_cmpeq_epi8(several, _mm_setzero_si128())) != 0xFFFF)
                        for (int c = done; c < done + 16; ++c)
                            if ((m[c] & (m[c] - 1)) != 0)
                                m[c] = nearestCurves(words[c], m[c], targets);
                }
#endif
            for (int c = done; c < width; ++c) {
                const std::uint32_t w = words[c];
                m[c] = static_cast<std::uint8_t>(
                    red[(w >> 16) & 0xFFu] & green[(w >> 8) & 0xFFu] & blue[w & 0xFFu]);
            }
            // The L*a*b* rule measures only what its bands let through.
            for (std::size_t k = 0; k < count; ++k) {
                const LabBall *lab = labs[k].get();
                if (lab == nullptr)
                    continue;
                const auto bit = static_cast<std::uint8_t>(1u << k);
                for (int c = 0; c < width; ++c)
                    if ((m[c] & bit) != 0 && !lab->containsWord(words[c]))
                        m[c] = static_cast<std::uint8_t>(m[c] & ~bit);
            }
            // A pixel in the bands of several curves belongs to the one whose colour it is nearest
            // (past the vectors' blocks, or after the L*a*b* test took bits away: all of the row).
            for (int c = anyLab ? 0 : done; c < width; ++c)
                if ((m[c] & (m[c] - 1)) != 0)
                    m[c] = nearestCurves(words[c], m[c], targets);
            if (region.area) {
                const PixelRect &a = *region.area;
                if (r < a.top || r > a.bottom) {
                    std::fill(mask.begin(), mask.end(), std::uint8_t { 0 });
                } else {
                    // Only inside the picture, so an area to the ends of the numbers cannot overflow.
                    if (a.left > 0)
                        clearSpan(mask, 0, a.left - 1);
                    if (a.right < width - 1)
                        clearSpan(mask, a.right + 1, width - 1);
                }
            }
            for (const PixelRect &e : region.exclusions)
                if (r >= e.top && r <= e.bottom)
                    clearSpan(mask, e.left, e.right);
        } else {
            std::fill(mask.begin(), mask.end(), std::uint8_t { 0 });
        }
        for (std::size_t block = 0; block < padded; block += 8) {
            std::uint64_t now = 0, before = 0;
            std::memcpy(&now, mask.data() + block, 8);
            std::memcpy(&before, previous.data() + block, 8);
            if (now == before)
                continue;
            for (std::size_t i = block; i < block + 8; ++i) {
                unsigned changed = static_cast<unsigned>(mask[i] ^ previous[i]);
                while (changed != 0) {
                    const auto k = static_cast<std::size_t>(std::countr_zero(changed));
                    changed &= changed - 1;
                    int &first = start[i * kCurvesPerPass + k];
                    if ((mask[i] >> k) & 1u)
                        first = r;
                    else {
                        endedNow.push_back({ k, out[k].size() });
                        out[k].push_back({ static_cast<int>(i), first, r - 1, 0.0 });
                    }
                }
            }
        }
        mask.swap(previous);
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
