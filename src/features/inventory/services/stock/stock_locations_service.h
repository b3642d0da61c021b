#pragma once

// The shop's storage locations: the names on its saved list (the site's "stockLocations") and
// those its stock items are kept at, listed together with how many items each holds. Renaming
// or removing a location moves the items first and changes the saved list second.

#include "base/di/provider.h"
#include "features/inventory/model/stock_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class ProviderContainer;

struct StockLocation {
    QString name;
    int items = 0;   // tracked, unarchived items of the site kept there
    bool saved = false;

    bool operator==(const StockLocation&) const = default;
};

class StockLocationsService {
public:
    explicit StockLocationsService(ProviderContainer& container) : m_container(container) {}

    // Sorted by name ignoring case; two spellings of one name in other case are listed apart.
    static QList<StockLocation> merge(const QList<StockItem>& items, const QStringList& saved, const QString& siteId);
    // The names of `merge`; none without a site.
    static QStringList options(const QList<StockItem>& items, const QStringList& saved,
                               const std::optional<QString>& siteId);

    QCoro::Task<void> add(QString name);
    // The number of items moved; a change of letter case alone is a rename.
    QCoro::Task<int> rename(QString from, QString to);
    // Items there move to `moveTo`, or lose their location without it; the number changed.
    QCoro::Task<int> remove(QString name, std::optional<QString> moveTo = std::nullopt);
    // Puts the names items use but the saved list lacks on the list; how many were added.
    QCoro::Task<int> adoptInUse();

private:
    QCoro::Task<int> rewrite(QString from, std::optional<QString> to);
    QStringList managed() const;

    ProviderContainer& m_container;
};

inline const Provider<StockLocationsService> stockLocationsServiceProvider{
    [](Ref& ref) { return std::make_unique<StockLocationsService>(ref.container()); }};

}  // namespace brelvo
