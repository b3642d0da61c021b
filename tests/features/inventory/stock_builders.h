#pragma once

// Stock items and outers as the pure inventory tests write them: only what the case is about.

#include "features/inventory/model/stock_item.h"

namespace brelvo::test {

inline StockItem stockItemOf(QString id, QString name, BaseUnit unit, QList<StockPack> packs = {})
{
    return StockItem{.id = std::move(id), .name = std::move(name), .baseUnit = unit, .packs = std::move(packs)};
}

inline StockPack packOf(QString name, double qty, std::optional<QString> barcode = std::nullopt)
{
    return StockPack{.name = std::move(name), .qtyBase = qty, .barcode = std::move(barcode)};
}

}  // namespace brelvo::test
