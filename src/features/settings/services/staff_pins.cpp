#include "features/settings/services/staff_pins.h"

#include <algorithm>

namespace brelvo {

QString generateAndAddUniquePin(QStringList& offered, const QList<Staff>& staff, RandomSource& random)
{
    for (int tries = 0; tries < 10000; ++tries) {
        const QString candidate = QString::number(1000 + random.nextInt(9000));
        if (offered.contains(candidate))
            continue;
        // Only hashes are kept, so a clash is found by trying the candidate on each member.
        if (std::any_of(staff.begin(), staff.end(), [&](const Staff& member) { return member.pinMatches(candidate); }))
            continue;
        offered.append(candidate);
        return candidate;
    }
    throw PinGenerationException();
}

}  // namespace brelvo
