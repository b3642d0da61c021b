/*
 * Turns the screen's actions into stored settings, printer jobs and PDFs. print() copies what the
 * job needs, picks a way by the target's kind and passes a closure to run(), which sets the busy
 * flag and starts the closure in the task scope. Printer jobs go through send(), which reports
 * success or offers a retry; PDFs go through handPdf() and then hand(), which shares the bytes.
 * send() and hand() check their cancellation token after the wait, before they touch the screen
 * again.
 */
#pragma once

// What the labels screen's actions do, behind the screen's `LabelsScreenPort`: a typed size or
// nudge is stored or put back with its range; "Print" sends the tickets to a label or receipt
// printer (a failure stays, with "Retry") or makes a page or sheet and hands it to the share
// sheet, as does "Print a test sheet". One print at a time. Widget-free.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/labels/services/label_outputs.h"
#include "features/labels/services/label_pdfs.h"
#include "features/labels/services/label_preferences.h"
#include "features/labels/services/labels_view.h"
#include "utils/currency_formatter.h"
#include "utils/decimal_text.h"
#include "utils/error_handlers.h"
#include "utils/share_sheet.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>

namespace brelvo {

// Calls come straight from a commit and also later, when a print ends. The controller keeps only a
// reference, so the screen must outlive it.
class LabelsScreenPort {
public:
    virtual ~LabelsScreenPort() = default;
    // A print started or ended: the screen draws itself again.
    virtual void busyChanged() = 0;
    // A notice that goes by itself.
    virtual void notify(QString text) = 0;
    // A failure that stays until dismissed, with "Retry".
    virtual void notifyWithRetry(QString text, std::function<void()> retry) = 0;
    // A typed size or nudge was refused: the fields show the kept one again.
    virtual void showSize(TicketSize size) = 0;
    virtual void showNudge(LabelNudge nudge) = 0;
    // Hands a made PDF to the user; throws only on a real failure.
    virtual QCoro::Task<ShareResult> share(QByteArray pdf, QString fileName) = 0;
};

// The printers the tickets go to; tests give their own.
struct LabelSenders {
    // The clock goes in by reference, so it has to live until the returned task is done.
    std::function<QCoro::Task<void>(int copies, LabelLayout, PriceFormatter, PrinterDevice, TicketSize,
                                    QList<ShelfTicket>, Clock&)>
        receipt = [](int copies, LabelLayout layout, PriceFormatter prices, PrinterDevice printer, TicketSize size,
                     QList<ShelfTicket> tickets, Clock& clock) {
            return ShelfTicketReceiptPrinter::print(copies, layout, std::move(prices), std::move(printer), size,
                                                    std::move(tickets), clock);
        };
    // The order of arguments differs from `receipt`: prices and printer come first, and the copies
    // follow the layout.
    std::function<QCoro::Task<void>(PriceFormatter, PrinterDevice, QList<ShelfTicket>, LabelLayout, int copies, Clock&)>
        labelPrinter = [](PriceFormatter prices, PrinterDevice printer, QList<ShelfTicket> tickets, LabelLayout layout,
                          int copies, Clock& clock) {
            return LabelPrinterOutput::print(std::move(prices), std::move(printer), std::move(tickets), layout, copies,
                                             clock);
        };
};

// Serves one list of tickets, given at construction. The stored size and nudge are not kept here
// but read from the container at each use.
class LabelsController {
public:
    static constexpr int maxCopies = 999;

