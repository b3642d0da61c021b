#pragma once

// What one line of the cart panel shows, worked out from the cart alone, so the rules are
// tested without widgets.

#include "core/theme/status_tone.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/split_payment.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace brelvo {

// The kitchen has this line as it is now: same quantity and the same kitchen words. A changed
// line loses the mark until the next docket.
bool isSentToKitchen(const CartItem& line, const QList<CartItem>& sent);

// The name, and " (x2)" or " (x0.500)" when the quantity is not 1.
QString cartLineTitle(const CartItem& line);

// The tone of a line's adjustment amount: money taken off asks for a look; a surcharge is
// neutral, never the tone of a success.
inline StatusTone adjustmentTone(bool negative)
{
    return negative ? StatusTone::actionRequired : StatusTone::neutral;
}

// What sits before a line during a split bill.
struct SplitMarkerLook {
    enum class Kind { none, paid, tickBox, unpaid };
    Kind kind = Kind::none;
    bool ticked = false;

    static SplitMarkerLook of(const Cart& cart, const CartItem& line, const std::optional<SplitPayment>& split);
    bool operator==(const SplitMarkerLook&) const = default;
};

}  // namespace brelvo
