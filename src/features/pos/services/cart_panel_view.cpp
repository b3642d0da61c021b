/*
 * Turns the shown cart into the plain values that the panel's lines, its footer and its
 * other-orders note are drawn from. Each part has a function that watches providers through a Ref
 * and passes what it read to a function that takes only plain arguments and does the formatting.
 * The cart is taken through shownCart() in all three parts, so they agree on when there is none.
 * Nothing is kept between runs: a watched provider that changes causes the value to be built
 * afresh.
 */
#include "features/pos/services/cart_panel_view.h"

#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/pay_config_providers.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/table_bill_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "utils/currency_formatter.h"

namespace brelvo {

namespace {

std::optional<Cart> shownCart(Ref& ref)
{
    // The pointer is null while there is no value, and the value may itself be an empty optional;
    // callers get none for both.
    const std::optional<Cart>* cart = ref.watch(cartProvider).latestValue();
    return cart ? *cart : std::nullopt;
}

std::optional<Site> loadedSite(Ref& ref)
{
    const std::optional<Site>* site = ref.watch(currentSiteProvider).latestValue();
    return site ? *site : std::nullopt;
}

// Only once the stock items, the site's summaries and the products have all loaded.
QHash<QString, CartStockNote> stockNotes(Ref& ref, const Cart& cart)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    // Returning here also leaves the three lists below unwatched, so they are not asked for
    // without a site.
    if (!siteId)
        return {};
    const AsyncValue<QList<StockItem>>& items = ref.watch(stockItemsListFutureProvider);
    const AsyncValue<QList<StockSummary>>& summaries = ref.watch(stockSummariesListFutureProvider);
    // A list that is loading counts as not ready even if it still holds a value, so notes are not
    // built from a mix of old and new lists.
    if (items.isLoading() || summaries.isLoading() || !items.hasValue() || !summaries.hasValue())
        return {};
    if (items.value().isEmpty())
        return {};   // nothing is stocked, so the products need not be read
    const AsyncValue<QList<Product>>& products = ref.watch(productsListFutureProvider);
    if (products.isLoading() || !products.hasValue())
        return {};
    QHash<QString, StockItem> itemsById;
    for (const StockItem& item : items.value())
        itemsById.insert(item.id, item);
    // An item without a summary is absent from this hash, not present with zero. If an id came
    // twice, the later entry would replace the earlier one.
    QHash<QString, double> onHandById;
    for (const StockSummary& summary : summaries.value())
        onHandById.insert(summary.itemId, summary.onHand);
    QHash<QString, Product> productsById;
    for (const Product& product : products.value())
        productsById.insert(product.id, product);
    return CartStockNotes::forCart(cart, itemsById, onHandById, productsById, *siteId);
}

}  // namespace

QList<CartLineView> cartLineViews(const Cart& cart, const CartLineInputs& inputs, const CurrencyFormatter& money)
{
    QList<CartLineView> views;
    views.reserve(cart.items.size());
    for (const CartItem& line : cart.items) {
        // Stays null when no site is loaded, the line has no category or the category is not in
        // the site's list; the view then has neither swatch nor tone. It points into
        // `inputs.categories`, which outlives the loop.
        const Category* category = nullptr;
        if (inputs.categories && line.categoryId)
            for (const Category& known : *inputs.categories)
                if (known.id == *line.categoryId)
                    category = &known;
        // The stock note and the paid mark are both looked up by this id; a line without one is
        // looked up under the empty string.
        const QString id = line.id.value_or(QString());
        CartLineView view{
            .line = line,
            .title = cartLineTitle(line),
            .price = money.format(line.price.value_or(0)),
            .sent = isSentToKitchen(line, cart.sent),
            .swatch = category ? std::optional(category->resolvedSwatch()) : std::nullopt,
            .tone = category ? category->tone : std::nullopt,
            .stockNote = inputs.stockNotes.contains(id) ? std::optional(inputs.stockNotes.value(id)) : std::nullopt,
            .note = line.note.value_or(QString()).trimmed(),
            .paid = cart.isItemPaid(id),
            .marker = SplitMarkerLook::of(cart, line, inputs.split),
        };
        QStringList options;
        for (const CartItemOption& option : line.options)
            options.append(option.name.value_or(QString()));
        view.options = options.join(QStringLiteral(", "));
        // The sign is taken from the number, as the formatted text can't be tested for it: -2.50
        // is negative, 0 is not.
        for (const auto& [name, amount] : line.adjustmentAmounts())
            view.adjustments.append({name, money.format(amount), amount < 0});
        views.append(std::move(view));
    }
    return views;
}

