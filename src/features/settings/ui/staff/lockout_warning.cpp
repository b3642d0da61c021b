/*
 * Builds and asks the question shown when a permission change would leave actions that no staff
 * PIN could approve. The caller works out which capabilities are affected and passes them with
 * their levels; the message is put together from the capability labels and level names, and the
 * dialog's answer comes back as a plain bool. Nothing is stored here, so acting on the answer is
 * up to the caller.
 */
#include "features/settings/ui/staff/lockout_warning.h"

#include "common_widgets/alert_dialog.h"
#include "features/settings/services/staff_level_gate.h"

#include <QStringList>

namespace brelvo {

// The switch has no default: a capability without a case of its own falls through to its member
// name, so a label is still returned. The permissions page uses these same labels as row titles,
// so a change here shows in both places.
QString capabilityLabel(Capability capability)
{
    switch (capability) {
    case Capability::applyDiscount:
        return QStringLiteral("Apply discount");
    case Capability::voidLineItem:
        return QStringLiteral("Remove item from cart");
    case Capability::voidSale:
        return QStringLiteral("Void sale / delete cart");
    case Capability::refund:
        return QStringLiteral("Refund");
    case Capability::noSaleOpenDrawer:
        return QStringLiteral("Open drawer (no sale)");
    case Capability::amendCashup:
        return QStringLiteral("Correct a cashup");
    case Capability::changePrice:
        return QStringLiteral("Change price");
    case Capability::openSettings:
        return QStringLiteral("Open settings");
    case Capability::manageStaff:
        return QStringLiteral("Manage users");
    case Capability::viewReports:
        return QStringLiteral("View reports");
    case Capability::manageRoster:
        return QStringLiteral("Manage roster");
    case Capability::adjustStock:
        return QStringLiteral("Adjust stock");
    case Capability::editCost:
        return QStringLiteral("Change a cost");
    case Capability::viewPayRates:
        return QStringLiteral("See pay rates");
    }
    return memberName(capability);
}

// One bar gives a sentence around its level, such as: No staff PIN on this site is Manager or
// higher — nobody could approve "Refund". Several bars give a list with each level in brackets,
// such as "Refund" (Manager), "Open settings" (Admin).
QString lockoutRiskMessage(const CapabilityRequirements& bars)
{
    const auto quoted = [](Capability capability) { return QStringLiteral("\"") + capabilityLabel(capability) + QStringLiteral("\""); };
    QString message;
    if (bars.size() == 1) {
        const auto& [capability, level] = *bars.begin();
        message = QStringLiteral("No staff PIN on this site is ") + levelName(level)
                  + QStringLiteral(" or higher — nobody could approve ") + quoted(capability);
    } else {
        QStringList named;
        for (const auto& [capability, level] : bars)
            named << quoted(capability) + QStringLiteral(" (") + levelName(level) + QStringLiteral(")");
        message = QStringLiteral("No staff PIN on this site could approve these actions: ") + named.join(QStringLiteral(", "));
    }
    // Losing either of these two can shut people out of the pages where the levels are changed, so
    // the sentence gets an extra clause. Both branches supply the closing full stop that the text
    // above leaves off.
    const bool locksSettings = bars.contains(Capability::openSettings) || bars.contains(Capability::manageStaff);
    message += locksSettings ? QStringLiteral(", and if you leave Settings you may not be able to get back in.")
                             : QStringLiteral(".");
    message += QStringLiteral("\n\nYour account password can always recover via 'Forgot PIN' on the PIN screen.");
    return message;
}

// The parameters are taken by value so that they live in the coroutine while the dialog is open,
// whatever happens to the caller's own map and text.
QCoro::Task<bool> confirmLockoutRisk(CapabilityRequirements bars, QWidget* context, QString confirmText)
{
    if (bars.empty())
        co_return true;
    // Every caller checks its owner's token before acting on the answer.
    const std::optional<bool> answer = co_await showAlertDialogOrItsEnd(
        context, QStringLiteral("Nobody could approve this"), lockoutRiskMessage(bars), QStringLiteral("Cancel"), confirmText);
    // An empty optional does not equal true, so a dialog that ends without an answer counts as a
    // refusal, just like Cancel.
    co_return answer == true;
}

}  // namespace brelvo
