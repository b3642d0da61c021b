#pragma once

// Stock that leaves without being sold. Logging it writes `wasted` movements through the change
// queue (never a record of its own); the reports read them back from the site's ledger, with the
// rows of the earlier storage, as `WastageLog`s.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"
#include "features/inventory/model/wastage_log.h"
#include "features/products/model/product.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

class WastageService {
public:
    explicit WastageService(ProviderContainer& container) : m_container(container) {}

    // A new act of wastage's id: time-ordered, made when the act starts.
    QString newWastageId() const;
    // `qty` is in the item's base units, or in product units when `product` has a recipe of
    // its own; `customTotalCost` spreads the money lost over the lines by their cost. Fails with
    // "No site selected" without a site, and when the recipe uses no stock item. A retry passes
    // the `wastageId` of the first try, so the lines that try recorded count once.
    QCoro::Task<WastageLog> submitWastage(StockItem item, MovementReason reason, double qty,
                                          std::optional<double> customTotalCost = std::nullopt,
                                          std::optional<Product> product = std::nullopt,
                                          std::optional<QString> wastageId = std::nullopt);

    struct Line {
        QString itemId;
        double qty = 0;
        bool tracked = false;
        double unitCost = 0;
    };
    // The unit costs after `customTotalCost` is spread over the lines.
    static QList<double> unitCostsFor(const QList<Line>& lines, std::optional<double> customTotalCost);

private:
    ProviderContainer& m_container;
};

class WastageRepository {
public:
    explicit WastageRepository(ProviderContainer& container) : m_container(container) {}

    // The current site's wastage between the two times, oldest first; empty without a site.
    QCoro::Task<QList<WastageLog>> fetchWastageLogs(QDateTime from, QDateTime to);
    // Every page of the window; a row missing a required text is skipped and logged.
    QCoro::Task<QList<WastageLog>> fetchLegacyRows(QString siteId, QDateTime from, QDateTime to);

private:
    ProviderContainer& m_container;
};

struct WastageWindow {
    QDateTime from;
    QDateTime to;
    bool operator==(const WastageWindow&) const = default;
};
inline size_t qHash(const WastageWindow& window, size_t seed = 0)
{
    return qHashMulti(seed, window.from, window.to);
}

inline const Provider<WastageService> wastageServiceProvider{
    [](Ref& ref) { return std::make_unique<WastageService>(ref.container()); }};
// Built again when the site changes.
std::unique_ptr<WastageRepository> makeWastageRepository(Ref& ref);
inline const Provider<WastageRepository> wastageRepositoryProvider{&makeWastageRepository};
QCoro::Task<QList<WastageLog>> wastageLogs(Ref& ref, const WastageWindow& window);
inline const FutureProviderFamily<QList<WastageLog>, WastageWindow> wastageLogsFutureProvider{AutoDispose,
                                                                                              &wastageLogs};

}  // namespace brelvo
