#pragma once

// The table choice as the till's cart panel opens it for the current sale.

#include "features/tables/model/restaurant_table.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// The chosen table, or none when the dialog is closed or dismissed without a choice.
QCoro::Task<std::optional<RestaurantTable>> showTableSelectionDialog(QWidget* context, ProviderContainer& container,
                                                                     std::optional<QString> currentTableId);

}  // namespace brelvo
