/*
 * Checks the sentence staff see when an action fails, and what goes to the log with it. Each row
 * supplies a failure, the expected text and the expected warnings; one test runs them all under a
 * log capture. An AppException speaks for itself, an outage gives the offline sentence, and
 * anything else gives the caller's lead.
 */
#include "core/connectivity/staff_sentence.h"
#include "exceptions/app_exception.h"
#include "utils/http_client.h"
#include "utils/log_categories.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace brelvo;

namespace {

struct SentenceCase {
    const char* name;
    // May return an empty pointer, which stands for no failure at all.
    std::function<std::exception_ptr()> make;
    QString shown;
    QStringList logged;  // the warnings of brelvo.customers
};

class StaffSentence : public ::testing::TestWithParam<SentenceCase> {};

const QString kLead = QStringLiteral("Couldn't save the program.");

TEST_P(StaffSentence, ShowsARefusalsOwnWordsTheOfflineSentenceOrTheLeadWithTheDetailLogged)
{
    // Has to exist before staffSentence is called, or its warnings would be missed.
    test::LogCapture log;
    EXPECT_EQ(staffSentence(GetParam().make(), kLead, lcCustomers()), GetParam().shown);
    QStringList logged;
    // Other categories and levels are left out, so unrelated output can't upset the comparison.
    for (const test::LogCapture::Line& line : log.lines())
        if (line.type == QtWarningMsg && line.category == QLatin1String("brelvo.customers"))
            logged << line.message;
    EXPECT_EQ(logged, GetParam().logged);
}

// Only failures that fall back to the lead put their detail in the log: "ValidationException: bad
// key" is logged after the lead but not shown. A thrown int has no text and is logged as "Unknown
// error"; an empty pointer shows the lead and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Failures, StaffSentence,
    ::testing::Values(
        SentenceCase{"ARefusal",
                     [] { return std::make_exception_ptr(AppException("The name is taken.")); },
                     "The name is taken.",
                     {}},
        SentenceCase{"ATimeOut",
                     [] { return std::make_exception_ptr(TimeoutException("request timed out")); },
                     offlineSentence(),
                     {}},
        SentenceCase{"ARefusedConnection",
                     [] { return std::make_exception_ptr(std::runtime_error("Connection refused by 10.0.0.2")); },
                     offlineSentence(),
                     {}},
        SentenceCase{"AFaultOfNoKind",
                     [] { return std::make_exception_ptr(std::runtime_error("ValidationException: bad key")); },
                     kLead,
                     {"Couldn't save the program. ValidationException: bad key"}},
        SentenceCase{"SomethingThrownThatIsNoException",
                     [] { return std::make_exception_ptr(42); },
                     kLead,
                     {"Couldn't save the program. Unknown error"}},
        SentenceCase{"NoFailureAtAll", [] { return std::exception_ptr(); }, kLead, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
