/*
 * Tests temperature monitoring from its plain rules up to the whole dashboard. The first tests
 * call functions that turn typed codes, hub records and read states into texts and view data. The
 * TempMonitoring fixture then opens the real screen on a test device: a test writes items straight
 * into the table, moves the device's clock or calls refresh() to cause a read, waits until
 * settled() holds, and checks cards, texts and stored items. Ages and polling follow the fixture's
 * clock, while waitUntil gives the reads time to finish.
 */
#include "food_safety_device.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_user.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/services/temp_monitoring_view.h"
#include "features/food_safety/ui/temperature_monitoring/auto_monitoring_intro_screen.h"
#include "features/food_safety/ui/temperature_monitoring/dashboard_cards.h"
#include "features/food_safety/ui/temperature_monitoring/dashboard_panels.h"
#include "features/food_safety/ui/temperature_monitoring/device_form_dialog.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_dialog.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_status.h"
#include "features/food_safety/ui/temperature_monitoring/temp_monitoring_dashboard_screen.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone monitoringZone("Pacific/Auckland");

// Tuesday 4 March 2025, 09:00 in Auckland.
QDateTime tuesday(int hour = 9, int minute = 0, int second = 0)
{
    // Auckland is 13 hours ahead of UTC on this date, so the default 09:00 is 20:00 on 3 March in
    // the UTC stamps written to the table.
    return QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second), monitoringZone);
}

