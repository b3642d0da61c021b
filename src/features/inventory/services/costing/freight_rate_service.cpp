/*
 * Totals freight and goods over the received deliveries in a time window. The supplier, trend and
 * overlay methods each read the clock once, turn it into windows and hand them to rate(), the one
 * place where deliveries are counted and tax is taken off freight. The service keeps no purchases
 * between calls, so the caller passes the list each time. freightOverlayRate() joins the service
 * to the loaded purchases and the shop's tax rates.
 */
#include "features/inventory/services/costing/freight_rate_service.h"

#include "base/clock_provider.h"
#include "core/tax_providers.h"
#include "features/inventory/services/receiving/purchase_providers.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kFreightTrendDays = 30;

// When a received delivery was received, in UTC; none when it is not received or unreadable.
std::optional<QDateTime> receivedTime(const Purchase& purchase)
{
    if (!purchase.isReceived() || !purchase.receivedAt)
        return std::nullopt;
    // Text without an offset is parsed as local time; toUTC() below then shifts it.
    const QDateTime time = QDateTime::fromString(*purchase.receivedAt, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

}  // namespace

FreightRate FreightRateService::rate(const QList<Purchase>& purchases, const QDateTime& from, const QDateTime& to,
                                     double defaultRate, const std::optional<QString>& supplierKey)
{
    FreightRate rate;
    for (const Purchase& purchase : purchases) {
        const std::optional<QDateTime> received = receivedTime(purchase);
        // A delivery exactly at `from` counts and one exactly at `to` does not, so the two windows
        // of trend(), which share a boundary, never count one twice.
        if (!received || *received < from || *received >= to)
            continue;
        if (supplierKey && purchase.supplierKey().value_or(QString()) != *supplierKey)
            continue;
        // Counted before the freight check, while goods are added only where freight is known, so
        // both sums cover the same deliveries. Goods of 100 with freight 10 and goods of 50
        // without freight give 2 deliveries, 1 with freight, freight 10 and goods 100.
        ++rate.deliveries;
        if (!purchase.freight)
            continue;
        // At a default rate of 10, freight of 11 entered with tax adds 11 / 1.1 = 10.
        rate.freight += purchase.taxInclusive ? *purchase.freight / (1 + defaultRate / 100) : *purchase.freight;
        rate.goods += purchase.total();
        ++rate.withFreight;
    }
    return rate;
}

QList<QPair<FreightRate, QString>> FreightRateService::bySupplier(const QList<Purchase>& purchases,
                                                                   double defaultRate) const
{
    const QDateTime to = nowUtc();
    const QDateTime from = to.addDays(-windowDays);
    QStringList keys;
    QHash<QString, QPair<QString, QString>> latestName;  // key: received at, name
    for (const Purchase& purchase : purchases) {
        const std::optional<QDateTime> received = receivedTime(purchase);
        if (!received || *received < from || *received >= to)
            continue;
        const QString key = purchase.supplierKey().value_or(QString());
        const QString receivedAt = *purchase.receivedAt;
        // A key is listed on first sight only, so each supplier gets one rate below; later
        // deliveries can just replace the name.
        if (!latestName.contains(key))
            keys.append(key);
        else if (receivedAt <= latestName.value(key).first)
            continue;
        latestName.insert(key, {receivedAt, purchase.supplier.value_or(QString()).trimmed()});
    }
    QList<QPair<FreightRate, QString>> rates;
    for (const QString& key : keys)
        rates.append({rate(purchases, from, to, defaultRate, key), latestName.value(key).second});
    // A missing percent counts as -1, below 0%; ties keep the order in which suppliers were first
    // seen.
    std::stable_sort(rates.begin(), rates.end(), [](const auto& a, const auto& b) {
        return a.first.percent().value_or(-1) > b.first.percent().value_or(-1);
    });
    return rates;
}

QPair<FreightRate, FreightRate> FreightRateService::trend(const QList<Purchase>& purchases, double defaultRate) const
{
    const QDateTime now = nowUtc();
    const QDateTime monthAgo = now.addDays(-kFreightTrendDays);
    return {rate(purchases, monthAgo.addDays(-kFreightTrendDays), monthAgo, defaultRate),
            rate(purchases, monthAgo, now, defaultRate)};
}

FreightRate FreightRateService::overlay(const QList<Purchase>& purchases, double defaultRate) const
{
    const QDateTime now = nowUtc();
    return rate(purchases, now.addDays(-windowDays), now, defaultRate);
}

std::unique_ptr<FreightRateService> makeFreightRateService(Ref& ref)
{
    return std::make_unique<FreightRateService>(ref.read(clockProvider));
}

FreightRate freightOverlayRate(Ref& ref)
{
    // Without a value yet this is null; the empty list then gives a rate to which nothing was
    // added.
    const QList<Purchase>* purchases = ref.watch(freightWindowPurchasesFutureProvider).valueOrNull();
    const TaxRates& rates = ref.watch(taxRatesProvider);
    return ref.read(freightRateServiceProvider).overlay(purchases ? *purchases : QList<Purchase>{},
                                                        rates.defaultRate());
}

}  // namespace brelvo
