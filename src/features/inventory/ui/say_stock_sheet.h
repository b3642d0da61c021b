#pragma once

// The spoken stock sheet: the user says what was counted, or what went in the bin, and confirms
// the lines it heard. The stock screens open it; the count screens give it its body.

#include "features/inventory/model/stock_item.h"
#include "features/inventory/services/stock_voice_reader.h"

#include <QHash>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// The confirmed lines over `items`, or none when closed without confirming. In wastage mode the
// speech is read as what went in the bin. `counted` holds what was already counted per item id.
QCoro::Task<std::optional<QList<SpokenStock>>> showSayStockSheet(ProviderContainer& container, QWidget* context,
                                                                 QList<StockItem> items, bool wastage,
                                                                 QHash<QString, double> counted = {});

}  // namespace brelvo
