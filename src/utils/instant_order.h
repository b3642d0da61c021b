#pragma once

// Ordering stored time stamps by the instant they name, never by their text: a stamp carries the
// offset in force where and when it was written, so texts from either side of a change of
// daylight time, or from tills with other offsets, do not sort as time does.

#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace brelvo {

// The instant of an ISO-8601 stamp in milliseconds since the epoch, read with `DateTimeTz`
// (a stamp without offset is a local time of `zone`); none when the text is no date.
std::optional<qint64> stampInstantMillis(const QString& stamp, const QTimeZone& zone);

// Sorts stably by `instantOf(item)` (milliseconds; none counts as the earliest).
template <typename List, typename InstantOf>
void sortByInstant(List& items, InstantOf instantOf, Qt::SortOrder order)
{
    using Item = typename List::value_type;
    std::vector<std::pair<qint64, Item>> keyed;
    keyed.reserve(static_cast<std::size_t>(items.size()));
    for (auto& item : items) {
        const qint64 at = instantOf(std::as_const(item)).value_or(std::numeric_limits<qint64>::min());
        keyed.emplace_back(at, std::move(item));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [order](const auto& a, const auto& b) {
        return order == Qt::AscendingOrder ? a.first < b.first : a.first > b.first;
    });
    qsizetype i = 0;
    for (auto& entry : keyed)
        items[i++] = std::move(entry.second);
}

}  // namespace brelvo
