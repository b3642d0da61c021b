/*
 * Exercises the screen where a shop turns online ordering on or off and picks its web address.
 * Tests seed the site, and where needed the address, before open() builds the screen, then act on
 * it and compare the tables with what it shows. An address lives in two places, a claim at the
 * sign-in service and the slug in the profile, so the failure tests look at both after a save goes
 * wrong. Those failures come from a scripted relay in front of the profile table; the reads used
 * for checking go past it.
 */
#include "online_shop.h"
#include "run_task.h"
#include "screen_check.h"
#include "session/session_fixture.h"
#include "signed_in_session.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/services/storefront_address.h"
#include "features/online/ui/online_setup_screen.h"
#include "features/settings/data/pub_remote_repository.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(StorefrontAddress, NormalisesWhatTheShopTypes)
{
    // Letters are lowered and unwanted characters are dropped, not replaced: "Café-1" loses its é
    // and becomes "caf-1". A leading dash survives here and is left for slugProblem to refuse.
    const std::pair<QString, QString> cases[] = {
        {"  My Shop ", "myshop"}, {"Café-1", "caf-1"}, {"!!!", ""}, {"-shop", "-shop"}};
    for (const auto& [typed, slug] : cases)
        EXPECT_EQ(normalizeSlug(typed), slug) << typed.toStdString();
    EXPECT_EQ(slugProblem("-shop"), "Use lowercase letters, numbers, and dashes only");
    EXPECT_FALSE(slugProblem("!!!"));   // empty: clears the address
    // The check judges the normalised form: the capitals and spaces would be refused as typed, but
    // "myshop" is fine.
    EXPECT_FALSE(slugProblem(" My Shop "));
    EXPECT_EQ(storefrontAddress("yourstore"), "order.brelvo.app/yourstore");
}

// The shop's site, storefront profile and web addresses, with a signed-in manager.
class OnlineSetupScreenTest : public testing::Test, public test::OnlineShop {
protected:
    OnlineSetupScreenTest() { window.resize(1280, 800); }

    void seedSite(bool selfOrder)
    {
        // This method hides the base class's seedSite, hence the qualified call. onlineCheckout is
        // left out in both cases, so a test that finds it later knows the screen added it.
        OnlineShop::seedSite(selfOrder ? QList<SiteFeature>{SiteFeature::selfOrder} : QList<SiteFeature>{});
    }
    // Puts the address in both places that must agree. PutItem replaces the whole item, so the
    // profile is left with just these fields. A failed ASSERT leaves this function but not the
    // calling test.
    void seedSlug(const QString& slug)
    {
        ASSERT_TRUE(claimFor("s1", slug));
        test::dynamoCall("PutItem", {{"TableName", pubTable.name()},
                                     {"Item", jsonToDdb({{"pk", "SITE#s1"}, {"sk", "PUB"}, {"listed", false}, {"slug", slug}})}});
    }
    // Uses the signed-in manager's token whatever the site, so "s2" can stand for a rival shop.
    // False tells a test that the address was refused.
    bool claimFor(const QString& siteId, const QString& slug)
    {
        return test::runTask(session.api.slug(session.provider.session()->refreshToken, "claim", siteId, slug)).isOk();
    }
    QString storedSlug()
    {
        const std::optional<QJsonObject> item = pubTable.item("SITE#s1", "PUB");
        return item ? ddbToJson(*item).value("slug").toString() : QStringLiteral("(none)");
    }
    QStringList slugCalls() const
    {
        QStringList calls;
        for (const test::RecordedRequest& request : session.service.callsOf("/auth/slug"))
            calls.append(request.json().value("action").toString() + " " + request.json().value("slug").toString());
        return calls;
    }
    OnlineSetupScreen& open()
    {
        // The window owns the screen as its Qt parent. No layout sizes the child, so it takes the
        // window's size by hand below: resize the window before calling open().
        screen = new OnlineSetupScreen(*container, {}, &window);
        window.show();
        screen->resize(window.size());
        screen->show();
        test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); });
        return *screen;
    }
    bool showsForm()
    {
        return test::waitUntil([&] { return screen->shownBody() == "form"; });
    }
    void saveTyped(const QString& text)
    {
        screen->slugField()->setText(text);
        test::runTask(screen->save());
    }
    QString snack() const
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    static QStringList texts(QWidget* root)
    {
        QStringList found;
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                found.append(label->text());
        return found;
    }

    // Members of this class are destroyed before the OnlineShop base, so the window and the screen
    // it owns are gone before the container the screen was built on.
    QWidget window;
    OnlineSetupScreen* screen = nullptr;
};

