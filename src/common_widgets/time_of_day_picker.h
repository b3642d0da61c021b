#pragma once

// A time of day picked over a window: "OK" gives it, "Cancel" or a dismissal none.

#include <QString>
#include <QTime>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

// `help` heads the picker ("STARTS", "From").
QCoro::Task<std::optional<QTime>> pickTimeOfDay(QWidget* context, QString help, QTime initial);

}  // namespace brelvo
