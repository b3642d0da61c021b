#pragma once

// A customer's statement of account: the ledger since the balance last stood at zero, laid out
// once as receipt-printer output, printed on the register's receipt printers or captured for the
// preview, the PDF and the e-mail.

#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_transaction.h"
#include "features/print/model/capture_printer.h"
#include "features/print/model/print_surface.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class CustomerStatementPrintService {
public:
    CustomerStatementPrintService(ProviderContainer& container, const Clock& clock)
        : m_container(container), m_clock(clock)
    {
    }

    // On every receipt printer of the register, one after the other; a printer that fails stops
    // the rest. "Statement printed successfully", or throws: "No transactions to print", "No
    // receipt printer configured", "Print failed with: " and the printer's reason.
    QCoro::Task<QString> printStatement(Customer customer);
    // On the paper of the register's first receipt printer, 80 mm without one.
    QCoro::Task<std::shared_ptr<CapturePrinter>> captureStatement(Customer customer);
    // `entries` newest first, as selected; throws FormatException for an entry time that does
    // not read.
    void printStatementToPrinter(PrintSurface& target, const Customer& customer,
                                 const QList<CustomerTransaction>& entries) const;

    // The ledger (newest first) from its newest entry back to and with the next entry that left
    // the balance at zero within half a cent; all of it when none did. Throws "No transactions
    // to print" for none.
    static QList<CustomerTransaction> statementEntries(const QList<CustomerTransaction>& ledger);
    // The name as the statement's file names it: only ASCII letters, digits, "_", "-" and blanks
    // kept, trimmed, each run of blanks one "_".
    static QString fileNamePart(const QString& name);

private:
    QCoro::Task<QList<CustomerTransaction>> readEntries(const QString& customerId);

    ProviderContainer& m_container;
    const Clock& m_clock;
};

extern const Provider<CustomerStatementPrintService> customerStatementServiceProvider;

}  // namespace brelvo
