#pragma once

// What prints by itself once a sale is paid, per register, read from the current site and print
// setup, and its one writer.

#include "base/di/provider_container.h"
#include "features/print/model/print_setup.h"

#include <QSet>

#include <QCoro/QCoroTask>

namespace brelvo {

// Every register of the current site that is not switched off, in site order; empty without a
// loaded site.
WhenPaidByRegister whenPaidNow(ProviderContainer& container);

// Sets the registers' flags and the site's docket default through the site service, then the
// `autoPrint` of every receipt and docket job of those registers to match, one save after
// another. A failed site write reaches the caller before any job is changed.
QCoro::Task<void> saveWhenPaid(ProviderContainer& container, QSet<QString> registerIds, WhenPaid whenPaid);

}  // namespace brelvo
