/*
 * Turns a supplier's loaded lists into the three blocks their page shows, fetching nothing itself.
 * supplierRecordsOf first keeps this supplier's received purchases, and the supplies and
 * deliveries blocks both work from that one list. Checks are matched by name, purchases and stock
 * by supplier id.
 */
#include "features/inventory/services/suppliers/supplier_records_view.h"

#include "features/food_safety/services/supplier_checks.h"

#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

// Caps the lines of checks and deliveries; supplies are listed in full.
constexpr int kSupplierRecordsShown = 10;

// An invalid time gives an empty text. 09:05 UTC in a zone two hours ahead reads 11:05.
QString supplierLocalTime(const QDateTime& at, const QTimeZone& zone)
{
    return at.isValid() ? at.toTimeZone(zone).toString(QStringLiteral("dd MMM yyyy, HH:mm")) : QString();
}

SupplierRecordBlock checksOf(const SupplierRecordsInputs& inputs)
{
    if (!inputs.checks)
        return {.loading = true};
    QList<FormEntry> matching;
    // Nothing sorts the checks here: the lines are the first ten matches in the order given, while
    // the note counts them all, so 23 matches give "23 in the last year." over 10 lines.
    for (const FormEntry& entry : *inputs.checks)
        if (inputs.supplier.answersTo(SupplierChecks::supplierNameIn(entry)))
            matching.append(entry);
    SupplierRecordBlock block{.note = matching.isEmpty()
                                          ? QStringLiteral("No food safety records name them in the last year.")
                                          : QString::number(matching.size()) + QStringLiteral(" in the last year.")};
    for (const FormEntry& entry : matching.mid(0, kSupplierRecordsShown))
        block.lines.append(
            {.key = entry.id, .title = supplierLocalTime(entry.submittedAt, inputs.zone), .subtitle = entry.formName});
    return block;
}

SupplierRecordBlock suppliesOf(const SupplierRecordsInputs& inputs, const QList<Purchase>& received)
{
    const QString& id = inputs.supplier.id;
    // An item counts as supplied if a received line brought it or if its own entries name the
    // supplier. The set keeps repeat deliveries of an item from mattering.
    QSet<QString> delivered;
    for (const Purchase& purchase : received)
        for (const PurchaseLine& line : purchase.lines)
            delivered.insert(line.itemId);
    QList<StockItem> supplied;
    if (inputs.items)
        for (const StockItem& item : *inputs.items)
            if (delivered.contains(item.id)
                || std::any_of(item.supplierItems.begin(), item.supplierItems.end(),
                               [&](const SupplierItem& entry) { return entry.supplierId == id; }))
                supplied.append(item);
    std::sort(supplied.begin(), supplied.end(),
              [](const StockItem& a, const StockItem& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    SupplierRecordBlock block;
    if (supplied.isEmpty())
        block.note =
            QStringLiteral("Nothing yet. Each delivery from them adds what came, with their code if you type it.");
    for (const StockItem& item : std::as_const(supplied)) {
        QStringList parts;
        // Only the first entry for this supplier is read; an item known from deliveries alone has
        // none and keeps an empty subtitle.
        for (const SupplierItem& entry : item.supplierItems) {
            if (entry.supplierId != id)
                continue;
            if (entry.supplierSku && !entry.supplierSku->isEmpty())
                parts.append(QStringLiteral("Code ") + *entry.supplierSku);
            if (entry.packName)
                parts.append(QStringLiteral("Comes as ") + *entry.packName);
            break;
        }
        block.lines.append({.key = item.id, .title = item.name, .subtitle = parts.join(QStringLiteral(" · "))});
    }
    return block;
}

SupplierRecordBlock deliveriesOf(const SupplierRecordsInputs& inputs, QList<Purchase> received)
{
    // Asked of the inputs, not of received, which is empty both while loading and when nothing
    // came.
    if (!inputs.purchases)
        return {.loading = true};
    // Latest first by comparing the ISO text, which follows time when the stamps share one format
    // and offset; a purchase without a stamp sorts last.
    std::sort(received.begin(), received.end(), [](const Purchase& a, const Purchase& b) {
        return a.receivedAt.value_or(QString()) > b.receivedAt.value_or(QString());
    });
    SupplierRecordBlock block;
    if (received.isEmpty())
        block.note = QStringLiteral("None received from them lately.");
    for (const Purchase& purchase : received.mid(0, kSupplierRecordsShown))
        block.lines.append({.key = purchase.id,
                            .title = supplierLocalTime(QDateTime::fromString(purchase.receivedAt.value_or(QString()),
                                                                             Qt::ISODateWithMs),
                                                       inputs.zone),
                            .subtitle = purchase.invoiceNumber && !purchase.invoiceNumber->isEmpty()
                                            ? QStringLiteral("Invoice ") + *purchase.invoiceNumber
                                            : QString(),
                            .figure = inputs.money ? inputs.money(purchase.total()) : QString()});
    return block;
}

}  // namespace

SupplierRecordsView supplierRecordsOf(const SupplierRecordsInputs& inputs)
{
    QList<Purchase> received;
    if (inputs.purchases)
        for (const Purchase& purchase : *inputs.purchases)
            if (purchase.supplierId == inputs.supplier.id && purchase.status == PurchaseStatus::received)
                received.append(purchase);
    return {.checks = checksOf(inputs),
            .supplies = suppliesOf(inputs, received),
            .deliveries = deliveriesOf(inputs, received)};
}

}  // namespace brelvo
