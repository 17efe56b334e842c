// keisan3.
#include "convert/axis_conversion.h"

#include "common/errors.h"
#include "common/number_text.h"

#include <cmath>
#include <limits>

namespace perimo {

namespace {

// A double narrowed to single precision, refusing what single precision cannot hold.
float single(double value)
{
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "単精度に収まらない数です"));
    return static_cast<float>(value);
}

// The difference of two single values, rounded once to single precision.
float singleDifference(float a, float b)
{
    return single(static_cast<double>(a) - static_cast<double>(b));
}

double mapped(double value, float low, float span, float range, float min)
{
    if (span == 0.0f)
        throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "曲線に広がりがないので写せません"));
    const double result = ((value - low) / span) * range + min;
    if (!std::isfinite(result))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "変換した値が倍精度の範囲を超えます"));
    return result;
}

} // namespace

void keisan3(Kekka &mydata, const AxisTexts &boxes)
{
    if (mydata.empty())
        throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "変換する行がありません"));
    const float firstX = single(mydata.front().x);
    const float lastX = single(mydata.back().x);
    float yLow = single(mydata.front().y);
    float yHigh = yLow;

    const float xMin = single(parseNumber(boxes.xMin));
    const float xMax = single(parseNumber(boxes.xMax));
    const float yMin = single(parseNumber(boxes.yMin));
    const float yMax = single(parseNumber(boxes.yMax));

    // The bounds are compared widened with each row's double mean and taken back to single.
    for (const KekkaRow &row : mydata) {
        if (yLow > row.y)
            yLow = single(row.y);
        if (yHigh < row.y)
            yHigh = single(row.y);
    }

    const float dX = singleDifference(lastX, firstX);
    const float wX = singleDifference(xMax, xMin);
    for (KekkaRow &row : mydata)
        row.x = mapped(row.x, firstX, dX, wX, xMin);

    const float dY = singleDifference(yHigh, yLow);
    const float wY = singleDifference(yMax, yMin);
    for (KekkaRow &row : mydata)
        row.y = mapped(row.y, yLow, dY, wY, yMin);
}

} // namespace perimo
