/*
 * Builds tickets from products and describes the label sheets they can be printed on. Both ticket
 * builders expand products through shelfItemsOf and fill the fields through ticketOf, so an item
 * gives the same ticket by either route. The sheet methods work from one static table and do their
 * geometry in millimetres.
 */
#include "features/labels/model/shelf_ticket.h"

#include "features/products/model/system_products.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace brelvo {

namespace {

ShelfTicket ticketOf(const ShelfItem& item)
{
    std::optional<QString> variant;
    if (item.variant)
        variant = item.variant->label();
    return {item.id, item.product.name, variant, item.price, item.barcode};
}

}  // namespace

QList<ShelfTicket> ShelfTicket::forProducts(const QList<Product>& products)
{
    QList<ShelfTicket> tickets;
    for (const Product& product : products) {
        for (const ShelfItem& item : shelfItemsOf(product))
            tickets.append(ticketOf(item));
    }
    return tickets;
}

QList<ShelfTicket> ShelfTicket::forStockItems(const QStringList& stockItemIds, const QList<Product>& products)
{
    // Should two items share an id, the later one replaces the earlier.
    QHash<QString, ShelfItem> byId;
    for (const Product& product : products) {
        for (const ShelfItem& item : shelfItemsOf(product))
            byId.insert(item.id, item);
    }
    QList<ShelfTicket> tickets;
    QSet<QString> taken;
    for (const QString& id : stockItemIds) {
        const auto found = byId.constFind(id);
        // Ids that match no shelf item are passed over silently, so the result can be shorter than
        // the request.
        if (found == byId.constEnd() || taken.contains(id))
            continue;
        taken.insert(id);
        tickets.append(ticketOf(*found));
    }
    return tickets;
}

QString labelLayoutText(LabelLayout layout)
{
    switch (layout) {
    case LabelLayout::shelfTicket: return QStringLiteral("Shelf ticket");
    case LabelLayout::sticker: return QStringLiteral("Sticker");
    case LabelLayout::barcodeOnly: return QStringLiteral("Barcode only");
    }
    return {};
}

const QList<LabelSheet>& LabelSheet::all()
{
    // LabelSheet::of uses the kind's value as an index, so the rows must stay in the order of the
    // Kind enum.
    static const QList<LabelSheet> sheets{
        {Kind::l7651, QStringLiteral("Avery L7651"), 5, 13, 38.1, 21.2, 4.75, 10.7, 40.6, 21.2},
        {Kind::l7160, QStringLiteral("Avery L7160"), 3, 7, 63.5, 38.1, 7.25, 15.15, 66.04, 38.1},
    };
    return sheets;
}

const LabelSheet& LabelSheet::of(Kind kind)
{
    return all()[int(kind)];
}

QPointF LabelSheet::position(int index) const
{
    const int n = slotCount();
    // In C++ the remainder of a negative number is negative, so n is added and reduced again: with
    // 65 slots, -1 becomes 64 and 66 becomes 1.
    const int slot = ((index % n) + n) % n;
    // Slots fill a row before moving down. On the five-column sheet slot 7 is column 2 of row 1,
    // at 85.95 and 31.9 mm.
    return {leftMm + (slot % columns) * pitchXMm, topMm + (slot / columns) * pitchYMm};
}

QString millimetreText(double value)
{
    // The bound keeps the value well inside what a qint64 can hold before it is converted.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace brelvo