TEST(HubCodeRule, LettersDigitsUnderscoreAndDashOnceTrimmed)
{
    // Spaces around the code are dropped, a space inside is not, and "hüb" shows that an accented
    // letter is refused. Blank, empty and absent input share the message that asks for a code.
    const struct {
        std::optional<QString> typed;
        std::optional<QString> message;
    } cases[] = {
        {QString("  aB3_-x9 "), std::nullopt},
        {QString("K7Q2"), std::nullopt},
        {QString("ab 12"), QString("The code has only letters, numbers, _ and -")},
        {QString("ab.12"), QString("The code has only letters, numbers, _ and -")},
        {QString("hüb"), QString("The code has only letters, numbers, _ and -")},
        {QString("   "), QString("Type the code from the sticker on the hub")},
        {QString(""), QString("Type the code from the sticker on the hub")},
        {std::nullopt, QString("Type the code from the sticker on the hub")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateHubCode(c.typed), c.message) << c.typed.value_or("(none)").toStdString();
}

// Left at their defaults, the hub has no recipients and has never been heard from.
DeviceRecord hub(const QString& id, std::optional<QString> recipients = std::nullopt,
                 std::optional<QDateTime> lastSeen = std::nullopt)
{
    DeviceRecord device;
    device.deviceId = id;
    device.siteId = "s1";
    device.alertRecipientEmails = std::move(recipients);
    device.lastSeen = std::move(lastSeen);
    return device;
}

TEST(HubCardLook, OnlineTitleRecipientsUptimeAndDetails)
{
    const QDateTime now = tuesday();
    // The limit is 600 seconds, exclusive: 599 is online, 600 is not. A hub never heard from is
    // offline.
    EXPECT_TRUE(HubLook::online(hub("h", {}, now.addSecs(-599)), now));
    EXPECT_FALSE(HubLook::online(hub("h", {}, now.addSecs(-600)), now));
    EXPECT_FALSE(HubLook::online(hub("h"), now));

    // The flag asks for a name that tells hubs apart. The part after "HUB-" is then shown; an id
    // without that prefix falls back to the general title.
    EXPECT_EQ(HubLook::title(hub("HUB-AB34"), false), "Temperature hub");
    EXPECT_EQ(HubLook::title(hub("HUB-AB34"), true), "Hub AB34");
    EXPECT_EQ(HubLook::title(hub("AB34"), true), "Temperature hub");

    EXPECT_EQ(HubLook::recipients(hub("h", QString("ana@cafe.nz,ben@cafe.nz"))), "ana@cafe.nz, ben@cafe.nz");
    EXPECT_EQ(HubLook::recipients(hub("h", QString("   "))), "Nobody yet");
    EXPECT_EQ(HubLook::recipients(hub("h")), "Nobody yet");

    // At most two units are shown and the rest is cut, not rounded: 90060 seconds is 1 day, 1 hour
    // and 1 minute and gives "1d 1h", while 61.9 gives "1m". A value that is no number gives a
    // dash.
    const struct {
        QJsonValue seconds;
        QString text;
    } uptimes[] = {
        {59, "0m"},    {3600, "1h 0m"},     {3661, "1h 1m"}, {86399, "23h 59m"}, {86400 + 3600 + 60, "1d 1h"},
        {61.9, "1m"},  {QJsonValue(), "—"}, {"x", "—"},
    };
    for (const auto& u : uptimes)
        EXPECT_EQ(HubLook::uptime(u.seconds), u.text) << u.seconds.toDouble();

    // Disk use is rounded to a whole percent, 37.6 to 38, and the processor temperature gets one
    // decimal. 90000 seconds is 86400 + 3600, hence "1d 1h".
    const QJsonObject info{{"ip_address", "10.0.0.4"}, {"software_version", "2.1"}, {"uptime_seconds", 90000},
                           {"disk_usage_percent", 37.6}, {"cpu_temp_celsius", 51}};
    const QList<std::pair<QString, QString>> shown = HubLook::metrics(info);
    EXPECT_EQ(shown, (QList<std::pair<QString, QString>>{
                         {"IP", "10.0.0.4"}, {"Version", "2.1"}, {"Uptime", "1d 1h"}, {"Disk", "38%"}, {"CPU temp", "51.0°C"}}));
    for (const auto& [label, value] : HubLook::metrics(std::nullopt))
        EXPECT_EQ(value, "—") << label.toStdString();
}

TEST(HeardSensorLook, LongIdsAreShortened)
{
    // The 18-character id is shown whole; the 24-character one keeps its first 6 and last 8
    // characters.
    EXPECT_EQ(shortSensorId("0123456789abcdef01"), "0123456789abcdef01");
    EXPECT_EQ(shortSensorId("A1B2C3D4E5F6G7H8I9J0K1L2"), "A1B2C3…I9J0K1L2");
}

TEST(TempMonitoringView, TheBodyFollowsTheReadAndTheHubsWithoutRecipientsAreListedOnce)
{
    using Read = AsyncValue<TempMonitoringData>;
    // Hides the function hub() within this test; unlike it, this one sets no site id.
    const auto hub = [](const QString& id, std::optional<QString> recipients) {
        DeviceRecord device;
        device.deviceId = id;
        device.alertRecipientEmails = std::move(recipients);
        return device;
    };
    SensorDiscovery heard;
    heard.sensorId = QStringLiteral("t9");
    // h1 is in the list twice, once with blank and once with absent recipients. Both count as
    // having none, and the view must still name it once.
    const TempMonitoringData twoHubs{{hub("h1", " "), hub("h2", "a@b.co"), hub("h1", std::nullopt)}, {}, {heard}};
    const std::exception_ptr down = std::make_exception_ptr(std::runtime_error("unreadable reply"));
    // loadingAgain wraps an earlier outcome, and the view goes on showing that outcome: a failed
    // read stays on the error body and a good one on the list, with reading turned on.
    const struct {
        const char* what;
        Read read;
        TempMonitoringBody body;
        bool reading;
        QStringList withoutRecipients;
        bool waiting;
        QString discoveryCount;
    } cases[] = {
        {"first read", Read::loading(), TempMonitoringBody::loading, true, {}, true, "New sensors (0)"},
        {"failed", Read::error(down), TempMonitoringBody::error, false, {}, true, "New sensors (0)"},
        {"failed, reading again", Read::loadingAgain(Read::error(down), Read::Rerun::refresh),
         TempMonitoringBody::error, true, {}, true, "New sensors (0)"},
        {"no hub yet", Read::data({}), TempMonitoringBody::setup, false, {}, true, "New sensors (0)"},
        {"hubs and a sensor heard", Read::data(twoHubs), TempMonitoringBody::list, false, {"h1"}, false,
         "New sensors (1)"},
        {"read again", Read::loadingAgain(Read::data(twoHubs), Read::Rerun::reload), TempMonitoringBody::list, true,
         {"h1"}, false, "New sensors (1)"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const TempMonitoringView view = tempMonitoringViewOf(item.read);
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.reading, item.reading);
        EXPECT_EQ(view.error, item.body == TempMonitoringBody::error ? QString("Could not load the sensors.") : QString());
        QStringList ids;
        for (const DeviceRecord& device : view.withoutRecipients)
            ids.append(device.deviceId);
        EXPECT_EQ(ids, item.withoutRecipients);
        // The list cases here hold the ids h1 and h2, so having a list and having several hubs
        // coincide.
        EXPECT_EQ(view.severalHubs, item.body == TempMonitoringBody::list);
        EXPECT_EQ(view.waiting, item.waiting);
        EXPECT_EQ(view.discoveryCount, item.discoveryCount);
    }
    EXPECT_TRUE(hubArrived(twoHubs, "h2"));
    EXPECT_FALSE(hubArrived(twoHubs, "H2")) << "letter case counts";
}

// The dashboard of site s1 over DynamoDB Local, on Tuesday 4 March 2025 at 09:00 in Auckland, the
// test itself playing the monitoring service: it writes the hubs, sensors and readings.
class TempMonitoring : public testing::Test {
protected:
    TempMonitoring()
    {
        // Set before anything is written or opened, because the stamps, ages and timers in these
        // tests are taken from this clock.
        device.clock.setNow(tuesday());
        window.resize(1280, 1000);
        // A layout built with a widget as parent installs itself there, so layout() is valid on
        // the next line.
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // Runs before the members are destroyed, so the screen goes while the container it was given
    // is alive. Deleting a child takes it out of its parent, so the window does not delete it
    // again.
    ~TempMonitoring() override { delete screen; }

    static AppUser user()
    {
        AppUser me;
        me.id = "u1";
        me.email = "ana@cafe.nz";
        me.country = "NZ";
        return me;
    }
    // Goes to the table directly and not through the app, so an open screen learns of the item at
    // a later read. PutItem replaces the whole item under the same key.
    void put(const QString& sk, QJsonObject record, const QString& siteId = "s1")
    {
        record.insert("pk", "SITE#" + siteId);
        record.insert("sk", sk);
        test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()}, {"Item", jsonToDdb(record)}});
    }
    // Last heard from 120 seconds before the current clock, which is inside the 600-second limit,
    // so the hub shows as online. Without recipients the attribute is absent, not empty.
    void putHub(const QString& id, std::optional<QString> recipients = std::nullopt)
    {
        QJsonObject record{{"device_id", id}, {"site_id", "s1"}, {"status", "active"},
                           {"last_seen", syncTimeText(device.clock.now().addSecs(-120).toUTC())},
                           {"device_info", QJsonObject{{"ip_address", "192.168.1.20"}, {"software_version", "2.4.1"},
                                                       {"uptime_seconds", 200000}, {"disk_usage_percent", 41.2},
                                                       {"cpu_temp_celsius", 48.5}}}};
        if (recipients)
            record.insert("alert_recipient_emails", *recipients);
        put("FS_DEVICE#" + id, record);
    }
    // The sensor is tied to hub K7Q2 whatever hubs the test has put, and its thresholds are in
    // Celsius.
    void putSensor(const QString& id, const QString& name, double min, double max, const QString& location = {})
    {
        QJsonObject record{{"sensor_id", id}, {"device_id", "K7Q2"}, {"name", name}, {"type", "temperature"},
                           {"thresholds", QJsonObject{{"min", min}, {"max", max}, {"unit", "celsius"}}},
                           {"updated_at", syncTimeText(device.clock.now().toUTC())}};
        if (!location.isEmpty())
            record.insert("location", location);
        put("FS_SENSOR#" + id, record);
    }
    // The stamp is part of the key, so a second reading of a sensor with the same stamp replaces
    // the first.
    void putReading(const QString& sensorId, const QDateTime& at, double temperature, std::optional<int> battery)
    {
        const QString stamp = syncTimeText(at.toUTC());
        QJsonObject record{{"sensor_id", sensorId}, {"timestamp", stamp}, {"temperature", temperature}};
        if (battery)
            record.insert("battery", *battery);
        put("FS_READING#" + sensorId + "#" + stamp, record);
    }
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk) const
    {
        const std::optional<QJsonObject> item = table.item(pk, sk);
        return item ? std::optional(ddbToJson(*item)) : std::nullopt;
    }
    // May be called again to start afresh: the old screen is deleted first, so card pointers taken
    // from it are no longer valid.
    void open()
    {
        delete screen;
        screen = new TempMonitoringDashboardScreen(*device.container, {}, {}, {}, &window);
        window.layout()->addWidget(screen);
        screen->show();
    }
    // Both parts are needed: during a repeat read the body can stay "list" or "setup", and the
    // ring alone tells that work is going on. Call open() first, as this follows the screen
    // pointer.
    bool settled() const { return !screen->showsLoadingRing() && screen->shownBody() != "loading"; }
    FoodSafetyRemoteRepository& remote() { return device.container->read(foodSafetyRemoteRepositoryProvider); }

    // Order matters: members are destroyed in reverse, so the window goes first, then the device
    // with its container, then the table beneath it.
    test::TestTable table;
    test::FoodSafetyDevice device{table,
                                  QStringLiteral("s1"),
                                  QStringLiteral("u1"),
                                  {currentUserProvider.overrideWithValue(std::optional<AppUser>(user()))}};
    QWidget window;
    TempMonitoringDashboardScreen* screen = nullptr;
};