TEST_F(OnlineSetupScreenTest, TurningOnAddsSelfOrderingAndTakingOrdersAndTurningOffKeepsTakingOrders)
{
    seedSite(false);
    OnlineSetupScreen& shown = open();
    EXPECT_EQ(shown.appBar()->title(), "Online store");
    EXPECT_EQ(shown.shownBody(), "off");

    test::runTask(shown.setSelfOrder(true));
    EXPECT_EQ(snack(), "Online ordering turned on");
    const Site on = *sites.stored("a1", "s1");
    EXPECT_TRUE(on.hasFeature(SiteFeature::selfOrder));
    EXPECT_TRUE(on.hasFeature(SiteFeature::onlineCheckout));
    EXPECT_TRUE(showsForm());   // the screen follows the site by itself
    EXPECT_FALSE(shown.isBusy());

    test::runTask(shown.setSelfOrder(false));
    EXPECT_EQ(snack(), "Online ordering turned off");
    const Site off = *sites.stored("a1", "s1");
    EXPECT_FALSE(off.hasFeature(SiteFeature::selfOrder));
    // Turning off removes selfOrder alone, so the choice to take orders is still there if the shop
    // turns ordering on again.
    EXPECT_TRUE(off.hasFeature(SiteFeature::onlineCheckout));
    EXPECT_TRUE(test::waitUntil([&] { return shown.shownBody() == "off"; }));
}

TEST_F(OnlineSetupScreenTest, TheTurnOffDialogOpensOnlyForTheWordConfirm)
{
    seedSite(true);
    OnlineSetupScreen& shown = open();
    ASSERT_TRUE(showsForm());
    // Answers the dialog once and returns two facts: whether the typed word enabled the button,
    // and what the question resolved to.
    const auto dialogAnswer = [&](const QString& typed, bool accept) {
        // A QCoro task starts at once and runs to its first suspension, so the dialog can be
        // filled in here while the answer is still pending.
        QCoro::Task<bool> asking = confirmTurnOffOnlineOrdering(&shown);
        QDialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = window.findChild<QDialog*>("online-turn-off-dialog");
            return dialog && dialog->isVisible();
        });
        if (!dialog)
            return std::pair{false, false};
        auto* word = dialog->findChild<QLineEdit*>("online-turn-off-word");
        word->setText(typed);
        QPushButton* turnOff = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Turn off")
                turnOff = button;
        const bool enabled = turnOff->isEnabled();
        // Clicking a disabled button does nothing in Qt, and the task awaited below would then not
        // finish, so a refused word is followed by a rejection.
        if (accept && enabled)
            turnOff->click();
        else
            dialog->reject();   // a tap outside
        return std::pair{enabled, test::runTask(std::move(asking))};
    };
    // Outer spaces and capitals are forgiven, but the whole word must match. In the third call the
    // word is right and the rejection still yields false.
    EXPECT_EQ(dialogAnswer("  CONFIRM ", true), (std::pair{true, true}));
    EXPECT_EQ(dialogAnswer("confirmed", true), (std::pair{false, false}));
    EXPECT_EQ(dialogAnswer("confirm", false), (std::pair{true, false}));
    // Even the accepted answer leaves the site as it was: the dialog just asks, and setSelfOrder
    // does the writing.
    EXPECT_TRUE(sites.stored("a1", "s1")->hasFeature(SiteFeature::selfOrder));
}

