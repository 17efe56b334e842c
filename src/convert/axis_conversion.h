// keisan3: the averaged curve mapped linearly onto the axis range typed in the calibration dialog.
#pragma once

#include "points/averaging.h"

#include <string_view>

namespace perimo {

// The four box texts of the calibration dialog as typed.
struct AxisTexts
{
    std::string_view xMin;
    std::string_view xMax;
    std::string_view yMin;
    std::string_view yMax;
};

// Converts mydata in place: the first row's x goes to x_min and the last row's to x_max, the lowest
// mean y to y_min and the highest to y_max. The ends, the extremes and the four range values are
// held in single precision, as are the spans, and each value is mapped as
// ((v - low) / span) * range + min in double precision; that rounding is part of the output.
// Throws ConversionError for a box that is not a number, OverflowError for a value outside single
// range or a result outside double range, RangeError for equal first and last x (one column), equal
// lowest and highest y (a level line) or an empty table.
void keisan3(Kekka &mydata, const AxisTexts &boxes);

} // namespace perimo
