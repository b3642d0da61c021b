#pragma once

#include "core/permissions/permissions.h"

#include <QString>

#include <array>
#include <map>
#include <optional>

namespace brelvo {

// The guarded actions, in their order.
enum class Capability {
    applyDiscount,
    voidLineItem,
    voidSale,
    refund,
    noSaleOpenDrawer,
    amendCashup,
    changePrice,
    openSettings,
    manageStaff,
    viewReports,
    manageRoster,
    adjustStock,
    editCost,
    viewPayRates,
};

inline constexpr std::array kAllCapabilities{
    Capability::applyDiscount, Capability::voidLineItem, Capability::voidSale,
    Capability::refund,        Capability::noSaleOpenDrawer, Capability::amendCashup,
    Capability::changePrice,   Capability::openSettings, Capability::manageStaff,
    Capability::viewReports,   Capability::manageRoster, Capability::adjustStock,
    Capability::editCost,      Capability::viewPayRates,
};

// A site's lowest level per capability; a capability without an entry takes its default.
using CapabilityRequirements = std::map<Capability, Permissions>;

QString dbCode(Capability capability);  // the key the site record keeps its level under
// Matches a stored code exactly; any other text gives none.
std::optional<Capability> capabilityFromDbCode(const QString& code);
QString memberName(Capability capability);  // "applyDiscount", ...
// The level the recommended preset gives the capability.
Permissions recommendedLevel(Capability capability);

}  // namespace brelvo
