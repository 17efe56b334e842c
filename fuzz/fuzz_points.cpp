// Point-file bytes through loading and averaging: a table and its averages, or one of their errors.
#include "common/errors.h"
#include "points/averaging.h"
#include "points/point_table.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    perimo::PointTable table;
    try {
        table = perimo::parsePoints(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const perimo::Error &) {
        return 0;
    }
    if (table.n() == 0)
        std::abort();
    for (std::size_t r = 1; r <= table.n(); ++r)
        for (std::size_t c = 1; c <= table.fields(); ++c)
            (void)table.cell(r, c);
    try {
        const perimo::Kekka kekka = perimo::avgPoints(table);
        if (kekka.empty() || kekka.size() > table.n())
            std::abort();
        for (const perimo::KekkaRow &row : kekka)
            if (!std::isfinite(row.x) || std::isnan(row.y))
                std::abort();
    } catch (const perimo::Error &) { }
    return 0;
}
