// Logs one line of each level in two areas and one entry of the debug log after the app's default
// rules, so a test can start
// it with QT_LOGGING_RULES and read which lines reach the console:
//   log_rules_probe

#include "utils/debug_logger_service.h"
#include "utils/log_categories.h"

#include <QCoreApplication>

namespace {

// Midnight UTC, so the debug log's line reads the same on every run.
class StillClock : public brelvo::Clock {
public:
    StillClock() { setTimeZone(QTimeZone::utc()); }
    qint64 nowMicros() const override { return 0; }
    brelvo::TimerHandle singleShot(Duration, std::function<void()>) override { return {}; }
    brelvo::TimerHandle repeating(Duration, std::function<void()>) override { return {}; }
};

}  // namespace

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
    StillClock clock;
    brelvo::DebugLoggerService logger(clock);
    logger.log(QStringLiteral("PinDialog"), QStringLiteral("Shown for the till"));
    return 0;
}
