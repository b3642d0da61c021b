/*
 * Turns a list of orders into two kitchen printouts, a pick list and a delivery list. In both
 * cases the orders are first reduced to plain lines or entries, then a layout function writes
 * these to a print surface, and printOn wraps that writing in connecting to and disconnecting from
 * one printer. The pick list is divided among the docket targets by category, while the delivery
 * list goes whole to each distinct printer. Printers are served one after another, and a failure
 * is thrown out of the print call.
 */
#include "features/pos/services/pick_delivery_print_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/pos/model/cart_item.h"
#include "features/pos/model/fulfilment_text.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/products/model/system_products.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

namespace {

bool blankListText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Writes an absent value as the word null, which keeps it distinct from an empty string in the
// toString texts.
QString fieldText(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

void writeListHeading(PrintSurface& surface, const QString& heading, const QDateTime& today)
{
    surface.text(heading, PrintStyles{.bold = true, .align = PrintAlign::center, .height = 2, .width = 2}, 1);
    surface.text(formatDate(today, QStringLiteral("EEE dd-MMM-yyyy")), PrintStyles{.align = PrintAlign::center}, 1);
}

void endList(PrintSurface& surface)
{
    surface.hr();
    surface.feed(1);
    surface.cut();
}

}  // namespace

QString PickListLine::toString() const
{
    // The values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a product name containing "%3" would be taken for a marker.
    return QStringLiteral("PickListLine(productId: %1, name: %2, categoryId: %3, quantity: %4)")
        .arg(productId, name, fieldText(categoryId), QString::number(quantity));
}

QString DeliveryListEntry::toString() const
{
    return QStringLiteral("DeliveryListEntry(orderId: %1, customerName: %2, phone: %3, email: %4, address: %5, "
                          "wantedBy: %6, deliveryDate: %7, itemSummary: %8)")
        .arg(orderId, fieldText(customerName), fieldText(phone), fieldText(email),
             address ? formatAddressLines(address).join(QStringLiteral(", ")) : QStringLiteral("null"),
             fieldText(wantedBy), fieldText(deliveryDate), itemSummary);
}

QList<PickListLine> buildPickListLines(const QList<Cart>& orders)
{
    // Lines stand in the order in which products first appear until the sort at the end, and lines
    // with equal names keep that order.
    QList<PickListLine> lines;
    // Maps a key to a position in `lines`. Positions stay valid when appending moves the list's
    // storage, and the sort runs after the last lookup.
    QHash<QString, qsizetype> byKey;
    for (const Cart& order : orders) {
        for (const CartItem& item : order.items) {
            const QString productId = item.productId.value_or(QString());
            if (productId.startsWith(SystemProducts::idPrefix))
                continue;
            // A blank staff name falls through to the item's name. That name is taken whenever
            // present, even if blank, so "Unknown item" appears just when there is no name at all.
            const QString label = !blankListText(item.staffName) ? *item.staffName
                                  : item.name                    ? *item.name
                                                                 : QStringLiteral("Unknown item");
            // Without a product id the label identifies the item, so two such items labelled "Gift
            // wrap" share one line.
            const QString key = productId.isEmpty() ? label : productId;
            // A missing quantity adds nothing, but the item still gets its line.
            const double quantity = item.quantity.value_or(0);
            const auto found = byKey.constFind(key);
            if (found != byKey.constEnd()) {
                // Just the quantity changes, so the label and category come from the first item
                // seen. Two orders with 2 and 3 of one product give a single line of 5.
                lines[*found].quantity += quantity;
                continue;
            }
            byKey.insert(key, lines.size());
            lines.append(PickListLine{productId, label, item.categoryId, quantity});
        }
    }
    // QString's ordering compares UTF-16 code units, so upper case sorts first.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PickListLine& a, const PickListLine& b) { return a.name < b.name; });
    return lines;
}

QList<DeliveryListEntry> buildDeliveryListEntries(const QList<Cart>& orders)
{
    QList<DeliveryListEntry> entries;
    for (const Cart& order : orders) {
        // Orders without fulfilment details are skipped too, and this check must precede the
        // dereference below.
        if (!order.fulfilment || order.fulfilment->type != FulfilmentType::delivery)
            continue;
        const Fulfilment& fulfilment = *order.fulfilment;
        entries.append(DeliveryListEntry{order.id, order.customer, fulfilment.phone, fulfilment.email,
                                         fulfilment.address, fulfilment.wantedBy, fulfilment.deliveryDate,
                                         order.itemSummary()});
    }
    return entries;
}

void writePickList(PrintSurface& surface, const QList<PickListLine>& lines, const QDateTime& today)
{
    writeListHeading(surface, QStringLiteral("PICK LIST"), today);
    surface.hr();
    for (const PickListLine& line : lines)
        surface.row(
            {PrintColumn(2, quantityAsString(line.quantity), PrintStyles{.bold = true}), PrintColumn(10, line.name)});
    endList(surface);
}

void writeDeliveryList(PrintSurface& surface, const QList<DeliveryListEntry>& entries, const QDateTime& today)
{
    writeListHeading(surface, QStringLiteral("DELIVERY LIST"), today);
    // Puts the extra blank line between blocks and not between the heading and the first block.
    bool first = true;
    for (const DeliveryListEntry& entry : entries) {
        if (!first)
            surface.feed(1);
        first = false;
        surface.hr();
        // The dash stands for an absent name; a name that is present but empty is printed as it
        // is.
        surface.text(entry.customerName ? *entry.customerName : QStringLiteral("-"),
                     PrintStyles{.bold = true, .height = 2, .width = 2});
        if (entry.phone && !entry.phone->isEmpty())
            surface.text(QStringLiteral("Ph: ") + *entry.phone);
        if (entry.email && !entry.email->isEmpty())
            surface.text(*entry.email);
        for (const QString& line : formatAddressLines(entry.address))
            surface.text(line);
        if (entry.wantedBy && !entry.wantedBy->isEmpty())
            surface.text(QStringLiteral("Wanted by: ") + *entry.wantedBy);
        // The line is left out when no date text comes back. The zone is that of `today`, the same
        // value the heading's date is printed from.
        if (const std::optional<QString> date = formatDeliveryDate(entry.deliveryDate, today.timeZone()))
            surface.text(QStringLiteral("Delivery date: ") + *date);
        surface.feed(1);
        surface.text(QStringLiteral("Items: ") + entry.itemSummary);
    }
    endList(surface);
}

// The clock is kept by reference and must outlive the service. The targets function is stored and
// called at print time, not here.
PickDeliveryPrintService::PickDeliveryPrintService(std::function<QList<PrintTarget>()> docketTargets, Clock& clock)
    : m_docketTargets(std::move(docketTargets)), m_clock(clock)
{
}

// The printer and the callback are taken by value, so they live in the coroutine frame across the
// waits. The callback itself runs in one go between connecting and disconnecting.
QCoro::Task<void> PickDeliveryPrintService::printOn(PrinterDevice printer, std::function<void(PrintSurface&)> write)
{
    EscPosPrinter escPos(paperForWidth(printer.paperWidth), m_clock);
    const PrintConnectResult connected = co_await escPos.connect(printer.ip(), printer.port());
    if (!connected.success)
        throw AppException(QStringLiteral("Print failed with: ") + connected.message());
    write(escPos);
    // The result of disconnecting has to be checked: a successful connection does not show that
    // the whole list was sent.
    const bool whole = co_await escPos.disconnect(500);
    if (!whole)
        throw AppException(QStringLiteral("Print failed with: ") + EscPosPrinter::notSentWhole());
}

QCoro::Task<void> PickDeliveryPrintService::printPickList(QList<Cart> orders)
{
    const QList<PickListLine> lines = buildPickListLines(orders);
    if (lines.isEmpty())
        co_return;
    // Taken once before the loop, so every target's list carries the same date even if printing
    // runs past midnight.
    const QDateTime today = m_clock.now();
    for (const PrintTarget& target : m_docketTargets()) {
        // A line without a category is offered under an empty category id.
        const QList<PickListLine> taken = target.itemsFor<PickListLine>(lines, [](const PickListLine& line) {
            return line.categoryId.value_or(QString());
        });
        // Without this check a target with no matching lines would get a slip with just the
        // heading.
        if (taken.isEmpty())
            continue;
        // Named first: GCC 12 mishandles temporaries made inside a co_await expression.
        std::function<void(PrintSurface&)> write = [&](PrintSurface& surface) { writePickList(surface, taken, today); };
        // The callback refers to locals of this loop pass, which is sound because the print is
        // awaited before the pass ends.
        co_await printOn(target.printer, std::move(write));
    }
}

QCoro::Task<void> PickDeliveryPrintService::printDeliveryList(QList<Cart> orders)
{
    const QList<DeliveryListEntry> entries = buildDeliveryListEntries(orders);
    if (entries.isEmpty())
        co_return;
    const QDateTime today = m_clock.now();
    // Several targets may share a printer, and the full list would then come out once per target.
    // Targets on printers A, A and B give the list [A, B].
    QList<PrinterDevice> printers;
    for (const PrintTarget& target : m_docketTargets())
        if (std::none_of(printers.cbegin(), printers.cend(),
                         [&](const PrinterDevice& printer) { return printer.id == target.printer.id; }))
            printers.append(target.printer);
    for (const PrinterDevice& printer : printers) {
        std::function<void(PrintSurface&)> write = [&](PrintSurface& surface) {
            writeDeliveryList(surface, entries, today);
        };
        co_await printOn(printer, std::move(write));
    }
}

std::shared_ptr<PickDeliveryPrintService> makePickDeliveryPrintService(Ref& ref)
{
    // The returned id is not used; the call is there for the dependency it sets up.
    ref.watch(currentSiteIdProvider);
    ProviderContainer& container = ref.container();
    // The register and print setup are looked up when the function is called, so a print uses the
    // setup of that moment. The container is captured by reference and must outlive the service.
    auto targets = [&container]() {
        const std::optional<Register> till = printingRegister(container);
        return container.read(printSetupNowProvider)
            .targets(PrintJobKind::docket, till ? std::optional<QString>(till->id) : std::nullopt);
    };
    return std::make_shared<PickDeliveryPrintService>(std::move(targets), ref.read(clockProvider));
}

}  // namespace brelvo
