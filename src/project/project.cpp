// The project's model.
#include "project/project.h"

#include "common/number_text.h"

namespace perimo {

std::string numberedName(std::size_t number)
{
    return std::to_string(number);
}

// Compares text only: the name "2" on curve 2 counts as not given and comes back empty, while "2"
// on curve 3 is kept.
std::string givenName(const ProjectCurve &curve, std::size_t number)
{
    return curve.name == numberedName(number) ? std::string() : curve.name;
}

ReferencePoints referencePoints(const ProjectReference &reference)
{
    ReferencePoints r;
    // Points and values share one order, X1, X2, Y1, Y2, so index 2 is Y1 in both arrays.
    r.x1 = reference.points[0];
    r.x2 = reference.points[1];
    r.y1 = reference.points[2];
    r.y2 = reference.points[3];
    r.x1Value = parseNumber(reference.values[0]);
    r.x2Value = parseNumber(reference.values[1]);
    r.y1Value = parseNumber(reference.values[2]);
    r.y2Value = parseNumber(reference.values[3]);
    r.xScale = reference.xLog ? AxisScale::Log10 : AxisScale::Linear;
    r.yScale = reference.yLog ? AxisScale::Log10 : AxisScale::Linear;
    return r;
}

} // namespace perimo
