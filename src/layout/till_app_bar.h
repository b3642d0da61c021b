#pragma once

#include "features/products/ui/home_app_bar/home_app_bar.h"

class QWidget;

namespace brelvo {

class ProviderContainer;

// The till's bar as the shell builds it for the till and the payment page: the leading buttons of
// `screen`'s page and menu, the account button at the end, and area navigation from the bar.
HomeAppBar* tillAppBar(ProviderContainer& container, QWidget* screen);

}  // namespace brelvo
