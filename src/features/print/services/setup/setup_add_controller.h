#pragma once

// The steps behind the registers and printers screen's add menu: each shows the view the new
// thing lands in, runs the dialog that adds it and then scrolls to its card; receipts first ask
// which register (when there are two or more in use) and then which printer. Widget-free: the
// screen answers through `SetupAddPort`.

#include "base/async/cancellation_token.h"
#include "features/print/model/print_job.h"
#include "features/print/model/printer_device.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

enum class SetupView { map, registers, printers };
enum class SetupAdd { registerTill, printer, docket, receipts };

class SetupAddPort {
public:
    virtual ~SetupAddPort() = default;
    virtual void showView(SetupView view) = 0;
    // The site's registers as they read now.
    virtual QList<Register> registers() const = 0;
    virtual QCoro::Task<void> addRegister() = 0;
    virtual QCoro::Task<std::optional<PrinterDevice>> findPrinter() = 0;
    virtual QCoro::Task<std::optional<PrintJob>> newDocket() = 0;
    // The index of the register chosen, or none when dismissed.
    virtual QCoro::Task<std::optional<int>> pickRegister(QList<Register> candidates) = 0;
    virtual QCoro::Task<void> revealRegister(QString registerId) = 0;
    virtual QCoro::Task<void> revealPrinter(QString printerId) = 0;
    virtual QCoro::Task<void> pickReceiptPrinter(Register till) = 0;
};

class SetupAddController {
public:
    // Nothing more is asked of `screen` once `alive` is cancelled.
    SetupAddController(SetupAddPort& screen, CancellationToken alive) : m_screen(screen), m_alive(std::move(alive)) {}

    QCoro::Task<void> add(SetupAdd kind)
    {
        SetupAddPort& screen = m_screen;
        const CancellationToken alive = m_alive;
        switch (kind) {
        case SetupAdd::registerTill: {
            screen.showView(SetupView::registers);
            QStringList before;
            for (const Register& till : screen.registers())
                before.append(till.id);
            co_await screen.addRegister();
            if (alive.isCancelled())
                co_return;
            for (const Register& till : screen.registers())
                if (!before.contains(till.id)) {
                    co_await screen.revealRegister(till.id);
                    break;
                }
            co_return;
        }
        case SetupAdd::printer: {
            screen.showView(SetupView::printers);
            const std::optional<PrinterDevice> found = co_await screen.findPrinter();
            if (!alive.isCancelled() && found)
                co_await screen.revealPrinter(found->id);
            co_return;
        }
        case SetupAdd::docket: {
            screen.showView(SetupView::printers);
            const std::optional<PrintJob> job = co_await screen.newDocket();
            if (!alive.isCancelled() && job && !job->printerIds.isEmpty())
                co_await screen.revealPrinter(job->printerIds.first());
            co_return;
        }
        case SetupAdd::receipts: {
            screen.showView(SetupView::registers);
            const std::optional<Register> till = co_await receiptsRegister();
            if (alive.isCancelled() || !till)
                co_return;
            co_await screen.revealRegister(till->id);
            if (!alive.isCancelled())
                co_await screen.pickReceiptPrinter(*till);
            co_return;
        }
        }
    }

private:
    // The register in use that receipts are added for: the one there is, or the one picked.
    QCoro::Task<std::optional<Register>> receiptsRegister()
    {
        QList<Register> candidates;
        for (const Register& till : m_screen.registers())
            if (!till.switchedOff)
                candidates.append(till);
        if (candidates.isEmpty())
            co_return std::nullopt;
        if (candidates.size() == 1)
            co_return candidates.first();
        const std::optional<int> picked = co_await m_screen.pickRegister(candidates);
        if (!picked || *picked < 0 || *picked >= candidates.size())
            co_return std::nullopt;
        co_return candidates[*picked];
    }

    SetupAddPort& m_screen;
    CancellationToken m_alive;
};

}  // namespace brelvo
