#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// "Choose new pin code": eleven new PINs that no member holds; the one tapped, or none when
// closed. Writes nothing.
QCoro::Task<std::optional<QString>> showSetPinCodeDialog(QWidget* context, ProviderContainer& container);

}  // namespace brelvo
