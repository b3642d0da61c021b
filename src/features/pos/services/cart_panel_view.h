#pragma once

// What the cart panel shows of the current cart, as values built from the cart and the
// providers around it (the site's categories, stock, the split bill, the read-only flags, the
// register, the totals), so a change that leaves them as they were redraws nothing and the
// rules are tested without widgets. The theme's colours and the panel's own state (the line
// open in the drawer, a line just added) are the widgets' part.

#include "base/di/provider.h"
#include "core/theme/swatch.h"
#include "features/inventory/services/stock/cart_stock_notes.h"
#include "features/online/model/pay_config.h"
#include "features/pos/model/cart.h"
#include "features/pos/services/cart_line_look.h"
#include "features/pos/services/cart_totals_look.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

class CurrencyFormatter;

// One line, with its money formatted.
struct CartLineView {
    struct Adjustment {
        QString name;
        QString amount;
        bool negative = false;

        bool operator==(const Adjustment&) const = default;
    };

    CartItem line;
    QString title;
    QString price;
    bool sent = false;
    std::optional<Swatch> swatch;   // the line's category's; none: the default colour
    std::optional<SwatchTone> tone;
    std::optional<CartStockNote> stockNote;
    QString options;   // the options' names, joined
    QString note;      // trimmed
    QList<Adjustment> adjustments;
    bool paid = false;
    SplitMarkerLook marker;

    bool operator==(const CartLineView&) const = default;
};

struct CartPanelView {
    bool readOnly = false;       // the lines may not change
    bool screenLocked = false;   // the customer may not change
    QList<CartLineView> lines;   // the current cart's, in its order

    bool operator==(const CartPanelView&) const = default;
};

// The inputs of the lines apart from the cart: `categories` none while no site is loaded,
// `stockNotes` by line id.
struct CartLineInputs {
    std::optional<QList<Category>> categories;
    std::optional<SplitPayment> split;
    QHash<QString, CartStockNote> stockNotes;
};

QList<CartLineView> cartLineViews(const Cart& cart, const CartLineInputs& inputs, const CurrencyFormatter& money);

CartPanelView cartPanelViewOf(Ref& ref);
inline const Provider<CartPanelView> cartPanelViewProvider{AutoDispose, &cartPanelViewOf};

// The footer: the add buttons, the totals, Send and Pay. The payments' rows are drawn from the
// cart's payments and those waiting on this device, with `payConfig`'s dashboard links.
struct CartFooterView {
    bool locked = false;      // read-only or a layby: no discount, code, cash-out or note
    bool offersCode = false;  // "+ Code": a self-ordering shop with a live ad, or a code on the cart
    QList<CartTotalRow> totals;
    bool accepting = false;   // a web order awaiting acceptance: its bar in place of Send and Pay
    bool offersSend = false;
    QString payLabel;
    bool payEnabled = false;
    std::optional<PayConfig> payConfig;

    bool operator==(const CartFooterView&) const = default;
};

struct CartFooterInputs {
    bool readOnly = false;
    bool selfOrdering = false;
    bool liveOffer = false;
    double total = 0;    // the cart's total due
    double balance = 0;  // what Pay takes
    std::optional<Register> till;
    std::optional<PayConfig> payConfig;
};

CartFooterView cartFooterViewOf(const Cart& cart, const CartFooterInputs& inputs, const CurrencyFormatter& money);

// None while no cart is shown.
std::optional<CartFooterView> cartFooterViewOf(Ref& ref);
inline const Provider<std::optional<CartFooterView>> cartFooterViewProvider{
    AutoDispose, [](Ref& ref) { return cartFooterViewOf(ref); }};

// The note of the cart's table's other open orders, above Send and Pay, and the oldest of them,
// which a tap on it opens.
struct CartOtherOrdersView {
    std::optional<QString> text;   // none: no other open order, or no table
    std::optional<QString> oldestId;

    bool operator==(const CartOtherOrdersView&) const = default;
};

// "Table T1 has another order: $12.00", "Table T1 has 2 other orders: $20.00"; none without others.
std::optional<QString> otherOrdersText(const RestaurantTable& table, const QList<Cart>& others,
                                       const CurrencyFormatter& money);

CartOtherOrdersView cartOtherOrdersViewOf(Ref& ref);
inline const Provider<CartOtherOrdersView> cartOtherOrdersViewProvider{AutoDispose, &cartOtherOrdersViewOf};

}  // namespace brelvo
