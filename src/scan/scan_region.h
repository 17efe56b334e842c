// Where the scan looks: an optional scan area and any number of exclusions, in picture pixels.
#pragma once

#include <optional>
#include <vector>

namespace perimo {

// A rectangle of picture pixels counted from the top-left as the preview shows them; both corners
// inclusive, so a sample whose pixel lies on the edge is inside the rectangle.
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool contains(int column, int row) const
    {
        return column >= left && column <= right && row >= top && row <= bottom;
    }
    bool operator==(const PixelRect &) const = default;
};

// Where the scan looks: inside `area` (the whole picture when absent) and outside every exclusion.
// A sample the region does not allow counts as a colour that does not match.
struct ScanRegion
{
    std::optional<PixelRect> area;
    std::vector<PixelRect> exclusions;

    bool operator==(const ScanRegion &) const = default;

    // True when the region allows every pixel, as a scan without rectangles does.
    bool empty() const { return !area && exclusions.empty(); }

    bool allows(int column, int row) const
    {
        if (area && !area->contains(column, row))
            return false;
        for (const PixelRect &exclusion : exclusions)
            if (exclusion.contains(column, row))
                return false;
        return true;
    }
};

} // namespace perimo
