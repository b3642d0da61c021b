/*
 * Drives the storefront page as a user would, by typing, clicking and answering dialogs, and then
 * checks what reached the stored profile, the image bucket and the audit trail. Each test seeds a
 * profile, calls open() to build the page and wait for its form, acts, and waits for the snack
 * text that ends the action. Storage is read after that wait, because the page saves
 * asynchronously. The fixture's window, picker, clock and audit are shared with the page through
 * the container, so they must outlive it.
 */
#include "moto_bucket.h"
#include "online_shop.h"
#include "recording_audit.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/image_crop_dialog.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/ui/online_storefront_screen.h"
#include "features/settings/services/pub_media_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The file the shop picks.
class OneFilePicker : public ImagePicker {
public:
    // Ignores the source asked for and reads path at the time of the call, so a test sets path
    // before it starts an upload. Left unset, it hands back no file.
    QCoro::Task<std::optional<QString>> pickImage(ImageSource) override { co_return path; }
    std::optional<QString> path;
};

// The storefront page of "Harbour Cafe": its profile in DynamoDB Local, its images in a bucket
// of moto_server, an audit trail that keeps what it is told, and a picker that hands a file.
class StorefrontScreenTest : public testing::Test, public test::OnlineShop {
protected:
    // The audit belongs to the fixture, so the shared pointer gets a deleter that does nothing.
    StorefrontScreenTest()
        : test::OnlineShop({auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {})),
                            pubMediaServiceProvider.overrideWith([this](Ref&) {
                                // The inner lambdas keep only the fixture pointer. The base class
                                // is constructed before moto and picker, so these must be read
                                // when the service asks for them, not while the override list is
                                // being built.
                                return std::make_unique<PubMediaService>(
                                    [this] { return moto.client(session.clock); }, [this] { return moto.name(); },
                                    session.clock, [this]() -> ImagePicker& { return picker; });
                            })})
    {
        window.resize(1280, 900);
        seedSite({SiteFeature::selfOrder});
    }
    // The screen holds a reference to the container, so it goes first. The container sits in the
    // base class and would otherwise outlive the picker, bucket and audit that its providers point
    // to.
    ~StorefrontScreenTest() override
    {
        delete screen;
        container.reset();
    }

    // Can be called again in one test: the earlier screen is replaced by a new one that takes the
    // window's present size. It returns once the form is shown, so callers can use the fields at
    // once.
    OnlineStorefrontScreen& open()
    {
        delete screen;
        screen = new OnlineStorefrontScreen(*container, {}, &window);
        window.show();
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return screen->shownBody() == "form"; }));
        return *screen;
    }
    // Gives an empty string when there is no bar or it is hidden, so a wait on a text simply goes
    // on.
    QString snack() const
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Waits for a dialog that opens asynchronously. If none shows up, the expectation fails but
    // the test goes on with null, so check the result before using it.
    template <typename T>
    T* visible()
    {
        T* found = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            for (T* dialog : window.findChildren<T*>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }));
        return found;
    }
    // Reuses one path, so a second call overwrites the first file. The name ends in .jpg whatever
    // the bytes are, and the file is closed on return, before anyone reads it.
    QString pickedFile(const QByteArray& bytes)
    {
        const QString path = files.filePath("picked.jpg");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // A real JPEG that image code can decode, unlike the plain text used for the unreadable file.
    static QByteArray photo()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    test::RecordingAudit audit;
    test::MotoBucket moto{"brelvo-media"};
    OneFilePicker picker;
    QTemporaryDir files;
    QWidget window;
    // Its parent is the window, but the fixture deletes it itself; deleting a child also takes it
    // off its parent, so the window does not free it twice.
    OnlineStorefrontScreen* screen = nullptr;
};

