#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The payment page and how the payment screens move between pages.
// Hooks it fills: `tillPaymentsProvider` and `terminalReceiptTextProvider` (pos: taking a payment,
// a terminal's slip on receipts), `registerTerminalCheckProvider` (print: the register test's
// terminal check), `terminalCheckProvider` and `terminalKeyProvider` (print: the setup verdicts'
// terminal and shared terminals), and its own `paymentNavigationProvider` with the app's router.
extern const FeatureModule paymentsModule;

}  // namespace brelvo
