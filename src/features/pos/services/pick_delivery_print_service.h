#pragma once

// The day's working lists on this register's kitchen printers: a pick list adding up how many
// of each product the orders need, and a delivery list with one block per delivery order. Every
// text goes through the ESC/POS builder, which strips control bytes other than line feed, so a
// web order's customer text never reaches the printer as a command.

#include "base/clock.h"
#include "base/di/provider.h"
#include "features/pos/model/cart.h"
#include "features/print/model/print_setup.h"
#include "features/print/model/print_surface.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

struct PickListLine {
    QString productId;
    QString name;
    std::optional<QString> categoryId;
    double quantity = 0;

    QString toString() const;
    bool operator==(const PickListLine&) const = default;
};

struct DeliveryListEntry {
    QString orderId;
    std::optional<QString> customerName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<Address> address;
    std::optional<QString> wantedBy;
    std::optional<QString> deliveryDate;
    QString itemSummary;

    QString toString() const;
    bool operator==(const DeliveryListEntry&) const = default;
};

// Lines of system products are left out; lines of one product (or, without an id, one label)
// are added up; sorted by name in UTF-16 code units.
QList<PickListLine> buildPickListLines(const QList<Cart>& orders);
// The delivery orders, in the order given.
QList<DeliveryListEntry> buildDeliveryListEntries(const QList<Cart>& orders);

// The two layouts; `today` gives the printed date and its time zone.
void writePickList(PrintSurface& surface, const QList<PickListLine>& lines, const QDateTime& today);
void writeDeliveryList(PrintSurface& surface, const QList<DeliveryListEntry>& entries, const QDateTime& today);

class PickDeliveryPrintService {
public:
    // What the service reads at each print: the setup's docket targets of this register.
    PickDeliveryPrintService(std::function<QList<PrintTarget>()> docketTargets, Clock& clock);

    // Each completes when every printer was served, and fails with "Print failed with: " and
    // the result's text at the first printer that cannot be reached; later ones are not tried.
    QCoro::Task<void> printPickList(QList<Cart> orders);
    QCoro::Task<void> printDeliveryList(QList<Cart> orders);

private:
    QCoro::Task<void> printOn(PrinterDevice printer, std::function<void(PrintSurface&)> write);

    std::function<QList<PrintTarget>()> m_docketTargets;
    Clock& m_clock;
};

std::shared_ptr<PickDeliveryPrintService> makePickDeliveryPrintService(Ref& ref);
// Built again when the current site changes.
inline const Provider<PickDeliveryPrintService> pickDeliveryPrintServiceProvider{&makePickDeliveryPrintService};

}  // namespace brelvo