TEST_F(OnlineSetupScreenTest, TheAddressIsSavedNormalisedAndATakenOneKeepsTheOld)
{
    seedSite(true);
    seedSlug("old-cafe");
    OnlineSetupScreen& shown = open();
    ASSERT_TRUE(showsForm());
    EXPECT_EQ(shown.slugField()->text(), "old-cafe");
    EXPECT_EQ(shown.slugField()->maxLength(), 64);

    saveTyped("  My Shop ");
    EXPECT_EQ(snack(), "Web address saved");
    EXPECT_EQ(storedSlug(), "myshop");
    EXPECT_EQ(shown.slugField()->text(), "  My Shop ");   // the field keeps what was typed

    shown.slugField()->setText("-shop");
    // The saved address's reload may redraw the form just after the snack bar shows.
    EXPECT_TRUE(test::waitUntil([&] { return shown.slugMessage()->isVisibleTo(&shown); }));
    EXPECT_EQ(shown.slugMessage()->text(), "Use lowercase letters, numbers, and dashes only");
    const QStringList before = slugCalls();
    test::runTask(shown.save());
    EXPECT_EQ(slugCalls(), before);   // nothing sent

    ASSERT_TRUE(claimFor("s2", "harbour"));
    saveTyped("harbour");
    EXPECT_EQ(snack(), "Error saving: That web address is already taken");
    EXPECT_EQ(storedSlug(), "myshop");
    EXPECT_FALSE(shown.isBusy());
}

TEST_F(OnlineSetupScreenTest, AWriteThatNeverLandedReleasesTheNewAddressAndOneWhoseAnswerWasLostKeepsIt)
{
    seedSite(true);
    seedSlug("old-cafe");
    open();
    ASSERT_TRUE(showsForm());
    // An empty answer lets a request through. DynamoDB requests name their operation at the end of
    // X-Amz-Target, so puts alone fail here; the final false goes with a put that does not reach
    // the table.
    relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Item too large"})",
            "application/x-amz-json-1.0", false};
    });
    saveTyped("new-cafe");
    EXPECT_TRUE(snack().startsWith("Error saving: ")) << snack().toStdString();
    EXPECT_EQ(storedSlug(), "old-cafe");
    EXPECT_TRUE(claimFor("s2", "new-cafe"));   // released: another shop may take it

    // The put lands, then its answer is lost: the profile holds the new address, which stays.
    relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{500, R"({"__type":"InternalFailure","message":"lost"})",
                                       "application/x-amz-json-1.0", true};
    });
    // The screen is told of a failure although the put landed. Releasing the claim on the error
    // alone would let another shop take an address this profile now shows; the refused claim for
    // "s2" proves it was kept.
    saveTyped("newer-cafe");
    EXPECT_EQ(storedSlug(), "newer-cafe");
    EXPECT_FALSE(claimFor("s2", "newer-cafe"));
}

TEST_F(OnlineSetupScreenTest, ScreenshotsOffAndOnWithAnAddressInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    seedSite(false);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            // The previous round ended with ordering on, so the site is put back. The container
            // may still hold the site it read before, hence the invalidate.
            seedSite(false);
            container->invalidate(currentSiteProvider);
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 800);
            delete screen;
            OnlineSetupScreen& off = open();
            ASSERT_TRUE(test::waitUntil([&] { return off.shownBody() == "off"; }));
            EXPECT_EQ(off.appBar()->title(), "Online store");
            EXPECT_TRUE(off.turnOnButton()->isVisibleTo(&window));
            test::expectScreenshot(window, QStringLiteral("online_setup_off_%1_%2").arg(preset).arg(width));

            seedSite(true);
            // seedSite rewrites the site alone, so from the second round the profile still holds
            // this address and needs no second claim.
            if (storedSlug() != "harbour-cafe")
                seedSlug("harbour-cafe");
            container->invalidate(currentSiteProvider);
            // The reference named off dangles from here on.
            delete screen;
            OnlineSetupScreen& on = open();
            ASSERT_TRUE(showsForm());
            EXPECT_EQ(on.slugField()->text(), "harbour-cafe");
            EXPECT_TRUE(on.turnOffButton()->isVisibleTo(&window));
            EXPECT_TRUE(texts(&on).contains("yourstore → order.brelvo.app/yourstore"));
            test::expectScreenshot(window, QStringLiteral("online_setup_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