    // The handler given to the task scope gets what run() rethrows. Failures of printing and
    // sharing become notices before that, so a failure to build a PDF is the kind that arrives
    // here.
    LabelsController(LabelsScreenPort& screen, ProviderContainer& container, QList<ShelfTicket> tickets, Clock& clock,
                     LabelSenders senders = {})
        : m_screen(screen),
          m_container(container),
          m_tickets(std::move(tickets)),
          m_clock(clock),
          m_senders(std::move(senders)),
          m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "LabelsScreen"); })
    {
    }

    bool busy() const { return m_busy; }

    // "How many of each" as typed: a whole number from 1 to 999, else 1.
    static int copiesEach(const QString& typed)
    {
        // toInt() fails on "2.5", on words and on numbers too large for an int, and these give 1.
        // "0" and "-3" do parse and are raised to 1, while "5000" comes down to 999.
        bool ok = false;
        const int copies = typed.trimmed().toInt(&ok);
        return ok ? std::clamp(copies, 1, maxCopies) : 1;
    }

    // A field that cannot be read keeps its current value: with 70 × 25 kept, an unreadable length
    // and a height of 30 give 70 × 30.
    void commitSize(const QString& width, const QString& height)
    {
        const TicketSize current = m_container.read(ticketSizeProvider);
        const TicketSize typed{parseDecimal(width).value_or(current.widthMm),
                               parseDecimal(height).value_or(current.heightMm)};
        if (!typed.isInRange()) {
            // The pair is refused together, so a good height goes back too when the length is out
            // of range.
            m_screen.showSize(current);
            m_screen.notify(ticketSizeRangeText());
            return;
        }
        m_container.read(ticketSizeProvider.notifier()).set(typed);
    }

    // Works like commitSize(), but reads each half with signedMm(), since a nudge may also go left
    // or up.
    void commitNudge(const QString& right, const QString& down)
    {
        const LabelNudge current = m_container.read(labelNudgeProvider);
        const LabelNudge typed{signedMm(right).value_or(current.rightMm), signedMm(down).value_or(current.downMm)};
        if (!typed.isValid()) {
            m_screen.showNudge(current);
            m_screen.notify(nudgeRangeText());
            return;
        }
        m_container.read(labelNudgeProvider.notifier()).set(typed);
    }

    // `view`: the screen as it read when "Print" was pressed.
    void print(const LabelsView& view, const QString& copiesTyped, const QString& startAtTyped)
    {
        // canPrint is true only when the view has a size, and the `*view.size` below relies on
        // that.
        if (!view.canPrint)
            return;
        const int copies = copiesEach(copiesTyped);
        const LabelLayout layout = view.layout;
        const QList<ShelfTicket> tickets = m_tickets;
        const PriceFormatter prices = priceFormatter();
        // A pointer, because the closures capture by value and must use this very clock, not a
        // copy.
        Clock* clock = &m_clock;
        // The kind tells which optional of the target is filled: the printer for the two printer
        // kinds, the sheet for a sheet.
        switch (view.target.kind) {
        case LabelTarget::Kind::receipt: {
            const PrinterDevice printer = *view.target.printer;
            const TicketSize size = *view.size;
            const auto sending = m_senders.receipt;
            // The inner closure starts a new print each time it is called. That lets "Retry" send
            // the same job again, with the copies, size and tickets of the first press.
            run([=, this] {
                return send(printer.name, labelOutput::labelsSent(tickets, copies, false),
                            [=] { return sending(copies, layout, prices, printer, size, tickets, *clock); });
            });
            return;
        }
        case LabelTarget::Kind::labelPrinter: {
            const PrinterDevice printer = *view.target.printer;
            const auto sending = m_senders.labelPrinter;
            run([=, this] {
                return send(printer.name, labelOutput::labelsSent(tickets, copies, true),
                            [=] { return sending(prices, printer, tickets, layout, copies, *clock); });
            });
            return;
        }
        case LabelTarget::Kind::page: {
            const TicketSize size = *view.size;
            handPdf([=] { return ShelfTicketPdf::build(copies, layout, prices, size, tickets); },
                    QStringLiteral("Labels.pdf"));
            return;
        }
        case LabelTarget::Kind::sheet: {
            const LabelSheet sheet = LabelSheet::of(*view.target.sheet);
            bool whole = false;
            const int typed = startAtTyped.trimmed().toInt(&whole);
            // Text that is not a whole number starts at slot 1. On a sheet of 24 slots, "0"
            // becomes 1 and "30" becomes 24.
            const int startAt = std::clamp(whole ? typed : 1, 1, sheet.slotCount());
            const LabelNudge nudge = m_container.read(labelNudgeProvider);
            handPdf([=] { return LabelSheetPdf::build(copies, layout, nudge, prices, sheet, startAt, tickets); },
                    QStringLiteral("Labels ") + sheet.label + QStringLiteral(".pdf"));
            return;
        }
        }
    }

    void printTestSheet(const LabelsView& view)
    {
        // The busy flag is tested here directly, because this action does not look at canPrint. A
        // target that is no sheet has nothing to test.
        if (m_busy || !view.target.sheet)
            return;
        const LabelSheet sheet = LabelSheet::of(*view.target.sheet);
        const LabelNudge nudge = m_container.read(labelNudgeProvider);
        handPdf([=] { return LabelSheetPdf::testSheet(nudge, sheet); },
                sheet.label + QStringLiteral(" test sheet.pdf"));
    }

    // A ticket's price in the shop's money format; none prints nothing.
    QString priceText(const std::optional<double>& price) const
    {
        // A price of 0 is still a price and gets formatted; only a missing one gives empty text.
        return price ? m_container.read(currencyFormatterProvider).format(*price) : QString();
    }

