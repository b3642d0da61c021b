// Logs one line of each level in two areas after the app's default rules, so a test can start
// it with QT_LOGGING_RULES and read which lines reach the console:
//   log_rules_probe

#include "utils/log_categories.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    brelvo::applyLogRuleDefaults();
    qCDebug(brelvo::lcPos) << "till detail";
    qCInfo(brelvo::lcPos) << "till note";
    qCWarning(brelvo::lcPos) << "till failure";
    qCDebug(brelvo::lcAuth) << "sign-in detail";
    qCInfo(brelvo::lcAuth) << "sign-in note";
    qCWarning(brelvo::lcAuth) << "sign-in failure";
    return 0;
}
