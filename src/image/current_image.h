// The program's current image, owned by the main window for the whole run.
#pragma once

#include "common/colour.h"
#include "image/image_info.h"
#include "image/picture.h"
#include "scan/scan_region.h"

#include <cstdint>
#include <memory>
#include <string>

namespace perimo {

// The preview surface before any picture has loaded: Picture1's design size in light grey.
constexpr int kSurfaceWidthTwips = 4695;
constexpr int kSurfaceHeightTwips = 3135;
constexpr std::int32_t kEmptySurfaceColour = colourValue(240, 240, 240);

inline Picture emptySurface(const TwipsPerPixel &twips)
{
    return Picture::filled(
        twips.pixelsX(kSurfaceWidthTwips), twips.pixelsY(kSurfaceHeightTwips), kEmptySurfaceColour);
}

struct CurrentImage
{
    std::string imagePath; // UTF-8 path of the file last handed to openImage
    ImageInfo imageInfo;
    std::int32_t picHeightTwips = 0;
    // The picture last loaded into the preview. It stays when the preview window is closed, so
    // the scan always reads the image the user opened; null until a picture first loads.
    std::shared_ptr<const Picture> picture;
    // Set while imageInfo describes a file whose picture did not load (the preview still holds
    // the one before): the scan then has no size and pixels of one file to pair.
    bool pictureStale = false;
    // The scan area and exclusions drawn over this picture; another picture starts without them.
    ScanRegion scanRegion;
};

} // namespace perimo
