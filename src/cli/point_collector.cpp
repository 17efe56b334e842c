// Point collection.
#include "cli/point_collector.h"

#include "scan/point_file_writer.h"

namespace perimo {

void PointCollector::take(const ScanPoint &p)
{
    const bool first = m_points == 0;
    if (m_keepBytes)
        appendPointLine(m_bytes, first, p.x, p.y);
    if (first || p.x != m_lastX) {
        ++m_columns;
        m_columnHasRuns = false;
    } else if (p.sample != m_lastSample + 1 && !m_columnHasRuns) {
        ++m_multiRunColumns;
        m_columnHasRuns = true;
    }
    m_lastX = p.x;
    m_lastSample = p.sample;
    ++m_points;
}

} // namespace perimo
