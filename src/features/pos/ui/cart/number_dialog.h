#pragma once

// Asks for the cart's cash-out amount. The dialog changes nothing itself.

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

// The chosen amount; none to remove the value; `current` unchanged when cancelled or dismissed.
QCoro::Task<std::optional<double>> getDoubleValDialog(QWidget* context, std::optional<double> current,
                                                      QList<double> presets = {});

}  // namespace brelvo
