#pragma once

#include "base/di/provider.h"
#include "base/random_source.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// Hands out free in-store EAN-13 codes from the restricted range beginning with 20.
class BarcodeMaker {
public:
    static constexpr int attempts = 20;
    using InUse = std::function<QCoro::Task<bool>(QString code)>;

    BarcodeMaker(InUse inUse, RandomSource& random);

    // A code not in `taken` and not in use; callers filling several rows add each result to
    // `taken` before asking again. Fails with "Could not find a free barcode" after 20 draws.
    QCoro::Task<QString> make(QSet<QString> taken);

private:
    InUse m_inUse;
    RandomSource& m_random;
};

// In use: the catalogue sells it ("bc:" lookup), or a stock item or one of its packs carries it.
BarcodeMaker::InUse barcodeInUse(ProviderContainer& container);
std::unique_ptr<BarcodeMaker> makeBarcodeMaker(Ref& ref);
inline const Provider<BarcodeMaker> barcodeMakerProvider{&makeBarcodeMaker};

}  // namespace brelvo
