// The colour scan's rules: the grid of twip positions and the tolerance bands (the walk is in scan_walk.h).
#pragma once

#include "common/colour.h"
#include "common/colour_lab.h"
#include "common/twips.h"
#include "image/picture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace perimo {

// More points than this end the scan, so the point file holds at most one more line.
constexpr std::int32_t kPointLimit = 50000;

// Positions up to here are whole numbers in single precision, so the running sum of a whole step
// equals step x index and a sample's row can be worked out once for all columns.
constexpr double kExactPositions = 16777216.0;

// The first value the 16-bit sample counter cannot hold.
constexpr int kSampleCounterOverflow = 32768;

// How a colour is told to be the target's: each component inside its band (the program's own test), or
// within a distance in L*a*b*, as the eye sees colours.
enum class MatchRule { Box, Lab };

// The target colour and its tolerances as read from PM.ini, each rounded down to a whole number.
struct ScanTargets
{
    double red = 0;
    double redRange = 0;
    double green = 0;
    double greenRange = 0;
    double blue = 0;
    double blueRange = 0;
    MatchRule rule = MatchRule::Box;
    double labTolerance = 0; // with MatchRule::Lab: the largest ΔE 1976 (strictly less matches)
};

// The targets from the texts `text` gives for each key of pmIni::kTargetKeys, asked in that order.
// ConversionError or OverflowError, naming the key, when a text is empty or not a number.
ScanTargets parseTargets(const std::function<std::string(std::string_view key)> &text);

// parseTargets on section RGB of PM.ini in the folder. With the L*a*b* rule the ranges hold its one
// tolerance, ΔE: Red_Range's, fractions kept.
ScanTargets readTargets(const std::filesystem::path &folder, MatchRule rule = MatchRule::Box);

// The components a band lets through: value - low, taken unsigned, is at most span.
struct ComponentBand
{
    std::int32_t low = 256; // the default lets nothing through
    std::uint32_t span = 0;
};

// Colours nearer a target in L*a*b* than the tolerance.
class LabBall
{
public:
    LabBall(const Lab &centre, double tolerance)
        : m_centre(centre)
        , m_tolerance2(tolerance * tolerance)
    { }

    bool containsWord(std::uint32_t word) const
    {
        const Lab p = labOf(static_cast<int>((word >> 16) & 0xFFu), static_cast<int>((word >> 8) & 0xFFu),
            static_cast<int>(word & 0xFFu));
        const double dl = p.l - m_centre.l, da = p.a - m_centre.a, db = p.b - m_centre.b;
        return dl * dl + da * da + db * db < m_tolerance2;
    }

private:
    Lab m_centre;
    double m_tolerance2;
};

// The three strict bands target - range < component < target + range. With the L*a*b* rule the bands
// hold the ball's colours with room to spare, so the fast band test passes over the paper and only
// what it lets through is measured in L*a*b*.
struct ColourBands
{
    ComponentBand red, green, blue;
    bool possible = false; // false when some band is empty: no colour matches
    std::shared_ptr<const LabBall> lab; // set by the L*a*b* rule

    static ColourBands from(const ScanTargets &targets);

    // The pixel test on a pixel word. Branch-free, so a pass over a row of words vectorises.
    bool matchesWord(std::uint32_t word) const
    {
        const auto inside = [](std::uint32_t component, const ComponentBand &band) {
            return static_cast<unsigned>(component - static_cast<std::uint32_t>(band.low) <= band.span);
        };
        return (inside((word >> 16) & 0xFFu, red) & inside((word >> 8) & 0xFFu, green)
                   & inside(word & 0xFFu, blue))
            != 0;
    }

    // matchesWord for `count` words at once, as bits: bit k % 64 of bits[k / 64] is set when words[k]
    // passes the bands. Every bit of the (count + 63) / 64 entries past `count` is cleared.
    void matchBits(const std::uint32_t *words, int count, std::uint64_t *bits) const;

    // The whole test: the bands, and the L*a*b* distance where the rule asks for it.
    bool matchesExactly(std::uint32_t word) const
    {
        return matchesWord(word) && (!lab || lab->containsWord(word));
    }

    bool matches(std::int32_t colour) const { return matchesExactly(pixelWord(colour)); }
};

// 0.5 for 低, 1 for 並, 2 for 高; the last option set decides. Error when none is set.
double densityFactor(bool option1, bool option2, bool option3);

// Everything the scan fixes when it starts.
struct ScanPlan
{
    ColourBands bands;
    TwipsPerPixel twips;
    float columnStep = 0; // whole twips
    float rowStep = 0;
    double columnEnd = 0; // inclusive
    double rowEnd = 0;
    float barMaximum = 0; // the progress bar's maximum: the column end in single precision
    int updateEvery = 0; // samples per progress update; above 32767 the sample counter overflows
    std::int32_t pointLimit = kPointLimit; // more points than this end the scan
};

// The steps are twips per pixel divided by the factor and rounded down; the ends are twips per
// pixel times the image size. Error when a step is below one twip, which would never advance.
ScanPlan makePlan(const ScanTargets &targets, double factor, const TwipsPerPixel &twips, std::int32_t width,
    std::int32_t height);

// The number of samples from one progress update to the next: the first count above
// twips per pixel x 100 in single precision (1501 at 15 twips per pixel).
int updateInterval(float twipsX);

// The progress window's position text: the column position, "/", and the column end (1500/4500).
std::string progressText(float x, double columnEnd);

} // namespace perimo
