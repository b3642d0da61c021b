#pragma once

// How a new site's starter products reach the catalogue: the catalogue's remote repository
// writes them; account creation and the operator console only hand them over.

#include "core/di/provider.h"
#include "features/products/model/product.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

class NewSiteProductSeeder {
public:
    virtual ~NewSiteProductSeeder() = default;
    // Writes the products one after another, in list order, with the catalogue's own product
    // write for that site; the number written. The first failed write is raised and the rest
    // are not written.
    virtual QCoro::Task<int> seedProductsForNewSite(QString siteId, QList<Product> products) = 0;
};

inline const Provider<NewSiteProductSeeder> newSiteProductSeederProvider{
    MustOverride{"The catalogue's product writer is not bound yet"}};

}  // namespace brelvo
