/*
 * Folds both ways a stamp can be unreadable, a thrown FormatException and an invalid parsed date,
 * into the same empty result.
 */
#include "utils/instant_order.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"

namespace brelvo {

std::optional<qint64> stampInstantMillis(const QString& stamp, const QTimeZone& zone)
{
    try {
        const QDateTime at = DateTimeTz::parseToLocal(stamp, zone);
        if (at.isValid())
            return at.toMSecsSinceEpoch();
    } catch (const FormatException&) {
    }
    return std::nullopt;
}

}  // namespace brelvo
