#pragma once

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

// A calendar over `context`'s window offering the days from `first` to `last`, `shown` chosen;
// none when dismissed. The dialog carries `objectName`, for tests to find it.
QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate shown, QDate first, QDate last, QString objectName);

}  // namespace brelvo