TEST_F(TempMonitoring, ConnectWritesTheActivationAndPollsEvery5SecondsUntilThatExactCodeIsAHub)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }, 30s));
    ASSERT_EQ(screen->shownBody(), "setup");
    HubSetup* setup = screen->hubSetup();
    EXPECT_EQ(setup->stepTitles(), (QStringList{"Plug it in", "Type the code from the sticker"}));
    EXPECT_EQ(screen->timerInterval(), 60s);

    setup->codeField()->setText("  a.b ");
    setup->connectButton()->click();
    EXPECT_EQ(setup->codeMessage(), "The code has only letters, numbers, _ and -");
    setup->codeField()->setText("  K7Q2 ");
    setup->connectButton()->click();
    // settled() is part of the condition because a read still running would show the ring and
    // upset the check made after 4 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return screen->pendingCode() && settled(); }, 30s)) << setup->errorText().toStdString();
    EXPECT_EQ(screen->pendingCode(), "K7Q2");
    EXPECT_EQ(screen->timerInterval(), 5s);
    EXPECT_EQ(setup->stepTitles(), (QStringList{"Plug it in", "Connecting your hub"}));
    ASSERT_TRUE(setup->connectingBody());
    EXPECT_EQ(setup->connectingBody()->codeText(), "K7Q2");

    // The activation is stored under the code itself, not under the site, so two sites using one
    // code meet at the same item.
    const std::optional<QJsonObject> activation = stored("FS_ACTIVATION#K7Q2", "FS_ACTIVATION#K7Q2");
    ASSERT_TRUE(activation);
    EXPECT_EQ(activation->value("site_id"), "s1");
    EXPECT_EQ(activation->value("code"), "K7Q2");
    EXPECT_EQ(activation->value("EntityType"), "FS_ACTIVATION");
    // 604800 seconds are 7 days, counted from the device's clock.
    EXPECT_EQ(activation->value("ttl").toInteger(), device.clock.nowUtc().toSecsSinceEpoch() + 604800);

    // A hub whose id differs only in letter case is not the one being connected.
    putHub("k7q2", QString("ana@cafe.nz"));
    // 4 + 1 seconds lands exactly on the 5-second poll. The ring is read right after advance(),
    // with no waiting, so the poll has to start inside that call.
    device.clock.advance(4s);
    EXPECT_FALSE(screen->showsLoadingRing()) << "polled before 5 seconds";
    device.clock.advance(1s);
    EXPECT_TRUE(screen->showsLoadingRing()) << "no poll after 5 seconds";
    // The body turns to the list because a hub now exists, while the code remains pending and the
    // 5-second polling goes on, with a connecting card beside the hub.
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->shownBody() == "list"; }, 30s));
    EXPECT_EQ(screen->pendingCode(), "K7Q2");
    EXPECT_EQ(screen->timerInterval(), 5s);
    ASSERT_TRUE(screen->connectingCard());
    EXPECT_EQ(screen->connectingCard()->body()->codeText(), "K7Q2");

    putHub("K7Q2", QString("ana@cafe.nz"));
    device.clock.advance(5s);
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->deviceCards().size() == 2; }, 30s));
    EXPECT_EQ(screen->pendingCode(), std::nullopt);
    EXPECT_EQ(screen->timerInterval(), 60s);
    EXPECT_EQ(screen->connectingCard(), nullptr);
    // Five seconds on the 60-second timer must start nothing.
    device.clock.advance(5s);
    EXPECT_FALSE(screen->showsLoadingRing()) << "still polling every 5 seconds";
}

