#pragma once

// The first configuration of a new shop: categories, till tabs, two printers, a closed register,
// a surcharge, and the starter products from the asset files. It only builds values: callers
// store the site and hand the products to the catalogue.

#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/provider.h"
#include "base/random_source.h"
#include "features/products/model/product.h"
#include "features/settings/model/site.h"
#include "utils/asset_bundle.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class DefaultSiteFactory {
public:
    static inline const QString starterProductsFolder = QStringLiteral("onboarding/products/");

    DefaultSiteFactory(const Clock& clock, AssetBundle& assets, RandomSource& random = RandomSource::secure())
        : m_clock(clock), m_assets(assets), m_random(random)
    {
    }

    // `siteId` is the one the sign-up service reserved; without it a new one is made. `email`
    // and `phone` go into the receipt header; `userId` is recorded on the register's state.
    Site createDefaultSite(const QString& accountId, const QString& email, const QString& phone,
                           const QString& siteName, const QString& userId,
                           const std::optional<QString>& siteId = std::nullopt,
                           SiteFeature primaryFeature = SiteFeature::pos) const;

    // The starter products with fresh ids and the category placeholders replaced by `site`'s
    // category ids, in file order. Never fails: a file that cannot be read is skipped, and a
    // site without the seeded categories gets none, each with a console warning.
    QCoro::Task<QList<Product>> createDefaultProducts(Site site) const;

    // The e-mail address and "Ph: " + the phone, trimmed, each when not empty; none without both.
    static std::optional<QString> receiptHeader(const QString& email, const QString& phone);

private:
    void replaceOptionIds(QJsonArray& options) const;

    const Clock& m_clock;
    AssetBundle& m_assets;
    RandomSource& m_random;
};

inline const Provider<DefaultSiteFactory> defaultSiteFactoryProvider{[](Ref& ref) {
    return std::make_unique<DefaultSiteFactory>(ref.read(clockProvider), ref.read(assetBundleProvider));
}};

}  // namespace brelvo
