/*
 * Defines the logging categories, turns their debug lines off by one name pattern, and makes
 * handlers that write a failure as a warning. A new category falls under the pattern when its name
 * begins with "brelvo.".
 */
#include "log_categories.h"

#include "utils/error_logger.h"

namespace brelvo {

Q_LOGGING_CATEGORY(lcApp, "brelvo.app")
Q_LOGGING_CATEGORY(lcAudit, "brelvo.audit")
Q_LOGGING_CATEGORY(lcCloud, "brelvo.cloud")
Q_LOGGING_CATEGORY(lcErrors, "brelvo.errors")
Q_LOGGING_CATEGORY(lcLog, "brelvo.log")
Q_LOGGING_CATEGORY(lcSession, "brelvo.session")
Q_LOGGING_CATEGORY(lcStorage, "brelvo.storage")
Q_LOGGING_CATEGORY(lcSync, "brelvo.sync")
Q_LOGGING_CATEGORY(lcWidgets, "brelvo.widgets")
Q_LOGGING_CATEGORY(lcAccounting, "brelvo.accounting")
Q_LOGGING_CATEGORY(lcAi, "brelvo.ai")
Q_LOGGING_CATEGORY(lcAppUpdate, "brelvo.app_update")
Q_LOGGING_CATEGORY(lcAuth, "brelvo.auth")
Q_LOGGING_CATEGORY(lcCustomers, "brelvo.customers")
Q_LOGGING_CATEGORY(lcFoodSafety, "brelvo.food_safety")
Q_LOGGING_CATEGORY(lcInventory, "brelvo.inventory")
Q_LOGGING_CATEGORY(lcLabels, "brelvo.labels")
Q_LOGGING_CATEGORY(lcOnline, "brelvo.online")
Q_LOGGING_CATEGORY(lcPayments, "brelvo.payments")
Q_LOGGING_CATEGORY(lcPos, "brelvo.pos")
Q_LOGGING_CATEGORY(lcPrint, "brelvo.print")
Q_LOGGING_CATEGORY(lcProducts, "brelvo.products")
Q_LOGGING_CATEGORY(lcSettings, "brelvo.settings")
Q_LOGGING_CATEGORY(lcTables, "brelvo.tables")

void applyLogRuleDefaults()
{
    // Qt reads the trailing ".debug" as the message type, so warnings stay on. A later call of
    // setFilterRules replaces this rule rather than adding to it.
    QLoggingCategory::setFilterRules(QStringLiteral("brelvo.*.debug=false"));
}

std::function<void(std::exception_ptr)> logFailureTo(const QLoggingCategory& category, const char* where)
{
    // The category is held by reference and `where` as a bare pointer, so both must outlive the
    // handler; a string literal does.
    return [&category, where](std::exception_ptr failure) {
        qCWarning(category).noquote() << where << QStringLiteral("failed:") << ErrorLogger::errorText(failure);
    };
}

}  // namespace brelvo