TEST_F(StorefrontScreenTest, DetailsAreSavedTheAddressKeepsItsNotesAndTypingSurvivesALayoutChange)
{
    seedPub({{"listed", true},
             {"tagline", "Best pies in town"},
             {"phone", "04 555 1234"},
             {"layout", "fancy"},
             {"addr", QJsonObject{{"line1", "1 Wharf St"}, {"line2", "Unit 2"}, {"city", "Wellington"},
                                  {"notes", "Ring the bell at the side door"}}}});
    OnlineStorefrontScreen& shown = open();
    EXPECT_EQ(shown.appBar()->title(), "Storefront");
    EXPECT_EQ(shown.field("tagline")->text(), "Best pies in town");
    EXPECT_EQ(shown.field("line2")->text(), "Unit 2");
    for (QRadioButton* choice : shown.layoutChoices())   // a layout of another name selects none
        EXPECT_FALSE(choice->isChecked()) << choice->objectName().toStdString();

    // Three kinds of blanks: the tagline becomes an empty string, line2 is dropped from the
    // address, and the suburb is stored trimmed as "Te Aro".
    shown.field("tagline")->setText("   ");
    shown.field("line2")->setText(" ");
    shown.field("suburb")->setText("  Te Aro ");
    shown.blurbField()->setPlainText("Pies, pasties and good coffee.");
    shown.layoutChoices()[2]->click();   // a layout stored while the fields hold unsaved text
    // Waits for the busy state to end as well as for the text, so that the save below does not
    // overlap the layout update.
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Storefront layout updated" && !shown.isBusy(); }));
    EXPECT_EQ(storedPub().value("layout").toString(), "grid");
    ASSERT_TRUE(test::waitUntil([&] { return shown.layoutChoices()[2]->isChecked(); }));
    // The blanks around the text prove that the field was not refilled from the stored profile.
    EXPECT_EQ(shown.field("suburb")->text(), "  Te Aro ");

    test::runTask(shown.save());
    EXPECT_EQ(snack(), "Storefront saved");
    const QJsonObject pub = storedPub();
    // The fallback "absent" tells a missing attribute from one stored as an empty string.
    EXPECT_EQ(pub.value("tagline").toString("absent"), "");   // blank: stored empty
    EXPECT_EQ(pub.value("blurb").toString(), "Pies, pasties and good coffee.");
    // The notes have no field on the form, so saving must carry them over from the stored address
    // instead of rebuilding it from the fields alone.
    EXPECT_EQ(pub.value("addr").toObject(),
              (QJsonObject{{"line1", "1 Wharf St"}, {"suburb", "Te Aro"}, {"city", "Wellington"},
                           {"notes", "Ring the bell at the side door"}}));

    // No layout means the attribute is removed, not stored empty.
    test::runTask(shown.updateLayout(std::nullopt));   // automatic
    EXPECT_FALSE(storedPub().contains("layout"));
}

TEST_F(StorefrontScreenTest, HidingTheStoreAsksFirstAndIsAudited)
{
    seedPub({{"listed", true}});
    OnlineStorefrontScreen& shown = open();
    ASSERT_TRUE(shown.listedSwitch()->isChecked());
    // Both ways out of the question, its cancel button and reject(), must leave the store listed.
    for (const bool cancelByTapOutside : {false, true}) {
        shown.listedSwitch()->click();
        AlertDialog* ask = visible<AlertDialog>();
        ASSERT_NE(ask, nullptr);
        if (cancelByTapOutside)
            ask->reject();
        else
            ask->cancelButton()->click();
        // The click has already flipped the switch, so a refusal has to turn it back on.
        ASSERT_TRUE(test::waitUntil([&] { return shown.listedSwitch()->isChecked(); }));
    }
    EXPECT_TRUE(audit.events.empty());
    EXPECT_TRUE(storedPub().value("listed").toBool());

    shown.listedSwitch()->click();
    visible<AlertDialog>()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Store is now hidden" && !shown.isBusy(); }));
    EXPECT_FALSE(storedPub().value("listed").toBool());
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_EQ(audit.events[0].action, AuditAction::siteConfigured);
    EXPECT_EQ(audit.events[0].details.value("summary").toString(), "Store hidden from local directories");
    // The fallback is true, so an event without the value fails here instead of passing as false.
    EXPECT_EQ(audit.events[0].details.value("value").toBool(true), false);

    // click() does nothing on a disabled button, so the switch must be enabled again and show off
    // before the next press.
    ASSERT_TRUE(test::waitUntil([&] { return shown.listedSwitch()->isEnabled() && !shown.listedSwitch()->isChecked(); }));
    shown.listedSwitch()->click();   // on asks nothing
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Store is now listed publicly"; })) << snack().toStdString();
    EXPECT_EQ(audit.events.back().details.value("summary").toString(), "Store listed in local directories");
}

