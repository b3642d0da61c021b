#pragma once

// Freight over windows of received deliveries: the shop's rate, each supplier's, month on month,
// and the 90-day rate the margins lay over costs.

#include "base/clock.h"
#include "base/di/provider.h"
#include "features/inventory/model/freight_rate.h"
#include "features/inventory/model/purchase.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace brelvo {

class FreightRateService {
public:
    // The window of the per-supplier rates and the landed-cost overlay.
    static constexpr int windowDays = 90;

    explicit FreightRateService(const Clock& clock) : m_clock(clock) {}

    // The received deliveries with from <= received < to (UTC); with a supplier key only that
    // supplier's (the empty key: those without a supplier). `defaultRate` takes tax off freight
    // entered with tax.
    static FreightRate rate(const QList<Purchase>& purchases, const QDateTime& from, const QDateTime& to,
                            double defaultRate, const std::optional<QString>& supplierKey = std::nullopt);
    // Each supplier's rate over the last 90 days with the name of its latest delivery; the
    // highest percent first, suppliers without goods last.
    QList<QPair<FreightRate, QString>> bySupplier(const QList<Purchase>& purchases, double defaultRate) const;
    // The 30 days before the last 30, and the last 30.
    QPair<FreightRate, FreightRate> trend(const QList<Purchase>& purchases, double defaultRate) const;
    // The last 90 days.
    FreightRate overlay(const QList<Purchase>& purchases, double defaultRate) const;

private:
    QDateTime nowUtc() const { return m_clock.now().toUTC(); }

    const Clock& m_clock;
};

std::unique_ptr<FreightRateService> makeFreightRateService(Ref& ref);
inline const Provider<FreightRateService> freightRateServiceProvider{&makeFreightRateService};

// The 90-day rate over the freight window's deliveries (none while they load) at the shop's
// default rate.
FreightRate freightOverlayRate(Ref& ref);
inline const Provider<FreightRate> freightOverlayRateProvider{&freightOverlayRate};

}  // namespace brelvo
