// The points of one scan kept in memory as the point file's bytes, with the counts a script is told.
#pragma once

#include "scan/scan_walk.h"

#include <cstdint>
#include <string>

namespace perimo {

class PointCollector : public ScanSink
{
public:
    // Without `keepBytes` only the counts are kept: the text is made only for a file that holds it.
    explicit PointCollector(bool keepBytes = true)
        : m_keepBytes(keepBytes)
    { }

    void point(const ScanPoint &p) override { take(p); }
    void points(const ScanPoint *points, std::size_t count) override;

    // The lines exactly as the scan writes them to temp.te_ (empty without keepBytes).
    const std::string &bytes() const { return m_bytes; }
    std::int64_t points() const { return m_points; }
    // Scanned columns with at least one point.
    std::int64_t columns() const { return m_columns; }
    // Columns whose points are not one unbroken run of neighbouring samples: the average of such a
    // column mixes separate marks (a second curve, a label, a grid line).
    std::int64_t multiRunColumns() const { return m_multiRunColumns; }

private:
    void take(const ScanPoint &p);

    bool m_keepBytes;
    std::string m_bytes;
    std::int64_t m_points = 0;
    std::int64_t m_columns = 0;
    std::int64_t m_multiRunColumns = 0;
    double m_lastX = 0;
    std::int64_t m_lastSample = 0;
    bool m_columnHasRuns = false;
};

} // namespace perimo
