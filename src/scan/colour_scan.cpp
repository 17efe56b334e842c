// The colour scan's rules: targets from PM.ini, the bands, the density and the grid.
#include "scan/colour_scan.h"

#include "common/errors.h"
#include "common/number_text.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <vector>

namespace perimo {

namespace {

// Finds the band by testing all 256 component values against the open interval, so target 200 with
// range 10 gives 191 to 209, that is low 191 and span 18. A range of 0 or less leaves no value
// inside. `possible` is only ever cleared here, so the caller must set it to true first.
ComponentBand bandOf(double target, double range, bool &possible)
{
    const double low = target - range;
    const double high = target + range;
    int first = -1;
    int last = -1;
    // Walking the byte values clips the band to 0..255 and never converts a double to an integer,
    // so a huge target or range from the settings cannot overflow.
    for (int v = 0; v <= 255; ++v) {
        if (low < v && v < high) {
            if (first < 0)
                first = v;
            last = v;
        }
    }
    if (first < 0) {
        possible = false;
        // The default band starts at 256, which no component reaches, so the pixel test fails even
        // for a caller that ignores `possible`.
        return {};
    }
    return { first, static_cast<std::uint32_t>(last - first) };
}

} // namespace

ScanTargets parseTargets(const std::function<std::string(std::string_view key)> &text)
{
    double values[6] = {};
    for (std::size_t i = 0; i < 6; ++i) {
        // The position in kTargetKeys decides which field a value lands in: the braces at the end
        // fill ScanTargets by order, so keys and fields must be reordered together.
        const std::string_view key = pmIni::kTargetKeys[i];
        try {
            values[i] = floorNumber(text(key));
        } catch (const ConversionError &e) {
            // Thrown again with the key attached, since floorNumber sees only the text and cannot
            // say which setting was wrong.
            throw ConversionError(e.reason(), std::string(key));
        } catch (const OverflowError &e) {
            throw OverflowError(e.reason(), std::string(key));
        }
    }
    return { values[0], values[1], values[2], values[3], values[4], values[5] };
}

ScanTargets readTargets(const std::filesystem::path &folder, MatchRule rule)
{
    // One reading of PM.ini for all six values.
    const std::vector<std::string> texts
        = iniGetAll(folder, pmIni::kColourSection, { pmIni::kTargetKeys.begin(), pmIni::kTargetKeys.end() });
    // The callback ignores the key it is given and hands out the texts in turn. This holds only
    // while parseTargets asks for each key once, in the order of kTargetKeys.
    std::size_t next = 0;
    ScanTargets targets = parseTargets([&](std::string_view) { return texts[next++]; });
    if (rule == MatchRule::Lab) {
        targets.rule = MatchRule::Lab;
        // Parsed again from the text because redRange has already been rounded down: a tolerance
        // of 2.5 would otherwise become 2.
        targets.labTolerance = parseNumber(texts[1]); // a number: parseTargets has read it
    }
    return targets;
}

namespace {

// Bands holding every colour of the L*a*b* ball: its surface mapped back to sRGB, densely enough, with
// a margin for the gaps between the points taken.
ColourBands labBands(const ScanTargets &t)
{
    ColourBands bands;
    const Lab centre = labOf(static_cast<int>(std::clamp(t.red, 0.0, 255.0)),
        static_cast<int>(std::clamp(t.green, 0.0, 255.0)), static_cast<int>(std::clamp(t.blue, 0.0, 255.0)));
    const double radius = t.labTolerance;
    // Written as a negation so that NaN is turned away too. The untouched bands then match
    // nothing, which agrees with the strict comparison in LabBall: no distance is below 0.
    if (!(radius > 0) || !std::isfinite(radius))
        return bands;
    double low[3] = { 255, 255, 255 };
    double high[3] = { 0, 0, 0 };
    const auto add = [&](const Lab &p) {
        double c[3];
        rgbOf(p, c[0], c[1], c[2]);
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], c[i]);
            high[i] = std::max(high[i], c[i]);
        }
    };
    constexpr int kSteps = 48;
    const double pi = std::acos(-1.0);
    add(centre);
    // The polar angle includes both ends, so both poles are taken; the angle around stops one step
    // short of the full turn, which would repeat its first point. Both advance by 3.75 degrees.
    for (int i = 0; i <= kSteps; ++i) {
        const double polar = pi * i / kSteps;
        for (int j = 0; j < 2 * kSteps; ++j) {
            const double around = pi * j / kSteps;
            add({ centre.l + radius * std::cos(polar), centre.a + radius * std::sin(polar) * std::cos(around),
                centre.b + radius * std::sin(polar) * std::sin(around) });
        }
    }
    // The gaps between neighbouring points widen with the radius, so the margin does too: 4 at
    // radius 8, 5 at radius 16.
    const double margin = 3 + radius / 8;
    const auto band = [&](int i) {
        // Rounded outwards, low end down and high end up, so rounding never cuts off a colour of
        // the ball. Clamping keeps low and low + span within a byte, as the vector test in
        // matchBits requires.
        const int from = static_cast<int>(std::floor(std::clamp(low[i] - margin, 0.0, 255.0)));
        const int to = static_cast<int>(std::ceil(std::clamp(high[i] + margin, 0.0, 255.0)));
        return ComponentBand { from, static_cast<std::uint32_t>(to - from) };
    };
    bands.red = band(0);
    bands.green = band(1);
    bands.blue = band(2);
    bands.possible = true;
    // Setting this makes matchesExactly measure the distance; the bands alone also pass colours
    // outside the ball.
    bands.lab = std::make_shared<const LabBall>(centre, radius);
    return bands;
}

