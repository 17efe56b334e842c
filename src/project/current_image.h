// The program's current image, owned by the main window for the whole run: the picture and what is
// drawn over it.
#pragma once

#include "common/regular_file.h"
#include "image/image_info.h"
#include "image/picture.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace perimo {

// A curve added to the trace beside the first (この色！'s): its colour and tolerances, the name the
// user gave it (none: the numbered default) and whether it is shown, tinted and traced.
struct TraceCurve
{
    ScanTargets targets;
    std::string name;
    bool visible = true;
    // Which curve it is, whatever its place in the list: a drawn trace follows its own curve's
    // switch, not that of a curve added later in its place. 0 is none (この色！'s curve).
    std::uint64_t id = 0;
};

// What 設定's 自動 found for この色！'s curve: in which picture, by which rule, and the six texts of
// PM.ini's section RGB it stored (Red, Red_Range, … in pmIni::kTargetKeys' order).
struct FoundToleranceMark
{
    std::string imagePath;
    std::int32_t width = 0;
    std::int32_t height = 0;
    MatchRule rule = MatchRule::Box;
    std::array<std::string, 6> targets;
    double tolerance = 0; // as found, before it was written as text
};

struct CurrentImage
{
    std::string imagePath; // UTF-8 path of the file last handed to openImage
    // The project file last opened or saved, as imagePath names a picture; the exports never replace it.
    std::string projectPath;
    ImageInfo imageInfo;
    std::int32_t picHeightTwips = 0;
    // The picture last loaded into the preview. It stays when the preview window is closed, so
    // the scan always reads the image the user opened; null until a picture first loads.
    std::shared_ptr<const Picture> picture;
    // Set while imageInfo describes a file whose picture did not load (the preview still holds
    // the one before): the scan then has no size and pixels of one file to pair.
    bool pictureStale = false;
    // The picture's file as it was when the picture was read: a project saved later describes the
    // picture from the file only while the file is still that one.
    std::optional<FileStamp> pictureStamp;
    // The scan area and exclusions drawn over this picture; another picture starts without them.
    ScanRegion scanRegion;
    // Curves 2, 3, … of トレースを出力, added with 曲線に追加; they stay from picture to picture.
    std::vector<TraceCurve> curves;
    // The name the user gave この色！'s curve, none for the numbered default.
    std::string firstCurveName;
    // The pixel whose colour この色！ stored, on this picture: the symbol マーカーを出力 looks for.
    std::optional<PixelPoint> colourClick;
    // How この色！'s curve is compared: by the box (the program's own rule) or, chosen in 設定 or by
    // a project, by the distance in L*a*b*.
    MatchRule firstCurveMatch = MatchRule::Box;
    // The last tolerance 自動 found; it stands for "found by itself" only while foundToleranceHolds.
    std::optional<FoundToleranceMark> foundTolerance;
    std::uint64_t nextCurveId = 1; // TraceCurve::id of the next curve added

    // Curve `k` as the windows number them from 0 (この色！'s, always on), then those of 曲線に追加.
    bool curveShown(std::size_t k) const { return k == 0 || curves[k - 1].visible; }
    const std::string &curveName(std::size_t k) const { return k == 0 ? firstCurveName : curves[k - 1].name; }

    // `curve` with an identity of its own.
    TraceCurve identified(TraceCurve curve)
    {
        curve.id = nextCurveId++;
        return curve;
    }
};

// True while PM.ini's section RGB (`stored`, in pmIni::kTargetKeys' order) still holds what 自動 found,
// in the picture open now and by the rule chosen now.
inline bool foundToleranceHolds(const CurrentImage &image, const std::array<std::string, 6> &stored)
{
    const std::optional<FoundToleranceMark> &mark = image.foundTolerance;
    if (!mark || !image.picture || image.pictureStale)
        return false;
    return mark->imagePath == image.imagePath && mark->width == image.picture->width()
        && mark->height == image.picture->height() && mark->rule == image.firstCurveMatch
        && mark->targets == stored;
}

} // namespace perimo
