/*
 * Finds an action's icon in a table indexed by the action's number, and a tone's colour among the
 * theme's tokens. A number outside the table gets the help icon.
 */
#include "features/notifications/ui/audit_action_icons.h"

#include "core/theme/pos_tokens.h"

#include <array>

namespace brelvo {

namespace {

// Position alone ties an icon to its action: the first entry belongs to the action numbered 0. An
// action inserted in the middle of the enum needs its icon at the same place, or the later ones
// shift by one.
constexpr std::array<PosIcon, kAuditActionCount> kAuditIcons{
    PosIcon::percent,
    PosIcon::trash,
    PosIcon::trash,
    PosIcon::undo,
    PosIcon::payments,
    PosIcon::edit,
    PosIcon::block,
    PosIcon::deleteSweep,
    PosIcon::replay,
    PosIcon::lockOpen,
    PosIcon::pointOfSale,
    PosIcon::edit,
    PosIcon::shoppingCart,
    PosIcon::addShoppingCart,
    PosIcon::edit,
    PosIcon::person,
    PosIcon::notes,
    PosIcon::tableRestaurant,
    PosIcon::attachMoney,
    PosIcon::shoppingBasket,
    PosIcon::cancel,
    PosIcon::print,
    PosIcon::print,
    PosIcon::payments,
    PosIcon::undo,
    PosIcon::star,
    PosIcon::verified,
    PosIcon::accountCircle,
    PosIcon::logout,
    PosIcon::healthAndSafety,
    PosIcon::edit,
    PosIcon::accountCircle,
    PosIcon::addCircleOutline,
    PosIcon::addBusiness,
    PosIcon::tune,
    PosIcon::password,
    PosIcon::edit,
    PosIcon::warning,
    PosIcon::undo,
    PosIcon::timeClock,
    PosIcon::giftCard,
    PosIcon::wallet,
    PosIcon::star,
    PosIcon::warning,
    PosIcon::warning,
};

}  // namespace

PosIcon auditActionIcon(AuditAction action)
{
    // As std::size_t a negative number becomes a very large one, so the single comparison below
    // turns away numbers under and over the table.
    const auto index = static_cast<std::size_t>(action);
    return index < kAuditIcons.size() ? kAuditIcons[index] : PosIcon::help;
}

QColor auditToneColour(AuditTone tone, const PosTokens& tokens)
{
    // Neutral leaves the switch for the muted ink below, which also covers a value that matches no
    // enumerator.
    switch (tone) {
    case AuditTone::accent: return tokens.accent;
    case AuditTone::warning: return tokens.warn;
    case AuditTone::success: return tokens.success;
    case AuditTone::danger: return tokens.danger;
    case AuditTone::neutral: break;
    }
    return tokens.inkMuted;
}

}  // namespace brelvo
