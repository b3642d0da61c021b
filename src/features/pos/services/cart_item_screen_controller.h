#pragma once

// The one line the line drawer shows: a new line made from a product, or a line of the current
// cart. Every change is priced again at once and handed to the cart service, which replaces the
// cart line with the same id (a new line changes nothing there until it is added).

#include "base/di/async_value.h"
#include "base/di/notifier_provider.h"
#include "base/di/notifier_provider_family.h"
#include "features/pos/model/cart_item.h"
#include "features/pos/services/cart_providers.h"
#include "features/products/model/product.h"

#include <QHashFunctions>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// Which line a controller holds: the cart line with `existingItemId`, or a new line of the
// product. A line is known by its id, not by the copy a drawer was given, so that a product
// read again (the catalogue's refresh, an option edited from the drawer) keeps what was edited.
struct CartItemScreenKey {
    std::optional<QString> existingItemId{};
    QString productId{};

    bool operator==(const CartItemScreenKey&) const = default;
};

inline size_t qHash(const CartItemScreenKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.existingItemId.value_or(QString()), key.existingItemId.has_value(), key.productId);
}

// Starts a change of the cart without waiting: it goes on when the screen that started it has
// gone, and a refusal reaches the application's error handler.
void startCartChange(ProviderContainer& container, QCoro::Task<void>&& change);

// The price of a chosen option: its own price, or for an amount option the amount typed (taken
// off the line for the negative marker); none while no amount is typed.
std::optional<double> cartOptionPrice(const ProductOption& option, std::optional<double> amount);

// The chosen options in the product's order: each top-level option and its choices share a key,
// its sort order when not 0, else its place; unknown ids last. Equal keys keep their order.
QList<CartItemOption> sortOptionsToMatchProduct(QList<CartItemOption> options, const Product& product);

class CartItemScreenController : public Notifier<AsyncValue<CartItem>> {
public:
    static constexpr double noKey = 999999;

    // Makes the first value. An existing line starts from the cart's line with its id (the
    // given copy when the cart has none); a new line from the product, with the current site's
    // adjustments for its category; without a site it fails. Once made, a later call keeps the
    // line as it is and only takes the newer product for ordering options.
    void build(const std::optional<CartItem>& existingItem, const std::optional<Product>& newItemFromProduct);

    void setQuantity(double quantity);
    void setNote(std::optional<QString> note);
    void setDiscount(std::optional<double> discount, DiscountType type);
    void setCourse(std::optional<Course> course);
    void setVariant(const Product& product, const ProductVariant& variant);
    // One change of an option button: `previousValue` leaves the line, `newValue` (the group or
    // one of its choices) joins it priced by `amount` where it is an amount option.
    void setModifier(std::optional<QString> previousValue, std::optional<QString> newValue,
                     std::optional<double> amount, const ProductOption& group);
    void removePositiveAdjustments();

    // The line now, none before the first value.
    std::optional<CartItem> line() const;
    // The last amount staff typed for a price on this line (an amount option of a product that
    // is not one of the system's own), none when none was typed.
    std::optional<double> typedPrice() const { return m_typedPrice; }

protected:
    AsyncValue<CartItem> build(Ref&) override { return AsyncValue<CartItem>::loading(); }

private:
    // Publishes `line` as it is, without the working values.
    void publishLine(const CartItem& line);
    // Writes the working values into the line, prices it, publishes it and hands it to the cart,
    // with `typed` when this change typed a price.
    void republish(std::optional<double> typed = std::nullopt);

    std::optional<Product> m_product;
    double m_quantity = 1;
    std::optional<QString> m_note;
    std::optional<double> m_discount;
    DiscountType m_discountType = DiscountType::percent;
    QList<CartItemOption> m_options;
    std::optional<double> m_typedPrice;
};

// Kept while a drawer watches it.
extern const NotifierProviderFamily<CartItemScreenController, CartItemScreenKey> cartItemScreenControllerProvider;

// The drawer's note field is open although the line has no note; its price details are open.
// Both last as long as the application, so the details stay open from one line to the next.
inline const NotifierProvider<CartFlagNotifier> showItemNoteProvider;
inline const NotifierProvider<CartFlagNotifier> showItemDetailsProvider;

}  // namespace brelvo