TEST_F(TempMonitoring, ACodePendingForAnotherSiteIsRefusedByItsOwnTextAndLeftAsItWas)
{
    test::runTask(remote().createPendingActivation("s2", "TAKEN1"));
    const std::optional<QJsonObject> before = stored("FS_ACTIVATION#TAKEN1", "FS_ACTIVATION#TAKEN1");
    // An hour later a rewritten activation would carry a later ttl, so the comparison with the
    // copy taken before would notice it.
    device.clock.advance(1h);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }, 30s));
    HubSetup* setup = screen->hubSetup();
    setup->codeField()->setText("TAKEN1");
    setup->connectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !setup->errorText().isEmpty(); }, 30s));
    EXPECT_EQ(setup->errorText(), "This hub is already being connected to another site");
    // After a refusal the user can try again: the button works, no code is pending and the slow
    // timer stays.
    EXPECT_TRUE(setup->connectButton()->isEnabled());
    EXPECT_EQ(screen->pendingCode(), std::nullopt);
    EXPECT_EQ(screen->timerInterval(), 60s);
    EXPECT_EQ(stored("FS_ACTIVATION#TAKEN1", "FS_ACTIVATION#TAKEN1"), before);

    // The add-hub dialog says the same.
    auto* dialog = new DeviceFormDialog(*device.container, std::nullopt, &window);
    dialog->open();
    dialog->codeField()->setText("TAKEN1");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->errorText().isEmpty(); }, 30s));
    EXPECT_EQ(dialog->errorText(), "This hub is already being connected to another site");
    EXPECT_FALSE(dialog->registeredCode());
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

