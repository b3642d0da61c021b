#pragma once

// The question before an unfinished stocktake or delivery is thrown away. It only asks: the
// caller deletes and reports.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

struct CountSession;
struct Purchase;

// True only for "Discard"; false for "Keep it"; none when dismissed. Callers keep the record
// on anything but true.
QCoro::Task<std::optional<bool>> showDiscardDialog(QWidget* context, int count, QString noun, QString title);
QCoro::Task<std::optional<bool>> showDiscardCountDialog(QWidget* context, const CountSession& stocktake);
QCoro::Task<std::optional<bool>> showDiscardDeliveryDialog(QWidget* context, const Purchase& delivery);

// What the question says of `count` things called `noun`.
QString discardDialogBody(int count, const QString& noun);

}  // namespace brelvo
