/*
 * Keeps working values for one cart line and turns each edit into a newly priced line. A setter
 * changes a working value and calls republish, which writes the working values over the published
 * line, prices it, publishes it and starts the cart service's change without waiting. Course,
 * variant and adjustments have no working value, so their setters write them into the published
 * line first, and republish picks them up from there. build fills the working values from the
 * starting line, so it comes before the edits.
 */
#include "features/pos/services/cart_item_screen_controller.h"

#include "core/app_tasks.h"
#include "core/session/current_site.h"
#include "features/pos/model/till_line.h"
#include "features/pos/services/cart_service.h"
#include "features/products/model/system_products.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace brelvo {

namespace {

// The task is taken by value, so this coroutine's frame owns it until it ends, whatever becomes of
// the screen that started it.
QCoro::Task<void> reportedCartChange(QCoro::Task<void> change)
{
    try {
        co_await std::move(change);
    } catch (...) {
        reportInterfaceError(std::current_exception(), "CartItemScreenController");
    }
}

// An amount option chosen before an amount is typed still joins the line, without a price.
CartItemOption chosen(const ProductOption& option, std::optional<double> amount)
{
    return CartItemOption{.id = option.id, .name = option.name, .price = cartOptionPrice(option, amount)};
}

}  // namespace

void startCartChange(ProviderContainer& container, QCoro::Task<void>&& change)
{
    container.read(appTasksProvider).start(reportedCartChange(std::move(change)));
}

std::optional<double> cartOptionPrice(const ProductOption& option, std::optional<double> amount)
{
    if (!option.isEditorValModifier())
        return option.price;
    if (!amount)
        return std::nullopt;
    // The sign is flipped, not forced: 5 typed for a negative option gives -5.
    return option.userInputExpectedAsNegative() ? -*amount : *amount;
}

QList<CartItemOption> sortOptionsToMatchProduct(QList<CartItemOption> options, const Product& product)
{
    QHash<QString, double> keys;
    for (qsizetype i = 0; i < product.options.size(); ++i) {
        const ProductOption& group = product.options[i];
        // Sort orders and places share one scale: groups with sort orders 0, 5 and 0 at places 0,
        // 1 and 2 get the keys 0, 5 and 2, so the third group's options come before the second's.
        const double key = group.sortOrder != 0 ? group.sortOrder : static_cast<double>(i);
        keys.insert(group.id, key);
        for (const ProductOption& choice : group.options)
            keys.insert(choice.id, key);
    }
    const auto keyOf = [&keys](const CartItemOption& option) {
        return keys.value(option.id.value_or(QString()), CartItemScreenController::noKey);
    };
    // The sort has to be stable, because the choices of one group share a key and would otherwise
    // have no set order.
    std::stable_sort(options.begin(), options.end(),
                     [&keyOf](const CartItemOption& a, const CartItemOption& b) { return keyOf(a) < keyOf(b); });
    return options;
}

void CartItemScreenController::build(const std::optional<CartItem>& existingItem,
                                     const std::optional<Product>& newItemFromProduct)
{
    if (newItemFromProduct)
        m_product = newItemFromProduct;
    // The product is taken above this check, so a later call still brings a newer one, while the
    // working values below are filled only during loading and edits are not overwritten.
    if (!state().isLoading())
        return;
    CartItem line;
    if (existingItem) {
        line = *existingItem;
        // The pointer is null while the provider has no value; the optional behind it is empty
        // when there is no cart. Both leave the given copy in use.
        const std::optional<Cart>* current = ref().read(cartProvider).latestValue();
        if (current && *current) {
            for (const CartItem& item : (*current)->items) {
                if (item.id == existingItem->id)
                    line = item;
            }
        }
    } else {
        const std::optional<Site>* site = ref().read(currentSiteProvider).latestValue();
        if (!site || !*site) {
            // Failures become the state instead of being thrown, so whoever watches the line can
            // show them.
            setState(AsyncValue<CartItem>::error(
                std::make_exception_ptr(std::runtime_error("No current site to make the line for"))));
            return;
        }
        if (!newItemFromProduct) {
            setState(AsyncValue<CartItem>::error(std::make_exception_ptr(std::runtime_error("No product for the line"))));
            return;
        }
        const Product& product = *newItemFromProduct;
        const ShelfItem shelf{.id = product.id, .product = product, .name = product.name, .price = product.price};
        // The id is made once here and republish carries it along, so the edits of a new line all
        // go out under the same id.
        line = tillLine(shelf, *site, idGen14());
    }
    // A line without a quantity is edited as 1, but the published line keeps its missing quantity
    // until the first edit.
    m_quantity = line.quantity.value_or(1);
    m_note = line.note;
    m_discount = line.discount;
    m_discountType = line.discountType;
    m_options = line.options;
    // Not republish: opening a line neither prices it again nor sends it to the cart.
    publishLine(line);
}