TEST_F(TempMonitoring, AReadingExactly30MinutesOldIsOnlineAndOlderOffline)
{
    putHub("K7Q2", QString("ana@cafe.nz"));
    putSensor("t1", "Walk-in", 1, 5);
    // 1800 seconds is the 30-minute limit itself and still counts as online, unlike the hub limit,
    // where the exact value is already offline.
    putReading("t1", device.clock.now().addSecs(-1800), 3.2, 80);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->sensorCards().size() == 1; }, 30s));
    EXPECT_EQ(screen->sensorCards()[0]->sensor().status, SensorStatus::online);
    EXPECT_EQ(screen->sensorCards()[0]->statusText(), "In range");
    EXPECT_EQ(screen->sensorCards()[0]->ageText(), "30 minutes ago");

    // One more second makes the age 1801. That is far from the 60-second reload, so refresh() is
    // called by hand. The last temperature stays on the card of the offline sensor.
    device.clock.advance(1s);
    screen->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->sensorCards()[0]->statusText() == "Offline"; }, 30s));
    EXPECT_EQ(screen->sensorCards()[0]->sensor().status, SensorStatus::offline);
    EXPECT_EQ(screen->sensorCards()[0]->temperatureText(), "3.2 °C");
}

TEST_F(TempMonitoring, EachHubWithoutRecipientsGetsACardThatSavesToItsOwnHub)
{
    // One hub has no recipients attribute and the other a blank one; both get a card.
    putHub("HUB-0001");
    putHub("HUB-0002", QString("  "));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->alertCards().size() == 2; }, 30s));
    EXPECT_EQ(screen->deviceCards()[0]->titleText(), "Hub 0001");
    // Held across the reads below: an existing card has to be kept, since a rebuilt one would lose
    // what the user has typed.
    AlertRecipientsCard* first = screen->alertCards()[0];
    AlertRecipientsCard* second = screen->alertCards()[1];
    EXPECT_EQ(first->emailField()->text(), "ana@cafe.nz") << "put in from the signed-in user";

    // Both texts are refused as soon as the button is clicked: an address whose domain has no dot,
    // and a list with nothing around its comma.
    second->emailField()->setText("ana@cafe.nz, chef@nodot");
    second->saveButton()->click();
    EXPECT_EQ(second->errorText(), "\"chef@nodot\" does not look like an email address");
    second->emailField()->setText(" , ");
    second->saveButton()->click();
    EXPECT_EQ(second->errorText(), "Type at least one email address");
    // Stored trimmed, without the empty entry and joined by a bare comma. Once saved, the second
    // hub has recipients and its card goes.
    second->emailField()->setText("  ana@cafe.nz ,, ben@cafe.nz  ");
    second->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->alertCards().size() == 1; }, 30s))
        << second->errorText().toStdString();
    EXPECT_EQ(stored("SITE#s1", "FS_DEVICE#HUB-0002")->value("alert_recipient_emails"), "ana@cafe.nz,ben@cafe.nz");
    EXPECT_FALSE(stored("SITE#s1", "FS_DEVICE#HUB-0001")->contains("alert_recipient_emails"));
    EXPECT_EQ(screen->alertCards()[0], first) << "the other hub's card kept";

    // A cleared field stays empty: the user's address is put in once.
    first->emailField()->clear();
    // If the address were put in at each read, this one would fill the field again.
    screen->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }, 30s));
    EXPECT_EQ(first->emailField()->text(), "");
}

