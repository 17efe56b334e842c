// [AXES] of PM.ini: WIDTH, HEIGHT, X1 ... Y2 as "column,row", X1_VALUE ... Y2_VALUE, X_LOG, Y_LOG.
#include "convert/reference_store.h"

#include "common/number_text.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"

#include <charconv>
#include <iterator>
#include <vector>

namespace perimo {

namespace {

// Blanks around the number are allowed, but the parse must then use up the whole text: "12px" and
// "3.5" stop early and give nothing, as does a number too large for an int. A minus sign is
// accepted, so a caller that needs a positive size checks that itself.
std::optional<int> wholeNumber(std::string_view text)
{
    text = trimBlanks(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<PlacedPoint> placedPoint(std::string_view text)
{
    // The split is at the first comma, so "12,30,4" leaves "30,4" for the row, which wholeNumber
    // refuses.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> column = wholeNumber(text.substr(0, comma));
    const std::optional<int> row = wholeNumber(text.substr(comma + 1));
    if (!column || !row)
        return std::nullopt;
    return PlacedPoint { *column, *row };
}

// Both readers end here. The texts are taken by position, so the caller must pass all twelve in
// the order of kAxesKeys: the size at 0 and 1, four pairs of position and value from 2 to 9, the
// log switches at 10 and 11.
std::optional<StoredCalibration> storedCalibration(const std::vector<std::string> &texts)
{
    StoredCalibration stored;
    const std::optional<int> width = wholeNumber(texts[0]);
    const std::optional<int> height = wholeNumber(texts[1]);
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    stored.width = *width;
    stored.height = *height;
    for (std::size_t i = 0; i < 4; ++i) {
        // For Y1, i is 2: its position is texts[6] and its value texts[7].
        const std::optional<PlacedPoint> point = placedPoint(texts[2 + 2 * i]);
        if (!point)
            return std::nullopt;
        stored.points[i] = *point;
        stored.values[i] = texts[3 + 2 * i];
    }
    // Whatever is not exactly "1" reads as a linear axis, so a bad switch does not refuse the
    // calibration as a bad size or position does.
    stored.xLog = texts[10] == "1";
    stored.yLog = texts[11] == "1";
    return stored;
}

} // namespace

std::optional<StoredCalibration> readStoredCalibration(const std::filesystem::path &folder)
{
    return storedCalibration(
        iniGetAll(folder, pmIni::kAxesSection, { pmIni::kAxesKeys.begin(), pmIni::kAxesKeys.end() }));
}

std::optional<StoredCalibration> readStoredCalibrationFile(const std::filesystem::path &file)
{
    return storedCalibration(
        iniFileGetAll(file, pmIni::kAxesSection, { pmIni::kAxesKeys.begin(), pmIni::kAxesKeys.end() }));
}

void storeCalibration(const std::filesystem::path &folder, const StoredCalibration &calibration)
{
    // The texts are built in the order storedCalibration indexes them; a field added or moved here
    // must move there and in kAxesKeys too, since the loop below pairs text and key by index
    // alone.
    std::vector<std::string> texts { std::to_string(calibration.width), std::to_string(calibration.height) };
    for (std::size_t i = 0; i < 4; ++i) {
        const PlacedPoint &p = calibration.points[i];
        texts.push_back(std::to_string(p.column) + "," + std::to_string(p.row));
        texts.push_back(calibration.values[i]);
    }
    texts.emplace_back(calibration.xLog ? "1" : "0");
    texts.emplace_back(calibration.yLog ? "1" : "0");
    ProfileEntries entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.emplace_back(pmIni::kAxesKeys[i], texts[i]);
    iniPutAll(folder, pmIni::kAxesSection, entries);
}

ReferencePoints referencePoints(const StoredCalibration &calibration)
{
    const auto at = [&](std::size_t i) {
        return PixelPoint { static_cast<double>(calibration.points[i].column),
            static_cast<double>(calibration.points[i].row) };
    };
    ReferencePoints r;
    r.x1 = at(0);
    r.x2 = at(1);
    r.y1 = at(2);
    r.y2 = at(3);
    // A value goes on as the number typed, on a log axis too: no logarithm is taken here, the
    // scale is just recorded beside it.
    r.x1Value = parseNumber(calibration.values[0]);
    r.x2Value = parseNumber(calibration.values[1]);
    r.y1Value = parseNumber(calibration.values[2]);
    r.y2Value = parseNumber(calibration.values[3]);
    r.xScale = calibration.xLog ? AxisScale::Log10 : AxisScale::Linear;
    r.yScale = calibration.yLog ? AxisScale::Log10 : AxisScale::Linear;
    return r;
}

} // namespace perimo
