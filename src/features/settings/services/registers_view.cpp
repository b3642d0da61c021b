/*
 * Builds the registers page as plain values from the site, this device's register id, the receipt
 * printers and the reads of the terminal settings. Each row gets copies of what it shows, so two
 * rows can be compared to see whether anything changed.
 */
#include "features/settings/services/registers_view.h"

#include <algorithm>

namespace brelvo {

namespace {

// Decides both which ids registersWithTerminals returns and which rows look up a read. If the two
// differed, a row could stay at `loading` for settings that were not asked for.
bool namesTerminal(const Register& till)
{
    return till.paymentApi && !till.paymentApi->providerName().isEmpty();
}

}  // namespace

QSet<QString> registersWithTerminals(const QList<Register>& registers)
{
    QSet<QString> named;
    for (const Register& till : registers)
        if (namesTerminal(till))
            named.insert(till.id);
    return named;
}

QString registerRowNote(const Register& till, const QList<Printer>& receiptPrinters)
{
    // Being off takes precedence, so the printer is not mentioned for such a register.
    if (till.switchedOff)
        return till.isOpen() ? QStringLiteral("Off. Still open until it is closed.") : QStringLiteral("Off");
    for (const Printer& printer : receiptPrinters)
        if (till.receiptPrinterId == printer.id)
            return QStringLiteral("Receipts print on ") + printer.name;
    return {};
}

RegistersView RegistersView::of(const std::optional<Site>& site, const std::optional<QString>& thisDevice,
                                const QList<Printer>& receiptPrinters,
                                const QHash<QString, TerminalConfigRead>& configs)
{
    RegistersView view;
    if (!site)
        return view;
    view.body = site->registers.isEmpty() ? Body::empty : Body::rows;
    // Counted once for the whole site, before the rows. With a single register on, canSwitchOff is
    // false in each row; with two on, it is true in each.
    const auto onCount = std::count_if(site->registers.begin(), site->registers.end(),
                                       [](const Register& till) { return !till.switchedOff; });
    for (const Register& till : site->registers) {
        RegisterRowLook look{.till = till,
                             .mine = thisDevice == till.id,
                             .canSwitchOff = onCount > 1,
                             .note = registerRowNote(till, receiptPrinters),
                             .receiptPrinters = receiptPrinters};
        if (namesTerminal(till)) {
            // A register whose read is not in the map yet counts as loading.
            const TerminalConfigRead config = configs.value(till.id, TerminalConfigRead::loading());
            // A held value wins over an error, so settings already read stay in the row when a
            // later read fails. The value may itself be empty: the read finished and found no
            // settings, which is `notConfigured`.
            if (const std::optional<PaymentApiConfig>* held = config.valueOrNull()) {
                look.config = *held;
                look.terminal = *held ? RegisterRowLook::Terminal::checking : RegisterRowLook::Terminal::notConfigured;
            } else if (config.hasError()) {
                look.terminal = RegisterRowLook::Terminal::unavailable;
                look.configError = config.error();
            } else {
                look.terminal = RegisterRowLook::Terminal::loading;
            }
        }
        view.rows.append(std::move(look));
    }
    return view;
}

}  // namespace brelvo