#if defined(__SSE2__)
// The same test as matchBits's four words a compare, eight at a time, for each whole 64 words; the
// number of words done.
__attribute__((target("avx2"))) int matchBitsAvx2(const std::uint32_t *words, int count, std::uint64_t *bits,
    std::uint32_t lowBytes, std::uint32_t spanBytes)
{
    const __m256i low = _mm256_set1_epi32(static_cast<int>(lowBytes));
    const __m256i span = _mm256_set1_epi32(static_cast<int>(spanBytes));
    const __m256i all = _mm256_set1_epi32(-1);
    int k = 0;
    for (; k + 64 <= count; k += 64) {
        std::uint64_t b = 0;
        for (int i = 0; i < 8; ++i) {
            const __m256i d = _mm256_sub_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(words + k + 8 * i)), low);
            // There is no unsigned byte comparison here, so d <= span is tested as min(d, span) ==
            // d. With low 191 and span 18, component 209 gives 18 and passes, while 190 wraps to
            // 255 and fails.
            const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(d, span), d);
            // A word counts only if all four of its bytes passed, hence the second comparison on
            // whole 32-bit lanes. Its eight result bits go to the place of words 8i to 8i + 7.
            b |= static_cast<std::uint64_t>(static_cast<unsigned>(
                     _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(inside, all)))))
                << (8 * i);
        }
        bits[k / 64] = b;
    }
    return k;
}

// Set during static initialisation. A call made before that would read false and take the
// four-word path, with the same bits as result.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