TEST_F(TempMonitoring, HubSettingsClearTheRecipientsAndARemovedHubIsNamedAsSuch)
{
    putHub("K7Q2", QString("ana@cafe.nz"));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->deviceCards().size() == 1; }, 30s));
    DeviceCard* card = screen->deviceCards()[0];
    EXPECT_EQ(card->recipientsText(), "ana@cafe.nz");
    EXPECT_TRUE(screen->alertCards().isEmpty());

    auto* dialog = new DeviceFormDialog(*device.container, card->device(), &window);
    dialog->open();
    EXPECT_TRUE(dialog->codeField()->isReadOnly());
    // In the settings an empty list is allowed and removes the attribute, where the card on the
    // dashboard refuses the same text.
    dialog->recipientsField()->setText(" , ");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->savedDevice().has_value(); }, 30s)) << dialog->errorText().toStdString();
    EXPECT_EQ(dialog->savedDevice()->alertRecipientEmails, std::nullopt);
    EXPECT_FALSE(stored("SITE#s1", "FS_DEVICE#K7Q2")->contains("alert_recipient_emails"));
    delete dialog;
    // No refresh() here and no step of the clock: the save in the dialog has to make the dashboard
    // read again.
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->alertCards().size() == 1; }, 30s));

    // The monitoring service removed the hub meanwhile.
    auto* late = new DeviceFormDialog(*device.container, hub("GONE1", QString("ana@cafe.nz")), &window);
    late->open();
    late->recipientsField()->setText("ben@cafe.nz");
    late->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !late->errorText().isEmpty(); }, 30s));
    EXPECT_EQ(late->errorText(), "This hub is no longer listed");
    // GONE1 was never put in the table; a late save must not create it.
    EXPECT_EQ(table.item("SITE#s1", "FS_DEVICE#GONE1"), std::nullopt);
    delete late;
}

