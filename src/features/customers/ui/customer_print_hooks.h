#pragma once

// The customer screens' printed documents, which the print feature lays out, previews, prints,
// saves and e-mails; its module fills this. Unfilled, each says it is not available here.
//
//   showStatementPreview   the statement of account as it prints, with Print, Save PDF and Email
//   printStatement         the statement on the register's receipt printers: the outcome's text
//   showVoucherPrintPreview  a gift voucher's slip as it prints, with Print, Email and its code
//   printVoucher(s)        voucher slips on the register's receipt printers
//   showLaybyPrintPreview  a layby's receipt as it prints, with Print and Email

#include "base/di/provider.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"

#include <QList>

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

struct CustomerPrintHooks {
    // Over the whole window of `context`; completes when it is closed.
    std::function<QCoro::Task<void>(QWidget* context, Customer customer)> showStatementPreview;
    // Throws with the reason when nothing printed.
    std::function<QCoro::Task<QString>(Customer customer)> printStatement;
    // Over the whole window of `context`; completes when "Done" closes it.
    std::function<QCoro::Task<void>(QWidget* context, Voucher voucher)> showVoucherPrintPreview;
    // Throws with the reason when it did not print.
    std::function<QCoro::Task<void>(Voucher voucher)> printVoucher;
    // One after another, `onProgress` after each (its position, whether it printed, why not);
    // stops at the first failure and throws naming that voucher.
    using VoucherProgress = std::function<void(int index, bool printed, std::optional<QString> failure)>;
    std::function<QCoro::Task<void>(QList<Voucher> vouchers, VoucherProgress onProgress)> printVouchers;
    // Over the whole window of `context`; completes when "Done" closes it.
    std::function<QCoro::Task<void>(QWidget* context, Layby layby)> showLaybyPrintPreview;

    static CustomerPrintHooks defaults();
};

inline const Provider<CustomerPrintHooks> customerPrintHooksProvider{
    [](Ref&) { return CustomerPrintHooks::defaults(); }};

}  // namespace brelvo