// Returns a copy, which the setters can alter without touching the published state.
std::optional<CartItem> CartItemScreenController::line() const
{
    if (const CartItem* value = state().valueOrNull())
        return *value;
    return std::nullopt;
}

void CartItemScreenController::publishLine(const CartItem& line)
{
    setState(AsyncValue<CartItem>::data(line));
}

void CartItemScreenController::republish(std::optional<double> typed)
{
    // Starting from the published line keeps its id, product, variant, course and adjustments,
    // none of which has a working value.
    CartItem line = this->line().value_or(CartItem{.discountType = DiscountType::percent});
    line.quantity = m_quantity;
    line.note = m_note;
    line.discount = m_discount;
    line.discountType = m_discountType;
    line.options = m_options;
    // Priced only after the working values are in, so that the total counts this edit.
    line.price = line.totalPrice();
    publishLine(line);
    startCartChange(ref().container(), ref().read(cartServiceProvider).setItem(line, typed));
}

void CartItemScreenController::setQuantity(double quantity)
{
    m_quantity = quantity;
    republish();
}

void CartItemScreenController::setNote(std::optional<QString> note)
{
    m_note = std::move(note);
    republish();
}

void CartItemScreenController::setDiscount(std::optional<double> discount, DiscountType type)
{
    m_discount = discount;
    m_discountType = type;
    republish();
}

void CartItemScreenController::setCourse(std::optional<Course> course)
{
    CartItem line = this->line().value_or(CartItem{});
    line.course = course;
    publishLine(line);
    republish();
}

// Name and base price are replaced by the variant's; quantity, note, discount and options stay as
// they were.
void CartItemScreenController::setVariant(const Product& product, const ProductVariant& variant)
{
    const ShelfItem shelf = shelfItemOfVariant(product, variant);
    CartItem line = this->line().value_or(CartItem{});
    line.name = shelf.name;
    line.basePrice = shelf.price;
    line.variantId = variant.id;
    line.variantLabel = variant.label();
    publishLine(line);
    republish();
}

void CartItemScreenController::setModifier(std::optional<QString> previousValue, std::optional<QString> newValue,
                                           std::optional<double> amount, const ProductOption& group)
{
    // Giving the same id as previous and new value changes an amount: the old option goes and a
    // newly priced one joins.
    if (previousValue) {
        m_options.removeIf([&previousValue](const CartItemOption& option) { return option.id == *previousValue; });
    }
    // Stays null when the new value is neither the group nor one of its choices; then nothing
    // joins, but the line is still republished.
    const ProductOption* picked = nullptr;
    if (newValue) {
        if (*newValue == group.id) {
            picked = &group;
        } else {
            for (const ProductOption& choice : group.options) {
                if (choice.id == *newValue) {
                    picked = &choice;
                    break;
                }
            }
        }
        if (picked)
            m_options.push_back(chosen(*picked, amount));
    }
    if (m_product)
        m_options = sortOptionsToMatchProduct(m_options, *m_product);
    // A price typed over the product's own; the system's products (account credit, vouchers,
    // refunds) take a typed amount by design.
    std::optional<double> typed;
    // A line opened from the cart may have no product here, so its own product id serves for the
    // system product check.
    const std::optional<QString> productId =
        m_product ? std::optional(m_product->id) : line().value_or(CartItem{}).productId;
    if (picked && picked->isEditorValModifier() && amount
        && !(productId && SystemProducts::isSystemProduct(*productId))) {
        typed = cartOptionPrice(*picked, amount);
        // The field outlasts this change, while `typed` goes to the cart with this change only: a
        // later setQuantity passes none.
        m_typedPrice = typed;
    }
    republish(typed);
}

void CartItemScreenController::removePositiveAdjustments()
{
    CartItem line = this->line().value_or(CartItem{});
    // An adjustment without a percent counts as 0 and stays: of +10, -5 and none, only +10 goes.
    line.adjustments.removeIf([](const CartItemAdjustment& adjustment) { return adjustment.percent.value_or(0) > 0; });
    publishLine(line);
    republish();
}

const NotifierProviderFamily<CartItemScreenController, CartItemScreenKey> cartItemScreenControllerProvider{AutoDispose};

}  // namespace brelvo