TEST_F(TempMonitoring, SensorsAndDiscoveriesDecideTheWaitingCardAndTheNewSensorsHeader)
{
    putHub("K7Q2", QString("ana@cafe.nz"));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->shownBody() == "list"; }, 30s));
    // A hub alone, with no sensor and none heard, shows the waiting card; a single heard sensor is
    // enough to hide it.
    EXPECT_TRUE(screen->waitingCard()->isVisible());
    EXPECT_EQ(screen->discoveryHeaderText(), "");

    put("FS_DISCOVERED#DEVICE#K7Q2#SENSOR#A1B2C3D4E5F6G7H8I9J0K1L2",
        QJsonObject{{"sensor_id", "A1B2C3D4E5F6G7H8I9J0K1L2"}, {"device_id", "K7Q2"},
                    {"first_seen", syncTimeText(device.clock.now().addSecs(-600).toUTC())},
                    {"last_seen", syncTimeText(device.clock.now().addSecs(-120).toUTC())}, {"latest_temp", 4.26},
                    {"latest_battery", 90}, {"status", "unknown"}});
    screen->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->discoveredCards().size() == 1; }, 30s));
    EXPECT_FALSE(screen->waitingCard()->isVisible());
    EXPECT_EQ(screen->discoveryHeaderText(), "New sensors (1)");
    EXPECT_EQ(screen->discoveredCards()[0]->idText(), "A1B2C3…I9J0K1L2");
    // 4.26 is rounded to one decimal, and the age comes from last_seen, not from first_seen, which
    // would give 10 minutes.
    EXPECT_EQ(screen->discoveredCards()[0]->lineText(), "4.3 °C  ·  last seen 2 minutes ago");
}

TEST_F(TempMonitoring, TheDashboardReloadsEveryMinuteUntilItIsLeft)
{
    int loads = 0;
    // Counts reads as they start. The subscription lasts past the screen's deletion, so a timer
    // still running would be counted at the end.
    const auto heard = device.container->listen(latestSensorReadingsProvider, [&](const auto& value) {
        if (value.isLoading())
            ++loads;
    });
    open();
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }, 30s));
    // Opening causes loads of its own, so later counts are compared with this number.
    const int opened = loads;
    device.clock.advance(59s);
    EXPECT_EQ(loads, opened);
    device.clock.advance(1s);
    EXPECT_EQ(loads, opened + 1);
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }, 30s));

    delete screen;
    // Cleared because the fixture's destructor deletes the screen too.
    screen = nullptr;
    device.clock.advance(180s);
    EXPECT_EQ(loads, opened + 1) << "the timer outlived the screen";
}

