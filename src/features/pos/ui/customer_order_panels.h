#pragma once

// A customer's past orders for the customers' activity page: read from the cloud table and shown
// read-only in the till's cart panel, line page and order history, never as the current sale.

#include "features/customers/ui/customer_order_hooks.h"

namespace brelvo {

class ProviderContainer;

CustomerOrderPanels tillCustomerOrderPanels(ProviderContainer& container);

}  // namespace brelvo
