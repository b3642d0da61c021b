#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The till's part of the application start: its current cart and pending card payments are
// opened with the local database, the current cart and the till's filter view are kept, and it
// registers the till screen and the orders list.
// Hooks it fills: `areaGoFromProvider` (routing: the till's bars and banners move in the area),
// `modButtonFactoryProvider` and `editOptionDialogFactoryProvider` (products: the options
// display's controls and dialog), `productFavoritesProvider` and `toggleFavoriteProductProvider`
// (products: the product form's favourite chip), `todaysOrdersProvider` and `tablesTillProvider`
// (tables: the day's orders, and seating, opening and paying them at the till),
// `laybyOrdersProvider` (customers: laybys read, unlink and free their orders),
// `accountPaymentTillProvider` (customers: an account payment starts a fresh sale),
// `customerOrderPanelsProvider` (customers: a customer's past orders shown read-only).
extern const FeatureModule posModule;

}  // namespace brelvo