private:
    // A signed millimetre value: an optional leading "-", then a decimal with "." or ",".
    static std::optional<double> signedMm(const QString& text)
    {
        const QString trimmed = text.trimmed();
        // The sign is cut off first and put back at the end: "-1.5" is parsed as 1.5 and then
        // negated.
        const bool negative = trimmed.startsWith(u'-');
        const QString rest = negative ? trimmed.mid(1) : trimmed;
        // At most one sign, and only a minus: "--2", "-+2" and "+2" all give nothing, so
        // commitNudge() keeps the current value.
        if (rest.startsWith(u'-') || rest.startsWith(u'+'))
            return std::nullopt;
        const std::optional<double> value = parseDecimal(rest);
        if (!value)
            return std::nullopt;
        return negative ? -*value : *value;
    }

    // The function calls back into this controller, so it must not be used after the controller is
    // gone.
    PriceFormatter priceFormatter() const
    {
        return [this](std::optional<double> price) { return priceText(price); };
    }

    // A failure while building goes to the error log: only sharing failures are shown.
    void handPdf(std::function<QCoro::Task<QByteArray>()> building, QString fileName)
    {
        // Building runs outside the try block of hand(), so its failure passes through to run()
        // and on to the scope's handler.
        run([this, building = std::move(building), fileName]() -> QCoro::Task<void> {
            QCoro::Task<QByteArray> made = building();
            const QByteArray pdf = co_await std::move(made);
            QCoro::Task<void> handing = hand(pdf, fileName);
            co_await std::move(handing);
        });
    }

    void run(std::function<QCoro::Task<void>()> action)
    {
        // The flag changes before busyChanged(), here and at the end, so that a screen that asks
        // busy() during the call gets the new value.
        m_busy = true;
        m_screen.busyChanged();
        m_tasks.start([this, action = std::move(action)](CancellationToken alive) -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                // A lambda coroutine reads its captures through the closure object, so `action`
                // has to stay alive until this wait is over. The surrounding closure holds it for
                // that reason.
                QCoro::Task<void> running = action();
                co_await std::move(running);
            } catch (...) {
                // Kept for later instead of leaving at once, so that the busy flag is cleared
                // after a failure just as after a success.
                failure = std::current_exception();
            }
            // After a cancel the controller and its screen may be gone, so neither is touched.
            if (alive) {
                m_busy = false;
                m_screen.busyChanged();
            }
            if (failure)
                std::rethrow_exception(failure);
        });
    }

    // Runs inside run(). A failed print ends here as a notice and is not thrown on, so it does not
    // reach the error log.
    QCoro::Task<void> send(QString printerName, int labels, std::function<QCoro::Task<void>()> printing)
    {
        // Taken before the wait, because m_tasks itself may be gone afterwards.
        const CancellationToken alive = m_tasks.token();
        std::exception_ptr failure;
        try {
            QCoro::Task<void> sending = printing();
            co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (!failure) {
            m_screen.notify(sentText(labels, printerName));
            co_return;
        }
        const QString text = failureAfterLead(QStringLiteral("Could not print on %1: ").arg(printerName), failure);
        // A retry goes through run() again, so it sets the busy flag like a first print, and a
        // further failure offers a further retry.
        m_screen.notifyWithRetry(text, [this, printerName, labels, printing] {
            run([this, printerName, labels, printing] { return send(printerName, labels, printing); });
        });
    }

    // Follows the pattern of send(), but without a retry: a failed share gives a notice that goes
    // by itself.
    QCoro::Task<void> hand(QByteArray pdf, QString fileName)
    {
        const CancellationToken alive = m_tasks.token();
        std::exception_ptr failure;
        ShareResult shared;
        try {
            QCoro::Task<ShareResult> sharing = m_screen.share(pdf, fileName);
            shared = co_await std::move(sharing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure)
            m_screen.notify(failureAfterLead(QStringLiteral("Could not make the page: "), failure));
        else if (shared.outcome == ShareOutcome::shared)
            m_screen.notify(savedFileText(shared));
    }

    // These references are not owned: screen, container and clock must all outlive the controller.
    LabelsScreenPort& m_screen;
    ProviderContainer& m_container;
    QList<ShelfTicket> m_tickets;
    Clock& m_clock;
    LabelSenders m_senders;
    bool m_busy = false;
    // Members are destroyed in reverse order, so the scope ends its work while the flag, the
    // senders and the references are still there.
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
