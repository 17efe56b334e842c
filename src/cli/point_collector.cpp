// Point collection.
#include "cli/point_collector.h"

#include "scan/point_file_writer.h"

namespace perimo {

// Each point is compared with the one before it, so a column's points must arrive together and in
// sample order.
void PointCollector::take(const ScanPoint &p)
{
    const bool first = m_points == 0;
    if (m_keepBytes)
        appendPointLine(m_bytes, first, p.x, p.y);
    if (first || p.x != m_lastX) {
        ++m_columns;
        m_columnHasRuns = false;
    } else if (p.sample != m_lastSample + 1 && !m_columnHasRuns) {
        // Counted at the first gap: samples 4, 5, 9, 12 of one column add one, not two.
        ++m_multiRunColumns;
        m_columnHasRuns = true;
    }
    m_lastX = p.x;
    m_lastSample = p.sample;
    ++m_points;
}

void PointCollector::points(const ScanPoint *points, std::size_t count)
{
    if (m_keepBytes || count == 0) {
        for (std::size_t i = 0; i < count; ++i)
            take(points[i]);
        return;
    }
    // Only the counts: kept aside while the run is counted.
    std::int64_t columns = m_columns;
    std::int64_t multiRunColumns = m_multiRunColumns;
    double lastX = m_lastX;
    std::int64_t lastSample = m_lastSample;
    bool columnHasRuns = m_columnHasRuns;
    std::size_t i = 0;
    // The scan's first point has no predecessor; it opens the first column here, which spares the
    // loop that test.
    if (m_points == 0) {
        ++columns;
        columnHasRuns = false;
        lastX = points[0].x;
        lastSample = points[0].sample;
        i = 1;
    }
    // The same rules as in take; the two must change together.
    for (; i < count; ++i) {
        const ScanPoint &p = points[i];
        if (p.x != lastX) {
            ++columns;
            columnHasRuns = false;
        } else if (p.sample != lastSample + 1 && !columnHasRuns) {
            ++multiRunColumns;
            columnHasRuns = true;
        }
        lastX = p.x;
        lastSample = p.sample;
    }
    // Written back so that a column split between two calls is still counted once.
    m_points += static_cast<std::int64_t>(count);
    m_columns = columns;
    m_multiRunColumns = multiRunColumns;
    m_lastX = lastX;
    m_lastSample = lastSample;
    m_columnHasRuns = columnHasRuns;
}

} // namespace perimo
