/*
 * Compares the cart with the copy of what the kitchen was last sent, and works out what to make
 * and what to cancel. docketDelta matches lines by id and then compares their words and
 * quantities. After printing, sentAfter builds the next sent list from the same two lists and the
 * ids that failed, and that list is the baseline for the following delta. Both skip system
 * products, which therefore never enter the sent list through a cart line.
 */
#include "features/pos/model/docket_delta.h"

#include "features/products/model/system_products.h"
#include "utils/double_extensions.h"

#include <QHash>

namespace brelvo {

namespace {

bool isKitchenGoods(const CartItem& line)
{
    return !SystemProducts::isSystemProduct(line.productId.value_or(QString()));
}

// A cart line without a quantity is one, as the line total counts it; an unset quantity in the
// kitchen copy means nothing was sent.
double kitchenQuantity(const CartItem& line)
{
    return line.quantity.value_or(1);
}

double sentQuantityOf(const CartItem& kitchenLine)
{
    return kitchenLine.quantity.value_or(0);
}

// With duplicate ids the last line wins. Lines without an id share one key, so they can't be told
// apart.
QHash<QString, CartItem> indexById(const QList<CartItem>& sent)
{
    QHash<QString, CartItem> byId;
    for (const CartItem& line : sent)
        byId.insert(line.id.value_or(QString()), line);
    return byId;
}

}  // namespace

CartItem kitchenCopy(const CartItem& line, std::optional<double> quantity)
{
    CartItem copy;
    copy.id = line.id;
    copy.productId = line.productId;
    copy.categoryId = line.categoryId;
    copy.name = line.name;
    copy.staffName = line.staffName;
    copy.note = line.note;
    // An explicit quantity lets docketDelta print just the change instead of the line's full
    // count.
    copy.quantity = quantity ? *quantity : kitchenQuantity(line);
    for (const CartItemOption& option : line.options)
        copy.options.append(CartItemOption{option.id, option.name, option.staffName, std::nullopt});
    copy.variantLabel = line.variantLabel;
    copy.course = line.course;
    return copy;
}

// Two lines with equal words read the same to the kitchen. Quantity is left out because
// docketDelta compares it separately, and a new count alone must not reprint the whole line.
QString kitchenWords(const CartItem& line)
{
    QStringList parts{line.staffLabel(), line.course ? dbName(*line.course) : QString()};
    for (const CartItemOption& option : line.options) {
        if (option.staffName && !option.staffName->trimmed().isEmpty())
            parts.append(*option.staffName);
        else
            parts.append(option.name.value_or(QString()));
    }
    parts.append(line.note.value_or(QString()));
    // The separator keeps neighbouring parts apart: "ab" with "c" and "a" with "bc" would
    // otherwise join to the same text.
    return parts.join(QChar(u'\0'));
}

DocketDelta docketDelta(const QList<CartItem>& items, const QList<CartItem>& sent)
{
    const QHash<QString, CartItem> sentById = indexById(sent);
    DocketDelta delta;
    QSet<QString> present;
    for (const CartItem& line : items) {
        if (!isKitchenGoods(line))
            continue;
        const QString id = line.id.value_or(QString());
        // Recorded before the quantity is looked at, so that a line now at zero is cancelled once
        // here and not again by the loop over the sent lines.
        present.insert(id);
        const double quantity = kitchenQuantity(line);
        const auto previous = sentById.constFind(id);
        if (previous == sentById.constEnd()) {
            if (quantity > 0)
                delta.added.append(kitchenCopy(line));
            continue;
        }
        const double sentQuantity = sentQuantityOf(*previous);
        if (kitchenWords(*previous) == kitchenWords(line)) {
            // Rounding drops binary residue that would otherwise print as a tiny change. Sent 2
            // and now 5 adds 3; sent 5 and now 2 cancels 3.
            const double change = roundToPrecision(quantity - sentQuantity, 0.01);
            if (change > 0)
                delta.added.append(kitchenCopy(line, change));
            else if (change < 0)
                delta.cancelled.append(kitchenCopy(*previous, -change));
            continue;
        }
        // The wording changed, so the old work is cancelled in full and the new ordered in full,
        // even at the same quantity.
        if (sentQuantity > 0)
            delta.cancelled.append(*previous);
        if (quantity > 0)
            delta.added.append(kitchenCopy(line));
    }
    // What is left are lines taken out of the cart since the last docket.
    for (const CartItem& previous : sent) {
        if (!present.contains(previous.id.value_or(QString())) && sentQuantityOf(previous) > 0)
            delta.cancelled.append(previous);
    }
    return delta;
}

// A printed line takes its present state; a failed one keeps what the kitchen last knew, so the
// next delta brings up the same difference again. A failed line that was never sent is left out
// and will be added in full.
QList<CartItem> sentAfter(const QSet<QString>& notPrinted, const QList<CartItem>& items, const QList<CartItem>& sent)
{
    const QHash<QString, CartItem> sentById = indexById(sent);
    QList<CartItem> result;
    QSet<QString> seen;
    for (const CartItem& line : items) {
        if (!isKitchenGoods(line))
            continue;
        const QString id = line.id.value_or(QString());
        seen.insert(id);
        if (!notPrinted.contains(id)) {
            if (kitchenQuantity(line) > 0)
                result.append(kitchenCopy(line));
        } else if (const auto previous = sentById.constFind(id); previous != sentById.constEnd()) {
            result.append(*previous);
        }
    }
    // A removed line stays only if its cancellation failed to print; otherwise the kitchen knows,
    // and it is forgotten.
    for (const CartItem& previous : sent) {
        const QString id = previous.id.value_or(QString());
        if (!seen.contains(id) && notPrinted.contains(id))
            result.append(previous);
    }
    return result;
}

}  // namespace brelvo
