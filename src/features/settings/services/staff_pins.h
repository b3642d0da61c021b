#pragma once

// New staff PINs: four digits from a secure source, clashing with no member's stored PIN and
// with none offered already.

#include "base/di/provider.h"
#include "base/random_source.h"
#include "exceptions/app_exception.h"
#include "features/settings/model/staff.h"

#include <QStringList>

namespace brelvo {

// The source new PINs are drawn from; the system's secure one unless a test gives another.
inline const Provider<RandomSource> staffPinRandomProvider{
    [](Ref&) { return std::shared_ptr<RandomSource>(&RandomSource::secure(), [](RandomSource*) {}); }};

inline constexpr int kOfferedPins = 11;

class PinGenerationException : public AppException {
public:
    PinGenerationException() : AppException(QStringLiteral("Unable to generate unique PIN")) {}
};

// Appends one PIN (1000 to 9999) that matches no member's hash and is not offered yet, and
// returns it; throws PinGenerationException after 10000 refused draws.
QString generateAndAddUniquePin(QStringList& offered, const QList<Staff>& staff, RandomSource& random);

}  // namespace brelvo
