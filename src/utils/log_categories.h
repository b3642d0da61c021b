#pragma once

// One logging category per feature and per shared area, so that one area's lines can be turned
// on alone: QT_LOGGING_RULES="brelvo.pos.debug=true". A failure that is only reported is a
// warning; a line for the developer is a debug line, off unless the rules turn it on.

#include <QLoggingCategory>

#include <exception>
#include <functional>

namespace brelvo {

// Shared areas.
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // brelvo.app: start-up and app-wide work
Q_DECLARE_LOGGING_CATEGORY(lcAudit)    // brelvo.audit
Q_DECLARE_LOGGING_CATEGORY(lcCloud)    // brelvo.cloud: HTTP and the cloud clients
Q_DECLARE_LOGGING_CATEGORY(lcErrors)   // brelvo.errors: the error funnel
Q_DECLARE_LOGGING_CATEGORY(lcLog)      // brelvo.log: the debug log's entries
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // brelvo.session: sign-in session, credentials, current site
Q_DECLARE_LOGGING_CATEGORY(lcStorage)  // brelvo.storage: the local database
Q_DECLARE_LOGGING_CATEGORY(lcSync)     // brelvo.sync: the change queue
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)  // brelvo.widgets: the shared widgets
// Features.
Q_DECLARE_LOGGING_CATEGORY(lcAccounting)
Q_DECLARE_LOGGING_CATEGORY(lcAi)
Q_DECLARE_LOGGING_CATEGORY(lcAppUpdate)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcCustomers)
Q_DECLARE_LOGGING_CATEGORY(lcFoodSafety)
Q_DECLARE_LOGGING_CATEGORY(lcInventory)
Q_DECLARE_LOGGING_CATEGORY(lcLabels)
Q_DECLARE_LOGGING_CATEGORY(lcOnline)
Q_DECLARE_LOGGING_CATEGORY(lcPayments)
Q_DECLARE_LOGGING_CATEGORY(lcPos)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
Q_DECLARE_LOGGING_CATEGORY(lcProducts)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcTables)

// The process's default: every brelvo.* debug line off. QT_LOGGING_RULES (and QT_LOGGING_CONF)
// still win, as Qt weighs them after these.
void applyLogRuleDefaults();

// A task scope's failure handler for started work whose failure is dropped: one warning line in
// `category`, naming `where` and the failure.
std::function<void(std::exception_ptr)> logFailureTo(const QLoggingCategory& category, const char* where);

}  // namespace brelvo