TEST_F(TempMonitoring, PicturesOfTheDashboardAndTheFirstHubPanel)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // The controller lives for both widths of its preset, and the screen is built anew for
        // each width under the installed theme.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 1000);
            open();
            ASSERT_TRUE(test::waitUntil([&] { return settled(); }, 30s));
            ASSERT_EQ(screen->shownBody(), "setup");
            EXPECT_EQ(screen->hubSetup()->stepTitles(), (QStringList{"Plug it in", "Type the code from the sticker"}));
            EXPECT_TRUE(screen->hubSetup()->codeField()->isVisible());
            // Lets pending layout and paint events run before the right edge is measured and the
            // picture is taken.
            QApplication::processEvents();
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_hub_setup_%1_%2").arg(preset).arg(width));
        }
    }

    // No hub is written before this point, because the pictures above need the setup body, which
    // shows while there is none.
    putHub("K7Q2", QString("ana@cafe.nz,ben@cafe.nz"));
    putSensor("t1", "Walk-in chiller", 1, 5, "Back kitchen");
    putSensor("t2", "Dessert fridge", 1, 5, "Front counter");
    putSensor("t3", "Chest freezer", -22, -15);
    // Against the limits: 3.4 lies in 1 to 5, 9.2 lies above it, and 2700 seconds is 45 minutes,
    // past the 30-minute limit, so t3 is offline though -18.1 is in its range of -22 to -15.
    putReading("t1", device.clock.now().addSecs(-90), 3.4, 82);
    putReading("t2", device.clock.now().addSecs(-200), 9.2, 24);
    putReading("t3", device.clock.now().addSecs(-2700), -18.1, 12);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 1000);
            open();
            ASSERT_TRUE(test::waitUntil([&] { return settled() && screen->sensorCards().size() == 3; }, 30s));
            ASSERT_EQ(screen->deviceCards().size(), 1);
            EXPECT_EQ(screen->deviceCards()[0]->titleText(), "Temperature hub");
            EXPECT_EQ(screen->deviceCards()[0]->statusText(), "Online");
            EXPECT_EQ(screen->deviceCards()[0]->subtitleText(), "Last heard from 2 minutes ago");
            QStringList statuses, names;
            for (SensorCard* card : screen->sensorCards()) {
                statuses.append(card->statusText());
                names.append(card->nameText());
            }
            // The cards come neither by name nor in the order written: here the one out of range
            // is first and the offline one last.
            EXPECT_EQ(names, (QStringList{"Dessert fridge", "Walk-in chiller", "Chest freezer"}));
            EXPECT_EQ(statuses, (QStringList{"Out of range", "In range", "Offline"}));
            const QList<SensorCard*> cards = screen->sensorCards();
            EXPECT_TRUE(cards[0]->hasOutline());
            EXPECT_FALSE(cards[1]->hasOutline());
            EXPECT_EQ(cards[0]->temperatureText(), "9.2 °C");
            EXPECT_EQ(cards[0]->rangeText(), "Range: 1–5 °C");
            EXPECT_EQ(cards[2]->rangeText(), "Range: -22–-15 °C");
            ASSERT_TRUE(cards[1]->batteryBadge());
            EXPECT_EQ(cards[1]->batteryBadge()->text(), "82%");
            EXPECT_TRUE(screen->alertCards().isEmpty());
            EXPECT_FALSE(screen->waitingCard()->isVisible());
            QApplication::processEvents();
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_temp_dashboard_%1_%2").arg(preset).arg(width));
        }
    }
}

TEST(AutoMonitoringIntro, TheContactLinkCarriesTheSubject)
{
    // Without an address the link is empty, not a bare "mailto:". Spaces in the subject are
    // encoded as %20.
    EXPECT_EQ(AutoMonitoringIntroScreen::contactLink("").toString(), "");
    EXPECT_EQ(AutoMonitoringIntroScreen::contactLink("sales@example.com").toString(QUrl::FullyEncoded),
              "mailto:sales@example.com?subject=Automated%20temperature%20monitoring");
}

TEST_F(TempMonitoring, TheIntroductionsBenefitsStandInOneColumnBelow620AndTwoFrom620)
{
    BenefitsGrid grid;
    EXPECT_EQ(grid.titles().size(), 6);
    grid.show();
    for (const auto& [width, columns] : {std::pair{619, 1}, std::pair{620, 2}}) {
        grid.resize(width, 1200);
        QApplication::processEvents();
        EXPECT_EQ(grid.columns(), columns) << width;
    }
    EXPECT_EQ(grid.tiles()[0]->width(), grid.tiles()[1]->width());
    // The gap between the tiles: the second's left edge minus the first's right edge, measured at
    // 620, the loop's last width.
    EXPECT_EQ(grid.tiles()[1]->x() - grid.tiles()[0]->x() - grid.tiles()[0]->width(), 12);

    // Without a sales address the contact button does nothing.
    auto* intro = new AutoMonitoringIntroScreen(*device.container, {}, {}, {}, &window);
    window.layout()->addWidget(intro);
    intro->show();
    intro->contactButton()->click();
    // Lets anything the click may have queued run while the screen still exists.
    QApplication::processEvents();
    delete intro;
}

}  // namespace
}  // namespace brelvo
