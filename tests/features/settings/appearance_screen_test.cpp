// The appearance screen: a preset picked re-themes the app at once and is read back after a
// restart, the mode and the button style are stored, an unknown stored preset shows the
// default, and the brand colour is read from a logo in moto_server and stored in the storefront
// profile on DynamoDB Local; pictures in both looks and widths.

#include "features/settings/site_page_fixture.h"
#include "moto_bucket.h"

#include "app/my_app.h"
#include "core/storage/document_database.h"
#include "features/products/services/product_media_service.h"
#include "features/settings/data/local_settings_repository.h"
#include "features/settings/data/pub_remote_repository.h"
#include "features/settings/services/appearance_settings.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/ui/appearance_screen.h"
#include "utils/decimal_document_client.h"

#include <QBuffer>
#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace brelvo;

namespace appearance_screen_test_cases {

// Fixture for the tests below. It keeps the device's settings database and the media bucket as its
// own members, outside the provider container, so a test can throw the container away and build
// another over the same data.
class AppearanceScreens : public test::SitePageTest {
protected:
    // Builds a container whose three overridden providers lead to the test's own stores, then
    // shows the screen on it. The `settings` object is handed over as it is, so a second call sees
    // what the first run wrote. The lambdas capture `this`, so the container must not outlive the
    // fixture.
    AppearanceScreen* start()
    {
        startContainer({
            localSettingsRepositoryProvider.overrideWithValue(settings),
            pubRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                // The table name goes in as a callable and is looked up when the repository asks
                // for it, while the site id is watched through `ref`.
                return std::make_unique<PubRemoteRepository>(DecimalDocumentClient(test::localDynamoClient(cloud.relay.url())),
                                                             [this] { return cloud.table.name(); },
                                                             ref.watch(currentSiteIdProvider));
            }),
            productMediaServiceProvider.overrideWith([this](Ref&) {
                return std::make_unique<ProductMediaService>([this] { return moto.client(cloud.clock); },
                                                             [this] { return moto.name(); }, cloud.clock);
            }),
        });
        return show<AppearanceScreen>([](ProviderContainer& c) { return new AppearanceScreen(c); });
    }
    // The cast is unchecked: it holds only after `start()` has put an `AppearanceScreen` into
    // `page`.
    AppearanceScreen* screen() const { return static_cast<AppearanceScreen*>(page.get()); }
    // Stands in for closing and reopening the app. The page goes first because it was built on a
    // reference to the container; `settings` stays, so whatever the new screen shows must have
    // been stored.
    void restart()
    {
        page.reset();
        siteKept = {};
        container.reset();
        start();
    }
    // Adds the two key attributes, so callers list only what matters to them. The keys must stay
    // the same as those in `storedProfile()`, or the tests would seed one item and read another.
    void seedProfile(QJsonObject item)
    {
        item.insert("pk", QJsonObject{{"S", "SITE#s1"}});
        item.insert("sk", QJsonObject{{"S", "PUB"}});
        cloud.seed(item);
    }
    // Asks the table directly, past the app's repository and providers, so a match proves the
    // write arrived. The consistent read rules out an older copy. A missing item comes back as an
    // empty object, not as an error.
    QJsonObject storedProfile() const
    {
        const QJsonObject answer = test::dynamoCall(
            "GetItem", {{"TableName", cloud.table.name()},
                        {"ConsistentRead", true},
                        {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}}, {"sk", QJsonObject{{"S", "PUB"}}}}}});
        return answer.value("Item").toObject();
    }
    // Paints an 80 x 40 block in the middle of a white 120 x 80 picture. That is 3200 of 9600
    // pixels, so white covers two thirds and the commonest colour is not the one wanted.
    void putLogo(const QString& key, const QColor& colour)
    {
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(Qt::white);
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 100; ++x)
                logo.setPixelColor(x, y, colour);
        // PNG is lossless, so the block keeps exactly the colour passed in.
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        logo.save(&bytes, "PNG");
        test::runTask(moto.client(cloud.clock)->putObject(moto.name(), key, bytes.data(), "image/png"));
    }

    // The order of these members matters. The database file lies in `folder` and the repository is
    // built on `*database`, so each must be declared after what it needs; destruction then runs
    // the other way round.
    QTemporaryDir folder;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(folder.filePath("local.db"));
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*database);
    test::MotoBucket moto{"brelvo-media"};
};