// The two flags are filled in even without a cart; only the lines then stay empty.
CartPanelView cartPanelViewOf(Ref& ref)
{
    CartPanelView view{.readOnly = ref.watch(isCartReadOnlyProvider), .screenLocked = ref.watch(isCartScreenLockedProvider)};
    const std::optional<Cart> cart = shownCart(ref);
    const std::optional<SplitPayment> split = ref.watch(cartSplitPaymentProvider);
    const CurrencyFormatter& money = ref.watch(currencyFormatterProvider);
    std::optional<QList<Category>> categories;
    if (const std::optional<Site>* site = ref.watch(currentSiteProvider).valueOrNull(); site && *site)
        categories = (*site)->categories;
    // stockNotes() is called only with a cart at hand, so an empty panel does not watch the stock
    // and product lists.
    if (cart)
        view.lines = cartLineViews(*cart, {.categories = std::move(categories), .split = split, .stockNotes = stockNotes(ref, *cart)},
                                   money);
    return view;
}

CartFooterView cartFooterViewOf(const Cart& cart, const CartFooterInputs& inputs, const CurrencyFormatter& money)
{
    // A layby locks the footer even when the cart is not read-only.
    const bool locked = inputs.readOnly || cart.laybyId.has_value();
    // `offersCode` needs a self-ordering site in both cases: a code on the cart is not enough by
    // itself. `accepting` needs both an online source and the submitted status, so it ends once
    // the status moves on.
    return CartFooterView{
        .locked = locked,
        .offersCode = inputs.selfOrdering && (cart.offer || inputs.liveOffer),
        .totals = cartTotalRows(cart, inputs.total, money),
        .accepting = cart.source == OrderSource::online && cart.status == OrderStatus::submitted,
        .offersSend = offersSend(cart, inputs.balance, inputs.till),
        .payLabel = payButtonLabel(inputs.balance, money),
        .payEnabled = payButtonEnabled(cart, inputs.balance),
        .payConfig = inputs.payConfig,
    };
}

std::optional<CartFooterView> cartFooterViewOf(Ref& ref)
{
    const std::optional<Cart> cart = shownCart(ref);
    // Without a cart the footer is none, and the providers below are not watched.
    if (!cart)
        return std::nullopt;
    const std::optional<Site> site = loadedSite(ref);
    CartFooterInputs inputs{
        .readOnly = ref.watch(isCartReadOnlyProvider),
        .selfOrdering = site && site->selfOrdering(),
        .liveOffer = ref.watch(siteHasLiveOfferProvider),
        .total = ref.watch(cartTotalProvider),
        .balance = ref.watch(cartBalancePaymentProvider),
        .till = ref.watch(registerOrNullProvider),
    };
    // The pay config is looked up by site id, so it stays none until the site has loaded and the
    // config has a value.
    if (site)
        if (const std::optional<PayConfig>* config = ref.watch(sitePayConfigProvider(site->id)).latestValue())
            inputs.payConfig = *config;
    return cartFooterViewOf(*cart, inputs, ref.watch(currencyFormatterProvider));
}

std::optional<QString> otherOrdersText(const RestaurantTable& table, const QList<Cart>& others,
                                       const CurrencyFormatter& money)
{
    if (others.isEmpty())
        return std::nullopt;
    double total = 0;
    // Balances are added as numbers and formatted once: orders of 12.50 and 7.50 read as one
    // amount of 20.00.
    for (const Cart& order : others)
        total += order.totalBalance();
    if (others.size() == 1)
        return QStringLiteral("Table ") + table.name + QStringLiteral(" has another order: ") + money.format(total);
    return QStringLiteral("Table ") + table.name + QStringLiteral(" has ") + QString::number(others.size())
           + QStringLiteral(" other orders: ") + money.format(total);
}

CartOtherOrdersView cartOtherOrdersViewOf(Ref& ref)
{
    const std::optional<Cart> cart = shownCart(ref);
    // A table with an empty id counts as no table, since the bill is looked up by that id.
    if (!cart || !cart->table || cart->table->id.isEmpty())
        return {};
    const AsyncValue<TableBill>& bill = ref.watch(tableBillProvider(cart->table->id));
    // A bill without a value gives an empty list, so the view looks the same as when the table has
    // no other order.
    const QList<Cart> others = bill.hasValue() ? bill.value().besides(cart->id) : QList<Cart>();
    // Text and id both follow from `others`, so they are set together or not at all. Taking the
    // first as the oldest relies on besides() keeping the oldest order in front.
    return {.text = otherOrdersText(*cart->table, others, ref.watch(currencyFormatterProvider)),
            .oldestId = others.isEmpty() ? std::nullopt : std::optional(others.first().id)};
}

}  // namespace brelvo
