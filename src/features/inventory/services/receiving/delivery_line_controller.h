#pragma once

// The save behind the delivery line sheet's button: nothing without a positive quantity, a line
// without a cost posted at the last known one only when staff say so, and the item's tax rate
// stored only when asked to remember it. Widget-free: the sheet renders the draft and answers
// through `DeliveryLineScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "core/tax_providers.h"
#include "features/inventory/services/receiving/delivery_line_draft.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/id_gen.h"

#include <QDate>
#include <QScopeGuard>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The alert a line without a cost raises: an offer of the last known cost, or only an "OK".
struct DeliveryLineNoCostAlert {
    QString title;
    QString message;
    bool offersLastCost = false;

    bool operator==(const DeliveryLineNoCostAlert&) const = default;
};

// What the sheet holds beside the draft, read when the line is made.
struct DeliveryLineExtras {
    bool rememberRate = false;
    QString batchCode;
    std::optional<QDate> bestBefore;
    QString supplierSku;
};

// What the controller asks of the sheet it serves.
class DeliveryLineScreenPort {
public:
    virtual ~DeliveryLineScreenPort() = default;
    // True only when staff chose the last known cost.
    virtual QCoro::Task<bool> askNoCost(const DeliveryLineNoCostAlert& alert) = 0;
    virtual DeliveryLineExtras extras() const = 0;
    virtual void saved(const PurchaseLine& line) = 0;
};

class DeliveryLineController {
public:
    DeliveryLineController(ProviderContainer& container, DeliveryLineInputs inputs, DeliveryLineScreenPort& screen)
        : m_container(container),
          m_draft(std::move(inputs), container.read(taxRatesProvider).defaultRate()),
          m_screen(screen)
    {
    }

    DeliveryLineDraft& draft() { return m_draft; }
    const DeliveryLineDraft& draft() const { return m_draft; }
    bool isSaving() const { return m_saving; }

    // The alert for a line typed without a cost.
    DeliveryLineNoCostAlert noCostAlert() const
    {
        const StockItem& item = m_draft.inputs().item;
        if (const std::optional<double> last = m_draft.lastKnownCost())
            return {QStringLiteral("This line has no cost"),
                    QStringLiteral("Post it at the last known cost, $") + formatUnitCost(*last)
                        + QStringLiteral(" per ") + label(item.baseUnit) + QStringLiteral("?"),
                    true};
        return {QStringLiteral("This line needs a cost"),
                item.name
                    + QStringLiteral(" has never been received at a price, so there is nothing "
                                     "to fall back on. Type what it cost."),
                false};
    }

    // After `alive` is cancelled (the sheet went) nothing more is touched.
    QCoro::Task<void> save(CancellationToken alive)
    {
        const std::optional<double> base = m_draft.qtyBase();
        if (m_saving || !base || *base <= 0)
            co_return;
        m_saving = true;
        const auto done = qScopeGuard([this, alive] {
            if (alive)
                m_saving = false;
        });
        std::optional<double> accepted;
        if (!m_draft.unitCost()) {
            const DeliveryLineNoCostAlert alert = noCostAlert();
            const bool useLast = co_await m_screen.askNoCost(alert);
            if (!alive || !alert.offersLastCost || !useLast)
                co_return;
            accepted = m_draft.lastKnownCost();
        }
        const DeliveryLineExtras extras = m_screen.extras();
        const StockItem& item = m_draft.inputs().item;
        if (extras.rememberRate && item.taxRate != std::optional<double>(m_draft.taxRate)) {
            StockItem remembered = item;
            remembered.taxRate = m_draft.taxRate;
            co_await m_container.read(stockItemsCachedRepositoryProvider).save(std::move(remembered));
            if (!alive)
                co_return;
        }
        m_screen.saved(m_draft.line(idGen8(), accepted, extras.batchCode, extras.bestBefore, extras.supplierSku));
    }

private:
    ProviderContainer& m_container;
    DeliveryLineDraft m_draft;
    DeliveryLineScreenPort& m_screen;
    bool m_saving = false;
};

}  // namespace brelvo
