// The scan's inputs that the user sets in the windows, held as plain values by the main window, so
// that code without windows can give the scan the same inputs.
#pragma once

#include <string>

namespace perimo {

// The settings dialog's スキャン密度: 低, 並, 高, or none of the three set.
enum class ScanDensity { None, Low, Normal, High };

// The density the three option buttons show; the last one set decides, as the scan reads them.
ScanDensity densityOf(bool low, bool normal, bool high);

// The scan's step factor for a density: 0.5, 1 or 2. Error when none is set.
double densityFactor(ScanDensity density);

struct ScanSettings
{
    // 並 whenever the settings dialog is made afresh; set from its options while it exists.
    ScanDensity density = ScanDensity::Normal;
    // The main window's file-name box: a scan needs an image to have been chosen.
    std::string imageName;
    // 表示 → 点の上限なし: the scan goes on past its 50000 points, as perimo-cli's --no-limit does.
    bool noLimit = false;

    bool imageChosen() const { return !imageName.empty(); }
};

} // namespace perimo