TEST_F(AppearanceScreens, APresetPickedReThemesTheAppAtOnceAndIsReadBackAfterARestart)
{
    start();
    // The app shares the screen's container, so a click on the screen reaches this theme
    // controller.
    MyApp app(*container);
    // A fixed mode keeps the expected theme independent of the look the machine itself is set to.
    container->read(appearanceSettingsProvider.notifier()).setMode(ThemeMode::light);
    ASSERT_TRUE(test::waitUntil([&] { return screen()->presetCard("paper")->isChecked(); }));
    // The light and the dark row each have a checked card of their own, so paper and dusk are
    // checked together.
    EXPECT_FALSE(screen()->presetCard("linen")->isChecked());
    EXPECT_TRUE(screen()->presetCard("dusk")->isChecked());
    ASSERT_TRUE(test::waitUntil([&] { return screen()->modeChoice(ThemeMode::light)->isChecked(); }));
    // Moves the running transition to its end, so the comparison meets the finished theme and not
    // a blend on the way there.
    app.themeController().transition().setCurrentTime(ThemeController::kTransitionMs);
    EXPECT_EQ(app.themeController().theme(), buildPosTheme(presetFor("paper", false).tokens()));

    screen()->presetCard("linen")->click();
    // There is no wait and no jump of the transition here on purpose: the theme must already be
    // the new one when `click()` returns.
    EXPECT_EQ(app.themeController().theme(), buildPosTheme(presetFor("linen", false).tokens())) << "at once";
    ASSERT_TRUE(test::waitUntil([&] { return screen()->presetCard("linen")->isChecked(); }));
    EXPECT_FALSE(screen()->presetCard("paper")->isChecked());
    // The mode is still light, so this sets the dark row's choice while linen stays in use;
    // midnight is expected in the theme once dark mode is clicked.
    screen()->presetCard("midnight")->click();
    screen()->styleChoice(ProductButtonStyleKind::band)->click();
    screen()->modeChoice(ThemeMode::dark)->click();
    EXPECT_EQ(app.themeController().theme(), buildPosTheme(presetFor("midnight", true).tokens()));

    restart();
    // Read from the new container, so these values can only have come through the settings store.
    const Appearance& look = container->read(appearanceSettingsProvider);
    EXPECT_EQ(look.lightPreset, "linen");
    EXPECT_EQ(look.darkPreset, "midnight");
    EXPECT_EQ(look.mode, ThemeMode::dark);
    EXPECT_EQ(look.buttonStyle, ProductButtonStyleKind::band);
    ASSERT_TRUE(test::waitUntil([&] { return screen()->presetCard("linen")->isChecked(); }));
    EXPECT_TRUE(screen()->presetCard("midnight")->isChecked());
    EXPECT_TRUE(screen()->styleChoice(ProductButtonStyleKind::band)->isChecked());
}

TEST_F(AppearanceScreens, AStoredPresetOfTheOtherRowShowsTheRowsDefault)
{
    // Dusk is a known preset, but a dark one. In the light row it counts as no choice, and that
    // row falls back to paper.
    settings->setByKey(appearanceKeys::lightPreset, QJsonValue("dusk"));
    start();
    ASSERT_TRUE(test::waitUntil([&] { return screen()->presetCard("paper")->isChecked(); }));
    EXPECT_FALSE(screen()->presetCard("linen")->isChecked());
    EXPECT_TRUE(screen()->presetCard("dusk")->isChecked()) << "the dark row keeps its own default";
    EXPECT_EQ(container->read(appearanceSettingsProvider).light().id, "paper");
}

TEST_F(AppearanceScreens, WithoutALogoThereIsNothingToReadAndABadColourIsTheLooksOwn)
{
    seedProfile({{"accent", QJsonObject{{"S", "not a colour"}}}});
    start();
    // The label awaited next is also what shows while nothing has been read yet, so without this
    // wait the test could pass before the bad colour arrived.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(pubProfileFutureProvider).isLoading(); }));
    ASSERT_TRUE(test::waitUntil([&] { return screen()->swatchLabel(0) == "The look's own"; }));
    EXPECT_EQ(screen()->brandButton("logo"), nullptr);
    EXPECT_EQ(screen()->brandButton("own"), nullptr);
    EXPECT_TRUE(page->findChild<QLabel*>("brand-no-logo")->isVisible());
}

