#pragma once

// Opening a closed register as other features ask for it: the register close page's "Open
// Register", besides the payment start (features/payments/ui/open_register_dialog.h).

#include "features/settings/model/site.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QWidget;

namespace brelvo {

class ProviderContainer;

// The opening float and the note, or none when cancelled, or when the loaded site does not list
// the register among its switched-on ones (after the "is switched off" alert when the register
// is off or no register of the site is on). The empty float reads 0 and the comma as the point.
QCoro::Task<std::optional<std::pair<double, QString>>> openRegisterDialog(QWidget* context, ProviderContainer& container,
                                                                          Register till, double defaultFloat);

}  // namespace brelvo