void ColourBands::matchBits(const std::uint32_t *words, int count, std::uint64_t *bits) const
{
    const int entries = (count + 63) / 64;
    int k = 0;
#if defined(__SSE2__)
    // Each component's band as bytes: (component - low) wraps past the span when below low, as
    // low + span never passes 255 (the alpha byte's band is all 256 values). Four words a compare,
    // a movemask giving their four bits.
    const auto byteBand = [](const ComponentBand &b) {
        // The default band (low 256) does not fit in a byte and sends the whole call to the plain
        // loop below. The sum is taken in 64 bits so that a large span cannot wrap.
        return b.low >= 0 && b.low + static_cast<std::int64_t>(b.span) <= 255;
    };
    if (byteBand(red) && byteBand(green) && byteBand(blue)) {
        // Packed in the layout of a pixel word, red in bits 16 to 23 down to blue in the lowest
        // byte. Alpha gets low 0 and span 255, so it never decides a match.
        const auto lowBytes = static_cast<std::uint32_t>(red.low << 16 | green.low << 8 | blue.low);
        const std::uint32_t spanBytes = 0xFF000000u | red.span << 16 | green.span << 8 | blue.span;
        // Where the processor has AVX2 (checked once at start), eight words a compare up to the last
        // whole 64; the rest as below.
        if (kHasAvx2)
            k = matchBitsAvx2(words, count, bits, lowBytes, spanBytes);
        const __m128i low = _mm_set1_epi32(static_cast<int>(lowBytes));
        const __m128i span = _mm_set1_epi32(static_cast<int>(spanBytes));
        const __m128i all = _mm_set1_epi32(-1);
        const auto four = [&](int at) {
            const __m128i d
                = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(words + at)), low);
            const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
            return static_cast<std::uint64_t>(
                _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(inside, all))));
        };
        for (; k + 64 <= count; k += 64) {
            std::uint64_t b = 0;
            for (int i = 0; i < 16; ++i)
                b |= four(k + 4 * i) << (4 * i);
            bits[k / 64] = b;
        }
        // The last partial entry: groups of four while they fit, then single words, so nothing is
        // loaded past `count`. With 70 words, 64 to 67 go through one compare and 68 and 69
        // singly; the unused high bits stay 0.
        if (k < count) {
            std::uint64_t b = 0;
            int i = 0;
            for (; k + 4 * i + 4 <= count; ++i)
                b |= four(k + 4 * i) << (4 * i);
            for (int j = 4 * i; k + j < count; ++j)
                b |= static_cast<std::uint64_t>(matchesWord(words[k + j])) << j;
            bits[k / 64] = b;
            k += 64;
        }
        return;
    }
#endif
    // The loop below only sets bits, so the entries must be cleared first.
    for (int e = 0; e < entries; ++e)
        bits[e] = 0;
    for (; k < count; ++k)
        bits[k / 64] |= static_cast<std::uint64_t>(matchesWord(words[k])) << (k % 64);
}

ColourBands ColourBands::from(const ScanTargets &t)
{
    if (t.rule == MatchRule::Lab)
        return labBands(t);
    ColourBands bands;
    // Must come before the three bandOf calls, which can only clear it: one empty band is enough
    // to rule out every colour.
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
        throw Error(PERIMO_TRANSLATE_NOOP("perimo::core", "スキャン密度が選ばれていません"));
    return factor;
}

int updateInterval(float twipsX)
{
    const float threshold = twipsX * 100.0f;
    // The negated comparison also catches NaN and infinity, and keeps the conversion to int below
    // in range: the largest interval returned there is 32767.
    if (!(threshold < 32767.0f))
        return kSampleCounterOverflow;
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
    // At 15 twips per pixel the factors 0.5, 1 and 2 give steps of 30, 15 and 7 twips; the last is
    // 7.5 rounded down, so samples drift against the pixel grid.
    const double columnStep = std::floor(static_cast<double>(twips.x) / factor);
    const double rowStep = std::floor(static_cast<double>(twips.y) / factor);
    // A step of 0 twips (a screen above 720 dpi at 高) would sample one position for ever.
    if (!(columnStep >= 1 && rowStep >= 1 && columnStep <= kExactPositions && rowStep <= kExactPositions))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "走査の刻みが範囲を超えます"));
    // The narrowing loses nothing: the check above has limited both steps to whole numbers that
    // single precision holds exactly.
    plan.columnStep = static_cast<float>(columnStep);
    plan.rowStep = static_cast<float>(rowStep);
    plan.columnEnd = static_cast<double>(twips.x) * width;
    plan.rowEnd = static_cast<double>(twips.y) * height;
    plan.barMaximum = static_cast<float>(plan.columnEnd);
    plan.updateEvery = updateInterval(twips.x);
    return plan;
}

std::string progressText(float x, double columnEnd)
{
    return singleText(x) + "/" + numberText(columnEnd);
}

} // namespace perimo
