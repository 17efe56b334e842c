// The reference-point calibration as PM.ini keeps it, in a section of its own ([AXES]).
#pragma once

#include "convert/reference_calibration.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace perimo {

// A placed reference point: a picture pixel counted from the top-left.
struct PlacedPoint
{
    int column = 0;
    int row = 0;

    bool operator==(const PlacedPoint &) const = default;
};

// What the calibration dialog stores on its confirm buttons: the size of the picture the points
// were placed on (they fit no other), X1, X2, Y1, Y2 in that order, their values as typed and the
// two scale choices.
struct StoredCalibration
{
    int width = 0;
    int height = 0;
    std::array<PlacedPoint, 4> points;
    std::array<std::string, 4> values;
    bool xLog = false;
    bool yLog = false;

    bool operator==(const StoredCalibration &) const = default;
};

// The stored calibration, or nothing when a key is missing or a size or position is not a whole
// number (a first run, or a hand edit). Values are returned as stored, unchecked.
std::optional<StoredCalibration> readStoredCalibration(const std::filesystem::path &folder);

// readStoredCalibration on a settings file given by its path, read the same way.
std::optional<StoredCalibration> readStoredCalibrationFile(const std::filesystem::path &file);

// Writes every key of [AXES] in one write, all or none; other sections stay as they are. IoError when
// PM.ini cannot be written.
void storeCalibration(const std::filesystem::path &folder, const StoredCalibration &calibration);

// The reference points of a stored calibration, its values parsed as numbers (ConversionError or
// OverflowError for one that is not a number). The map itself is AxisCalibration's.
ReferencePoints referencePoints(const StoredCalibration &calibration);

} // namespace perimo
