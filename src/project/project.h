// A digitisation as a project file keeps it: the picture, the curves and their settings, the scan
// area, the calibration and the screen, so that it can be saved, reopened and handed to a script.
#pragma once

#include "common/twips.h"
#include "convert/reference_calibration.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace perimo {

// The version of the project file this program writes; it reads this one and every one before.
// A file is written in the lowest version that holds what its curves use: 1 for what every version
// reads, 2 for a curve's colour rule or found tolerance, 3 for a curve switched off. An older program
// so refuses what it could not follow rather than scan or trace otherwise.
inline constexpr int kProjectVersion = 3;

// The picture a project was made on, so that reopening it can tell a moved or changed file.
struct ProjectPicture
{
    std::string file; // UTF-8, relative to the project file's folder where it lies beneath it
    std::int32_t width = 0; // as the header probe reads it
    std::int32_t height = 0;
    std::string sha256; // of the file's bytes, in lower-case hexadecimal

    bool operator==(const ProjectPicture &) const = default;
};

// One curve: its name and its own extraction settings.
struct ProjectCurve
{
    // The name the user gave it, or its number from 1 as text (numberedName) when none was given.
    std::string name;
    // Red, Red_Range, Green, Green_Range, Blue, Blue_Range (pmIni::kTargetKeys' order), as PM.ini
    // holds them: the scan reads them as it reads PM.ini.
    std::array<std::string, 6> targets;
    double densityFactor = 1; // 0.5 for 低, 1 for 並, 2 for 高
    std::optional<std::int32_t> pointLimit; // the scan's own limit unless set
    // How a pixel's colour is compared with the target: the per-channel box (the targets' ranges) or
    // the distance in L*a*b* (the ranges then hold that one tolerance, ΔE).
    MatchRule match = MatchRule::Box;
    // The tolerance is found in each picture from its colours (the ranges stand for it meanwhile).
    bool autoTolerance = false;
    // Switched off, the curve is kept with its number but neither tinted nor traced.
    bool shown = true;

    bool operator==(const ProjectCurve &) const = default;
};

// The reference points of 基準点で変換: picture pixels from the top-left, each value as typed, the
// two log choices, and the size of the picture they were placed on (they fit no other).
struct ProjectReference
{
    std::array<PixelPoint, 4> points; // X1, X2, Y1, Y2
    std::array<std::string, 4> values;
    bool xLog = false;
    bool yLog = false;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const ProjectReference &) const = default;
};

struct Project
{
    std::optional<ProjectPicture> picture;
    std::vector<ProjectCurve> curves; // numbered from 1 in this order
    ScanRegion region;
    // The calibration: the extent range of 座標変換 as typed (x_min, x_max, y_min, y_max), the
    // reference points of 基準点で変換, or both, as PM.ini may hold both; the points go first.
    std::optional<std::array<std::string, 4>> extent;
    std::optional<ProjectReference> reference;
    TwipsPerPixel twips;

    bool operator==(const Project &) const = default;
};

// The name of curve `number` (from 1) when the user gave it none: the number as text.
std::string numberedName(std::size_t number);

// The name the user gave curve `number`, empty when it holds only its number.
std::string givenName(const ProjectCurve &curve, std::size_t number);

// The reference points as the calibration reads them; ConversionError or OverflowError for a value
// that is not a number.
ReferencePoints referencePoints(const ProjectReference &reference);

} // namespace perimo
