// One road from a picture and its settings to the point table, the averaged table and the converted
// table, taken by every front door: the windows' scan and exports and perimo-cli.
#pragma once

#include "common/twips.h"
#include "convert/axis_conversion.h"
#include "convert/reference_calibration.h"
#include "image/picture.h"
#include "points/averaging.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"
#include "scan/scan_walk.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace perimo {

// What one curve's scan looks for and how finely, over which part of the picture.
struct CurveScan
{
    ScanTargets targets;
    double densityFactor = 1; // densityFactor(): 0.5 for 低, 1 for 並, 2 for 高
    ScanRegion region;
    std::optional<std::int32_t> pointLimit; // the scan's own limit (kPointLimit) unless set
};

// The scan of one curve over a picture of a given size: the plan fixed at its start, then the walk.
class CurveDigitisation
{
public:
    // Throws as makePlan does (a density or a screen whose steps are out of range).
    CurveDigitisation(
        const CurveScan &curve, const TwipsPerPixel &twips, std::int32_t width, std::int32_t height);

    const ScanPlan &plan() const { return m_plan; }

    // Walks `surface`, handing every matching sample to `sink`; `update` is the progress update with
    // its stop flag, as the walk's.
    ScanResult scan(
        ScanSurface surface, const bool *stopFlag, ScanSink &sink, const ScanUpdate &update = {}) const;

private:
    ScanPlan m_plan;
    ScanRegion m_region;
};

// Hands each sample on to several sinks in turn (the points and the averaged table of one scan).
class SinkFan : public ScanSink
{
public:
    SinkFan(std::initializer_list<ScanSink *> sinks)
        : m_sinks(sinks)
    { }
    void point(const ScanPoint &p) override;
    // The run to each sink in turn, as one run.
    void points(const ScanPoint *points, std::size_t count) override;
    void beforeUpdate() override;

private:
    std::vector<ScanSink *> m_sinks;
};

// The averaged table made from the samples as the scan hands them over, in numbers: the very rows
// avgPoints gives from the point file the same scan writes, without writing or reading its text.
class ColumnAverager : public ScanSink
{
public:
    void point(const ScanPoint &p) override;
    void points(const ScanPoint *points, std::size_t count) override;
    // The table; OverflowError as avgPoints (an x outside 32 bits, a sum of heights outside double range).
    Kekka table() const;

private:
    struct Column
    {
        double x = 0;
        double sum = 0;
        std::size_t count = 0;
    };
    std::vector<Column> m_columns;
};

// The calibration a converted table is mapped through: the extent range of 座標変換, as typed.
struct ExtentCalibration
{
    std::array<std::string, 4> range; // x_min, x_max, y_min, y_max
};

// Or the reference points of 基準点で変換, on a picture of the height given in pixels.
struct ReferenceCalibration
{
    ReferencePoints points;
    std::int32_t pictureHeight = 0;
};

using Calibration = std::variant<ExtentCalibration, ReferenceCalibration>;

// The rows mapped onto the axes (keisan3 or mapToAxes), throwing as they do.
void convertTable(Kekka &rows, const Calibration &calibration, const TwipsPerPixel &twips);

// The colour a click on the preview picks at a twips position, as the picker reads it: the
// colour value of the pixel the position falls in; nothing outside the picture.
std::optional<std::int32_t> pickColour(const Picture &picture, float x, float y, const TwipsPerPixel &twips);

// The pick of a picture pixel counted from the top-left: a click at its top-left corner in twips.
std::optional<std::int32_t> pickPixel(
    const Picture &picture, int column, int row, const TwipsPerPixel &twips);

} // namespace perimo
