#pragma once

// A till's container over a real local store, with a loaded site, an in-memory catalogue and
// the fake clock; the catalogue search filters the list as the repository does.

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "core/storage/document_database.h"
#include "fake_clock.h"
#include "screen_check.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/system_products.h"
#include "features/settings/data/local_settings_repository.h"

#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace brelvo::test {

inline Product product(const QString& id, const QString& name, std::optional<QString> category = std::nullopt)
{
    Product made;
    made.id = id;
    made.name = name;
    made.categoryId = std::move(category);
    made.price = 5;
    return made;
}

// An option, or a choice of one (with `choices` it is a group of them).
inline ProductOption makeOption(const QString& id, const QString& name, std::optional<double> price = std::nullopt,
                              QList<ProductOption> choices = {}, int sortOrder = 0)
{
    ProductOption made;
    made.id = id;
    made.name = name;
    made.price = price;
    made.options = std::move(choices);
    made.sortOrder = sortOrder;
    return made;
}

inline Category category(const QString& id, const QString& name, std::optional<qint64> sort = std::nullopt)
{
    Category made;
    made.id = id;
    made.name = name;
    made.sort = sort;
    return made;
}

class TillStore {
    QTemporaryDir m_directory;
    std::unique_ptr<DocumentDatabase> m_database = DocumentDatabase::open(m_directory.filePath("brelvo-local.db"));

public:
    // The device store itself, for a test that makes it refuse writes.
    DocumentDatabase& database() { return *m_database; }
    FakeClock clock;
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*m_database);
    QList<Product> products;
    Site site = defaultSite();

    static Site defaultSite()
    {
        Site made;
        made.id = QStringLiteral("s1");
        made.name = QStringLiteral("Harbour Cafe");
        return made;
    }

    // A fresh container over the same store: what a restart of the app gives.
    std::unique_ptr<ProviderContainer> container(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides{
            localSettingsRepositoryProvider.overrideWithValue(settings),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteIdProvider.overrideWithValue(QStringLiteral("s1")),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return site; }),
            productsListSearchProvider.overrideWith(
                [this](Ref&, const ProductSearch& search) -> QCoro::Task<QList<Product>> {
                    QList<Product> found = filterProducts(products, search.categories, search.query);
                    found.append(filterProducts(SystemProducts::all(), std::nullopt, search.query));
                    co_return found;
                }),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }
};

}  // namespace brelvo::test
