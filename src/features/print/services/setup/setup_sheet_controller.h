#pragma once

// What the buttons of a printer, job or terminal sheet do: each opens its dialog through the
// sheet's `SetupSheetPort`; "Check again" asks the printer or the terminal again and says
// "Checking..." for at least 800 ms on the clock, however fast the answer came; a printer
// removed, or a terminal removed once confirmed, closes the sheet. Widget-free.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "features/print/services/setup/setup_sheet_view.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace brelvo {

class SetupSheetPort {
public:
    virtual ~SetupSheetPort() = default;
    // The check again started or ended: the sheet draws itself again.
    virtual void checkChanged() = 0;
    virtual void close() = 0;
    virtual QCoro::Task<void> findOnNetwork(PrinterDevice printer) = 0;
    virtual QCoro::Task<void> testPrint(PrinterDevice printer) = 0;
    virtual QCoro::Task<void> editPrinter(PrinterDevice printer) = 0;
    virtual QCoro::Task<void> pickReceiptPrinter(Register till) = 0;
    virtual QCoro::Task<void> newJob(PrintJobKind kind) = 0;
    virtual QCoro::Task<void> openJob(PrintJob job) = 0;
    virtual QCoro::Task<void> choosePrinter(PrintJob job, std::optional<Register> till) = 0;
    // The terminal's settings, then its check again.
    virtual QCoro::Task<void> terminalSetup(Register till) = 0;
    virtual QCoro::Task<void> testRegister(Register till) = 0;
    // Asks first; true once the printer is removed.
    virtual QCoro::Task<bool> removePrinter(PrinterDevice printer) = 0;
    // True when the action is chosen over keeping.
    virtual QCoro::Task<bool> confirm(QString title, QString text, QString keep, QString action) = 0;
    virtual QCoro::Task<void> disconnectTerminal(Register till) = 0;
    // Asks again whether this device reaches the printer.
    virtual QCoro::Task<bool> printerFound(QString address) = 0;
    // Asks the register's terminal again, and every register's on the same terminal.
    virtual QCoro::Task<void> recheckTerminal(Register till) = 0;
};

class SetupSheetController {
public:
    static constexpr std::chrono::milliseconds leastChecking{800};

    // Nothing more is asked of `sheet` once `alive` is cancelled.
    SetupSheetController(SetupSheetPort& sheet, Clock& clock, CancellationToken alive)
        : m_sheet(sheet), m_clock(clock), m_alive(std::move(alive))
    {
    }

    const SheetCheck& check() const { return m_check; }

    // `view`: the sheet as it read when the button was pressed.
    QCoro::Task<void> act(SheetAction action, SetupSheetView view)
    {
        using Does = SheetAction::Does;
        SetupSheetPort& sheet = m_sheet;
        const CancellationToken alive = m_alive;
        switch (action.does) {
        case Does::findOnNetwork: co_await sheet.findOnNetwork(*view.printer); co_return;
        case Does::checkAgain: co_await checkAgain(view); co_return;
        case Does::testPrint: co_await sheet.testPrint(*view.printer); co_return;
        case Does::editPrinter: co_await sheet.editPrinter(*view.printer); co_return;
        case Does::useForReceipts: co_await sheet.pickReceiptPrinter(*action.till); co_return;
        case Does::useForDockets: co_await sheet.newJob(PrintJobKind::docket); co_return;
        case Does::useForLabels: co_await sheet.newJob(PrintJobKind::label); co_return;
        case Does::changeJob: co_await sheet.openJob(*view.job); co_return;
        case Does::otherPrinter: co_await sheet.choosePrinter(*view.job, view.till); co_return;
        case Does::terminalSettings: co_await sheet.terminalSetup(*view.till); co_return;
        case Does::testRegister: co_await sheet.testRegister(*view.till); co_return;
        case Does::removePrinter: {
            const bool removed = co_await sheet.removePrinter(*view.printer);
            if (removed && !alive.isCancelled())
                sheet.close();
            co_return;
        }
        case Does::removeTerminal: co_await removeTerminal(*view.till, view.sharing); co_return;
        }
    }

private:
    QCoro::Task<void> checkAgain(SetupSheetView view)
    {
        SetupSheetPort& sheet = m_sheet;
        Clock& clock = m_clock;
        const CancellationToken alive = m_alive;
        m_check = {.checking = true};
        sheet.checkChanged();
        const qint64 started = clock.nowMicros();
        QString message;
        if (view.printer) {
            const bool found = co_await sheet.printerFound(view.printer->address);
            message = found ? QStringLiteral("Checked again just now: found.")
                            : QStringLiteral("Checked again just now: still not found.");
        } else {
            co_await sheet.recheckTerminal(*view.till);
            message = QStringLiteral("Checked again just now.");
        }
        if (alive.isCancelled())
            co_return;
        const auto spent = std::chrono::microseconds(clock.nowMicros() - started);
        if (spent < leastChecking)
            co_await clock.sleep(std::chrono::duration_cast<Clock::Duration>(leastChecking - spent), alive);
        if (alive.isCancelled())
            co_return;
        m_check = {.checking = false, .message = message};
        sheet.checkChanged();
    }

    QCoro::Task<void> removeTerminal(Register till, QStringList sharing)
    {
        SetupSheetPort& sheet = m_sheet;
        const CancellationToken alive = m_alive;
        QStringList text{till.name + QStringLiteral(" will not take cards until a terminal is set up again.")};
        if (!sharing.isEmpty())
            text.append(sharing.join(QStringLiteral(", ")) + QStringLiteral(" keep it."));
        text.append(QStringLiteral("You may also need to unpair it on the terminal itself."));
        const bool yes =
            co_await sheet.confirm(QStringLiteral("Remove the card terminal from ") + till.name + QStringLiteral("?"),
                                   text.join(QLatin1Char(' ')), QStringLiteral("Keep"), QStringLiteral("Remove"));
        if (!yes || alive.isCancelled())
            co_return;
        co_await sheet.disconnectTerminal(till);
        if (!alive.isCancelled())
            sheet.close();
    }

    SetupSheetPort& m_sheet;
    Clock& m_clock;
    CancellationToken m_alive;
    SheetCheck m_check;
};

}  // namespace brelvo
