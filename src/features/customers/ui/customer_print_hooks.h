#pragma once

// The customer screens' printed documents, which the print feature lays out, previews, prints,
// saves and e-mails; its module fills this. Unfilled, each says it is not available here.
//
//   showStatementPreview   the statement of account as it prints, with Print, Save PDF and Email
//   printStatement         the statement on the register's receipt printers: the outcome's text

#include "base/di/provider.h"
#include "features/customers/model/customer.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace brelvo {

struct CustomerPrintHooks {
    // Over the whole window of `context`; completes when it is closed.
    std::function<QCoro::Task<void>(QWidget* context, Customer customer)> showStatementPreview;
    // Throws with the reason when nothing printed.
    std::function<QCoro::Task<QString>(Customer customer)> printStatement;

    static CustomerPrintHooks defaults();
};

inline const Provider<CustomerPrintHooks> customerPrintHooksProvider{
    [](Ref&) { return CustomerPrintHooks::defaults(); }};

}  // namespace brelvo