TEST_F(AppearanceScreens, TheLogosColourIsOfferedAndStoredAsTheBrandColour)
{
    // Both logos are uploaded at the start; the grey one is used once the profile is pointed at it
    // further down.
    putLogo("site/s1/logo-1.png", QColor(200, 30, 40));
    putLogo("site/s1/logo-grey.png", QColor(90, 90, 90));
    seedProfile({{"logoKey", QJsonObject{{"S", "site/s1/logo-1.png"}}}, {"accent", QJsonObject{{"S", "#3366CC"}}}});
    start();
    // `brandButton()` gives null for a button that is not offered, so its appearance also tells
    // that the profile has loaded.
    ASSERT_TRUE(test::waitUntil([&] { return screen()->brandButton("logo") != nullptr; }));
    EXPECT_EQ(screen()->swatchLabel(0), "Your colour");
    ASSERT_NE(screen()->brandButton("own"), nullptr);
    screen()->brandButton("logo")->click();
    // Reading the colour means fetching and examining a picture, hence the longer limit.
    ASSERT_TRUE(test::waitUntil([&] { return screen()->candidate().has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(screen()->swatchLabel(1), "From your logo");
    EXPECT_EQ(screen()->brandButton("own"), nullptr) << "hidden while a candidate shows";
    ASSERT_NE(screen()->brandButton("use"), nullptr);
    // Taken before "use" is clicked, because the candidate is gone after the colour is stored.
    // Eight digits means alpha comes first, then red, green and blue.
    const QString expected = ColorHex::toArgbHex(screen()->candidate()->toColor()).toUpper();
    EXPECT_EQ(expected.size(), 8);
    screen()->brandButton("use")->click();
    ASSERT_TRUE(test::waitUntil([&] { return storedProfile().value("accent").toObject().value("S").toString() == expected; }));
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->candidate() && screen()->swatchLabel(1).isEmpty(); }));
    EXPECT_EQ(screen()->swatchLabel(0), "Your colour") << "the reload keeps the colour showing";
    // Hue is a circle, so the shorter way round counts. The logo's red has hue 356; a result of 5
    // would be 351 apart by subtraction but only 9 across zero.
    const int hueApart = std::abs(parseArgbHex(expected)->hue() - QColor(200, 30, 40).hue());
    EXPECT_LT(std::min(hueApart, 360 - hueApart), 30) << "the logo's red, not another hue";

    // Back to the look's own clears it.
    ASSERT_TRUE(test::waitUntil([&] { return screen()->brandButton("own") != nullptr; }));
    screen()->brandButton("own")->click();
    // The attribute itself must be gone; an empty text left in its place would not pass.
    ASSERT_TRUE(test::waitUntil([&] { return !storedProfile().contains("accent"); }));
    ASSERT_TRUE(test::waitUntil([&] { return screen()->swatchLabel(0) == "The look's own"; }));

    // A grey logo has nothing to take; a missing one cannot be read.
    seedProfile({{"logoKey", QJsonObject{{"S", "site/s1/logo-grey.png"}}}});
    // Seeding writes to the table behind the app's back, so the profile must be made to load
    // again.
    container->invalidate(pubProfileFutureProvider);
    // The condition never holds, so this just lets 300 ms pass for the reload to begin. Otherwise
    // the next line could find `isLoading()` still false from the old profile and go on too early.
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(pubProfileFutureProvider).isLoading(); }));
    screen()->brandButton("logo")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->brandMessage().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(screen()->brandMessage(), "That logo has no colour to take -- it reads as black and white.");
    EXPECT_FALSE(screen()->candidate());
    seedProfile({{"logoKey", QJsonObject{{"S", "site/s1/gone.png"}}}});
    container->invalidate(pubProfileFutureProvider);
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(pubProfileFutureProvider).isLoading(); }));
    screen()->brandButton("logo")->click();
    // Waits for the exact text, since the message about the grey logo could still be standing and
    // a check for any message would accept it.
    ASSERT_TRUE(test::waitUntil([&] { return screen()->brandMessage() == "Couldn't read that logo."; }, std::chrono::seconds(20)));
}

TEST_F(AppearanceScreens, PicturesOfTheAppearance)
{
    // This test uploads no picture: the "logo" button depends on the key in the profile, not on
    // the object behind it.
    seedProfile({{"logoKey", QJsonObject{{"S", "site/s1/logo-1.png"}}}, {"accent", QJsonObject{{"S", "FF2E7D32"}}}});
    start();
    ASSERT_TRUE(test::waitUntil([&] { return screen()->brandButton("logo") != nullptr; }));
    pictures("appearance", 1500, [&] {
        EXPECT_TRUE(screen()->presetCard("paper")->isChecked());
        EXPECT_TRUE(screen()->presetCard("dusk")->isChecked());
        EXPECT_EQ(screen()->swatchLabel(0), "Your colour");
    });
}

}  // namespace appearance_screen_test_cases
