// The match map: the scan walk with a sink that marks pixels and counts columns and runs.
#include "scan/match_map.h"

#include "scan/scan_walk.h"

#include <algorithm>
#include <limits>

namespace perimo {

namespace {

class MatchMapSink : public ScanSink
{
public:
    explicit MatchMapSink(MatchMap &map)
        : m_map(map)
    { }

    void point(const ScanPoint &p) override
    {
        if (p.column < 0 || p.row < 0 || p.column >= m_map.width || p.row >= m_map.height)
            return;
        std::uint8_t &hit = m_map.hits[static_cast<std::size_t>(p.row) * static_cast<std::size_t>(m_map.width)
            + static_cast<std::size_t>(p.column)];
        if (!hit) {
            hit = 1;
            ++m_map.counts.pixels;
        }
        if (p.x != m_x) {
            // A new column of samples; at 高 several fall on one pixel column and read the same.
            m_x = p.x;
            m_repeat = p.column == m_column;
            if (!m_repeat) {
                m_column = p.column;
                ++m_map.counts.columns;
                m_runs = 1;
            }
        } else if (!m_repeat && p.sample != m_lastSample + 1 && ++m_runs == 2) {
            ++m_map.counts.multiRunColumns;
        }
        m_lastSample = p.sample;
    }

private:
    MatchMap &m_map;
    double m_x = -1; // sample columns start at 0
    int m_column = -1;
    bool m_repeat = false;
    std::int64_t m_lastSample = 0;
    int m_runs = 0;
};

} // namespace

MatchMap buildMatchMap(const ScanPlan &plan, const Picture &picture, const ScanRegion &region)
{
    MatchMap map;
    map.width = picture.width();
    map.height = picture.height();
    map.hits.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height), 0);
    // Samples past the picture's edges set nothing, so the walk stops there even when the plan
    // was made for a larger image.
    ScanPlan inside = plan;
    inside.columnEnd = std::min(plan.columnEnd, static_cast<double>(plan.twips.x) * map.width);
    inside.rowEnd = std::min(plan.rowEnd, static_cast<double>(plan.twips.y) * map.height);
    inside.pointLimit = std::numeric_limits<std::int32_t>::max();
    ScanInput input { inside, { &picture, picture.height() }, region };
    input.countSamples = false;
    MatchMapSink sink(map);
    colourScan(input, sink);
    return map;
}

} // namespace perimo
