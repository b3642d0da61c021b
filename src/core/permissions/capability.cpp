/*
 * Keeps one table that ties each guarded action to its stored code, its name and its recommended
 * level. The lookups by capability go through rowOf, while capabilityFromDbCode searches the same
 * table the other way, so a code that is written can be read back.
 */
#include "core/permissions/capability.h"

#include <algorithm>

namespace brelvo {

namespace {

struct CapabilityRow {
    Capability capability;
    const char* code;
    const char* name;
    Permissions recommended;
};

// The array's size comes from kAllCapabilities, so a capability added there without a row here
// still compiles and leaves a zeroed row at the end. Add both together.
constexpr std::array<CapabilityRow, kAllCapabilities.size()> kRows{{
    {Capability::applyDiscount, "dsc", "applyDiscount", Permissions::manager},
    {Capability::voidLineItem, "vli", "voidLineItem", Permissions::manager},
    {Capability::voidSale, "vsl", "voidSale", Permissions::manager},
    {Capability::refund, "rfd", "refund", Permissions::manager},
    {Capability::noSaleOpenDrawer, "nsd", "noSaleOpenDrawer", Permissions::manager},
    {Capability::amendCashup, "acu", "amendCashup", Permissions::manager},
    {Capability::changePrice, "chp", "changePrice", Permissions::manager},
    {Capability::openSettings, "cfg", "openSettings", Permissions::admin},
    {Capability::manageStaff, "mst", "manageStaff", Permissions::admin},
    {Capability::viewReports, "rpt", "viewReports", Permissions::manager},
    {Capability::manageRoster, "rst", "manageRoster", Permissions::manager},
    {Capability::adjustStock, "adj", "adjustStock", Permissions::manager},
    {Capability::editCost, "cst", "editCost", Permissions::manager},
    {Capability::viewPayRates, "pay", "viewPayRates", Permissions::admin},
}};

// Dereferences the search result without a check, which holds only while every capability has a
// row.
const CapabilityRow& rowOf(Capability capability)
{
    return *std::find_if(kRows.begin(), kRows.end(),
                         [capability](const CapabilityRow& row) { return row.capability == capability; });
}

}  // namespace

QString dbCode(Capability capability)
{
    return QString::fromLatin1(rowOf(capability).code);
}

// The match is case-sensitive: "rfd" gives refund, "RFD" gives none.
std::optional<Capability> capabilityFromDbCode(const QString& code)
{
    for (const CapabilityRow& row : kRows) {
        if (code == QLatin1String(row.code))
            return row.capability;
    }
    return std::nullopt;
}

QString memberName(Capability capability)
{
    return QString::fromLatin1(rowOf(capability).name);
}

Permissions recommendedLevel(Capability capability)
{
    return rowOf(capability).recommended;
}

}  // namespace brelvo
