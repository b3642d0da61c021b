// A session the sign-in service refuses outside a renewal ends as a refused renewal does: the
// whole app signs out to the sign-in screen, not a screen left reporting a network error.

#include "app_on_stack.h"

#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "features/auth/ui/welcome/welcome_screen.h"
#include "features/payments/ui/open_register_dialog.h"
#include "features/payments/ui/payment_screen.h"
#include "features/pos/ui/cart_flight.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

class RefusedSession : public AppOnLocalStack {};

TEST_F(RefusedSession, WhileTheTillReadsItsTerminalSettingsSignsOutToTheSignInScreen)
{
    m_phase.clear();  // the first sale's test pictures these screens
    ASSERT_NO_FATAL_FAILURE(signInAndPickTheSite());
    ASSERT_NO_FATAL_FAILURE(unlockWithThePin());
    stack->signIn.setBehaviour(FakeSignInService::Behaviour::SessionInvalid, QStringLiteral("/auth/payment-config"));

    ASSERT_NO_FATAL_FAILURE(addProducts(plainProducts()));
    ASSERT_TRUE(waitFor([&] { return shown<CartFlightChip>() == nullptr; }));  // landed
    tap(waitForNamed<QPushButton>(QStringLiteral("cart-pay-button")));
    OpenRegisterDialog* opening = waitForShown<OpenRegisterDialog>();
    ASSERT_NE(opening, nullptr) << "the register starts closed, as seeded";
    opening->amountField()->selectAll();
    QTest::keyClicks(opening->amountField(), QStringLiteral("200"));
    tap(opening->openButton());
    // The payment screen reads the register's terminal settings as it opens; the refusal may
    // come before a test could see the screen.
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/welcome"); }, std::chrono::seconds(15)))
        << location().toStdString();
    EXPECT_GE(stack->signIn.callsTo(QStringLiteral("/auth/payment-config")), 1);
    EXPECT_NE(waitForShown<WelcomeScreen>(), nullptr);
    EXPECT_EQ(shown<PaymentScreen>(), nullptr);
    EXPECT_FALSE(container().read(awsCredentialProviderProvider).session().has_value());
}

}  // namespace
