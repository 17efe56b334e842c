// The density values, on top of the scan's own rule for its factor.
#include "scan/scan_settings.h"

#include "scan/colour_scan.h"

namespace perimo {

ScanDensity densityOf(bool low, bool normal, bool high)
{
    if (high)
        return ScanDensity::High;
    if (normal)
        return ScanDensity::Normal;
    if (low)
        return ScanDensity::Low;
    return ScanDensity::None;
}

double densityFactor(ScanDensity density)
{
    return densityFactor(
        density == ScanDensity::Low, density == ScanDensity::Normal, density == ScanDensity::High);
}

} // namespace perimo
