#pragma once

// Selling an outer of a stock item as a product of its own: a case of 24 sold as one line,
// taking its 24 off the item's stock.

#include "base/di/provider.h"
#include "features/inventory/model/stock_item.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

class ProviderContainer;

class OuterProductService {
public:
    explicit OuterProductService(ProviderContainer& container) : m_container(container) {}

    // The id of the product that sells the outer: the product already carrying the outer's
    // barcode, else one made at once ("<item>, <outer>", no price, its recipe the outer's size of
    // the item). Failures reach the caller.
    QCoro::Task<QString> sellOuter(StockItem item, StockPack outer);

private:
    ProviderContainer& m_container;
};

inline const Provider<OuterProductService> outerProductServiceProvider{
    [](Ref& ref) { return std::make_unique<OuterProductService>(ref.container()); }};

}  // namespace brelvo