TEST_F(StorefrontScreenTest, ANewLogoIsUploadedEncryptedUnderTheSiteAndReplacesTheOldOne)
{
    // The old logo exists in the bucket under the key the profile names, so that its removal can
    // be seen at the end.
    moto.put("site/s1/logo-1.jpg", photo());
    seedPub({{"listed", false}, {"logoKey", "site/s1/logo-1.jpg"}});
    OnlineStorefrontScreen& shown = open();

    // On the desktop an empty tile says where photos are picked and a tap does nothing.
    MediaTile* hero = shown.tile(OnlineStorefrontScreen::Media::hero);
    EXPECT_EQ(hero->state(), "empty");
    EXPECT_EQ(hero->emptyText()->text(), "iOS/Android only");
    QTest::mouseClick(hero->frame(), Qt::LeftButton);
    // A dialog that must not appear cannot be waited for, so this gives it 50 ms to turn up.
    QTest::qWait(50);
    EXPECT_EQ(window.findChild<ImageCropDialog*>(), nullptr);

    picker.path = pickedFile("not a picture");
    test::runTask(shown.uploadMedia(OnlineStorefrontScreen::Media::logo, ImageSource::gallery));
    EXPECT_EQ(snack(), "That file isn't an image we can read");
    // The unreadable file is refused before anything changes: the tile still shows the old logo.
    EXPECT_EQ(shown.tile(OnlineStorefrontScreen::Media::logo)->state(), "image");

    picker.path = pickedFile(photo());
    // The clock's milliseconds become part of the new key, so a fixed time makes the key
    // predictable and different from the old one.
    session.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600123, QTimeZone("Pacific/Auckland")));
    // Started without being awaited, because the upload pauses at the crop dialog, which the test
    // itself has to answer.
    shown.uploadMedia(OnlineStorefrontScreen::Media::logo, ImageSource::gallery);
    ImageCropDialog* crop = visible<ImageCropDialog>();
    ASSERT_NE(crop, nullptr);
    crop->useButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Logo updated"; }, std::chrono::seconds(20)));
    const QString key = storedPub().value("logoKey").toString();
    EXPECT_EQ(key, "site/s1/logo-1767225600123.jpg");
    const HttpResponse stored = moto.get(key, "HEAD");
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.header("x-amz-server-side-encryption"), "AES256");
    // The old object may go after the snack is shown, so its removal gets a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return !moto.exists("site/s1/logo-1.jpg"); }));
    EXPECT_FALSE(shown.isUploading(OnlineStorefrontScreen::Media::logo));
}

TEST_F(StorefrontScreenTest, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    seedPub({{"listed", true},
             {"tagline", "Best pies in town"},
             {"layout", "single"},
             {"addr", QJsonObject{{"line1", "1 Wharf St"}, {"city", "Wellington"}}}});
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // Installed before the canvas colour is read and the screen is built, so both take this
        // preset's tokens.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // open() sizes the screen to the window, so the width has to be set first.
            window.resize(width, 900);
            OnlineStorefrontScreen& shown = open();
            EXPECT_EQ(shown.appBar()->title(), "Storefront");
            EXPECT_EQ(shown.field("tagline")->text(), "Best pies in town");
            EXPECT_TRUE(shown.layoutChoices()[1]->isChecked());
            // Four pictures in all, named by preset and width, such as
            // online_storefront_paper_1280.
            test::expectScreenshot(window, QStringLiteral("online_storefront_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
