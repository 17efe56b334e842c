// Column averaging.
#include "points/averaging.h"

#include "common/errors.h"
#include "common/number_text.h"

#include <cmath>

namespace perimo {

namespace {

// The value of a cell. The scan writes whole numbers; a blank, an optional minus sign, at most 15
// digits and a blank are read at once, as exactly as parseNumber reads them; anything else goes to it.
double cellNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    const std::size_t first = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 15)
        value = value * 10 + (text[i++] - '0');
    const std::size_t digits = i - first;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (digits == 0 || i != text.size())
        return parseNumber(text);
    const auto magnitude = static_cast<double>(value);
    return negative ? -magnitude : magnitude;
}

} // namespace

Kekka avgPoints(const PointTable &table)
{
    Kekka kekka;
    const std::size_t n = table.n();
    std::size_t r = 1;
    while (r <= n) {
        // The sum stays in double precision and the count in a size_t, so that 22.5 and 22.5
        // average to 22.5 and a column of any height averages.
        double sum = cellNumber(table.cell(r, 2));
        const std::string_view x = table.cell(r, 1);
        const double groupX = toInt32(cellNumber(x));
        std::size_t count = 1;
        while (r < n && table.cell(r + 1, 1) == x) {
            ++r;
            sum += cellNumber(table.cell(r, 2));
            ++count;
        }
        if (!std::isfinite(sum))
            throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "列の高さの合計が大きすぎます"));
        kekka.push_back({ groupX, sum / static_cast<double>(count) });
        ++r;
    }
    return kekka;
}

} // namespace perimo
