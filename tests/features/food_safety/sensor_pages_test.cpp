/*
 * Exercises the sensor form's checks, the curve maths, the sensor dialog, the sensor day page and
 * the readings download. The first tests call plain functions with fixed input. The rest share a
 * fixture that seeds a DynamoDB table, drives real widgets inside one window and then reads back
 * the table, the shared file or the widgets' text. Monitoring requests pass through a relay, so a
 * test can count them, inspect them or hold them back. Work in the widgets is asynchronous: a test
 * acts, waits for a visible state or a finished task, and then checks.
 */
#include "food_safety_device.h"
#include "http_relay.h"
#include "python_zip.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/ui/temperature_monitoring/readings_download.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_day_view.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_detail_screen.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_dialog.h"
#include "features/food_safety/ui/temperature_monitoring/temperature_chart.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Days in these tests are Auckland days, while readings are stored in UTC. In March the zone is 13
// hours ahead, so 10:00 on 4 March is 21:00 on 3 March in UTC, and mixing the two up shifts a
// reading to another date.
const QTimeZone sensorZone("Pacific/Auckland");

// The default of 09:00 suits callers for whom only the date matters.
QDateTime sensorAt(int year, int month, int day, int hour = 9, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), sensorZone);
}

// DynamoDB's typed form of a string attribute, needed because the seeding below writes raw
// requests instead of using the repository.
QJsonObject text(const QString& value)
{
    return QJsonObject{{"S", value}};
}

// DynamoDB takes numbers as text. QString::number keeps six significant digits here, so 3.1 goes
// out as "3.1", but a longer fraction is rounded before it is stored. Compare seeded temperatures
// after rounding, not bit for bit.
QJsonObject number(double value)
{
    return QJsonObject{{"N", QString::number(value)}};
}

// ---- the dialog's checks ----

TEST(SensorFormChecks, EachFieldCheckAnswersWithItsMessage)
{
    using Check = std::optional<QString> (*)(const std::optional<QString>&);
    // The validators share one signature, so a single table can run them all. To cover another
    // input, add a row; the loop needs no change.
    const struct {
        const char* what;
        Check check;
        // No value and an empty string are separate inputs: the first two rows expect "Required"
        // for both.
        std::optional<QString> text;
        // No message means the text is accepted.
        std::optional<QString> message;
    } cases[] = {
        {"an empty Min", &validateTemp, QString(), QString("Required")},
        {"no Min at all", &validateTemp, std::nullopt, QString("Required")},
        {"a lone minus in Min", &validateTemp, QString("-"), QString("Enter a number")},
        {"a lone point in Max", &validateTemp, QString("."), QString("Enter a number")},
        {"a Min of -5", &validateTemp, QString("-5"), std::nullopt},
        {"a Max of 5", &validateTemp, QString("5"), std::nullopt},
        {"an empty alert delay", &validateOptionalPositiveInt, QString("  "), std::nullopt},
        {"an alert delay of 0", &validateOptionalPositiveInt, QString("0"), QString("Must be a positive integer")},
        {"an alert delay of 05", &validateOptionalPositiveInt, QString("05"), std::nullopt},
        {"an interval of 1.5", &validateOptionalPositiveInt, QString("1.5"), QString("Must be a positive integer")},
        {"a sensitivity of 0", &validateOptionalPositiveDouble, QString("0"), QString("Must be a positive number")},
        {"a sensitivity of 0.0", &validateOptionalPositiveDouble, QString("0.0"), QString("Must be a positive number")},
        {"a sensitivity of a lone point", &validateOptionalPositiveDouble, QString("."),
         QString("Must be a positive number")},
        {"a sensitivity of .5", &validateOptionalPositiveDouble, QString(".5"), std::nullopt},
        {"no sensitivity", &validateOptionalPositiveDouble, QString(), std::nullopt},
    };
    // The label is printed on a failure, since the loop would otherwise not tell which row broke.
    for (const auto& item : cases)
        EXPECT_EQ(item.check(item.text), item.message) << item.what;
    // The bounds are compared as numbers and Min must be strictly lower. "3" and "3.0" are equal
    // and refused, though as text they differ; "-20" is below "-15", though as text it would sort
    // after it.
    EXPECT_EQ(validateTempRange("5", "2"), QString("Min must be below Max"));
    EXPECT_EQ(validateTempRange("3", "3.0"), QString("Min must be below Max"));
    EXPECT_EQ(validateTempRange("-20", "-15"), std::nullopt);
    EXPECT_EQ(validateTempRange("-", "4"), std::nullopt) << "a bound that reads as no number is its own check's";
}

TEST(SensorFormChecks, IdsAndBoundsAsShown)
{
    // Eighteen characters are shown whole. From nineteen on, the first six and the last eight stay
    // around an ellipsis, so this id becomes "abcdef…lmnopqrs", fifteen characters long.
    EXPECT_EQ(shortSensorId("abcdefghijklmnopqr"), "abcdefghijklmnopqr");
    EXPECT_EQ(shortSensorId("abcdefghijklmnopqrs"), QString("abcdef") + QChar(0x2026) + "lmnopqrs");
    // A bound is written with as many digits as it takes to read the same double back, and a whole
    // number gets no ".0". Rounding here would change a stored range the moment an untouched form
    // is saved.
    EXPECT_EQ(boundText(2.6), "2.6");
    EXPECT_EQ(boundText(7.4), "7.4");
    EXPECT_EQ(boundText(-18), "-18");
    EXPECT_EQ(boundText(0.1 + 0.2), "0.30000000000000004") << "the stored value, whatever it is";
}

// Covers the form's logic without any widget: what a pick shows, which pick a sensor starts with,
// what a save writes, and which checks count for hidden fields.
TEST(SensorFormView, ThePickDecidesWhatShowsAndWhatASaveWrites)
{
    FoodSafetyUnit walkIn;
    walkIn.id = "u1";
    walkIn.name = "Walk-in";
    walkIn.minTemp = 1;
    walkIn.maxTemp = 4;
    walkIn.location = QString("Back");
    walkIn.sensorId = QString("s1");
    const QList<FoodSafetyUnit> units{walkIn};
    const struct {
        const char* what;
        QList<FoodSafetyUnit> units;
        bool loaded;
        // Three states share this value. Nothing at all means no pick yet, an empty string means
        // "somewhere else", and other text is a unit's id. Treating empty as unset would merge the
        // first two.
        std::optional<QString> selection;
        bool loading, noUnits, own;
        QString range;
    } cases[] = {
        {"still loading", units, false, QString("u1"), true, false, false, ""},
        {"nothing picked yet", units, true, std::nullopt, false, false, false, ""},
        {"a fridge", units, true, QString("u1"), false, false, false,
         "Safe range 1 to 4 °C, from this fridge. Change it under Setup, then Units."},
        {"somewhere else", units, true, QString(), false, false, true, ""},
        {"a fridge since gone", units, true, QString("u9"), false, false, false, ""},
        {"a site with no units", {}, true, QString(), false, true, true, ""},
    };
    // An id that matches no unit, such as "u9", gives neither a range nor the sensor's own fields.
    // With no units at all, the own fields are shown together with the no-units notice.
    for (const auto& c : cases) {
        const SensorFormView view = SensorFormView::of(c.units, c.loaded, c.selection);
        EXPECT_EQ(view.loading, c.loading) << c.what;
        EXPECT_EQ(view.unitRowShown, !c.loading) << c.what;
        EXPECT_EQ(view.noUnitsShown, c.noUnits) << c.what;
        EXPECT_EQ(view.ownShown, c.own) << c.what;
        EXPECT_EQ(view.unitRangeText, c.range) << c.what;
    }

    // The last argument separates a sensor that is already set up from a new one. Without a link,
    // "s2" starts as "somewhere else" when set up and with no pick when new. If the site has no
    // units there is nothing to ask, so even a new sensor starts as "somewhere else".
    EXPECT_EQ(startingSensorSelection(units, "s1", false), QString("u1")) << "the linked fridge";
    EXPECT_EQ(startingSensorSelection(units, "s2", false), std::nullopt) << "a new sensor picks first";
    EXPECT_EQ(startingSensorSelection(units, "s2", true), QString()) << "an unlinked sensor is somewhere else";
    EXPECT_EQ(startingSensorSelection({}, "s2", false), QString());

    const QDateTime now = sensorAt(2026, 3, 2).toUTC();
    // The texts are deliberately untidy: spaces around the name, a blank place, a decimal comma
    // and a number that starts with its point. The save trims the name, drops the blank place and
    // reads "2,5" as 2.5 and ".5" as 0.5.
    SensorFormTexts typed{.name = " Bar fridge ", .location = " ", .min = "2,5", .max = "7",
                          .alertDelay = "5", .minInterval = "", .tempDelta = ".5"};
    // The two empty arguments are the stored settings and the picked unit. With no unit, the typed
    // name and range are what gets written.
    const SensorConfig own = sensorConfigToSave("s2", QString("hub"), std::nullopt, std::nullopt, typed, now);
    EXPECT_EQ(own.name, "Bar fridge");
    EXPECT_EQ(own.location, std::nullopt);
    EXPECT_EQ(own.thresholds.min, 2.5);
    EXPECT_EQ(own.thresholds.max, 7);
    EXPECT_EQ(own.alertDelayMinutes, 5);
    // An override left blank is saved as absent, not as zero.
    EXPECT_EQ(own.minReportIntervalSeconds, std::nullopt);
    EXPECT_EQ(own.alertTempDeltaCelsius, 0.5);
    EXPECT_EQ(own.type, "temperature");
    EXPECT_EQ(own.updatedAt, now);

    // The stored time is five seconds ahead of this clock, so plain "now" would step backwards.
    // The save takes the stored time plus one millisecond instead, which keeps it newer than what
    // it replaces. Conflict detection between devices compares this time, so two versions must not
    // share one.
    SensorConfig stored = own;
    stored.updatedAt = now.addSecs(5);   // a clock behind the one that wrote it
    const SensorConfig linked = sensorConfigToSave("s2", QString("hub"), stored, walkIn, typed, now);
    EXPECT_EQ(linked.name, "Walk-in") << "the fridge's own name, place and range";
    EXPECT_EQ(linked.location, QString("Back"));
    EXPECT_EQ(linked.thresholds.max, 4);
    EXPECT_EQ(linked.updatedAt, stored.updatedAt.addMSecs(1)) << "never the time it replaces";

    // Reopening the form turns the saved numbers back into text. The comma typed before returns as
    // a point, "2.5".
    const SensorFormTexts again = SensorFormTexts::startFor(own);
    EXPECT_EQ(again.min, "2.5");
    EXPECT_EQ(again.tempDelta, "0.5");
    EXPECT_EQ(SensorFormTexts::startFor(std::nullopt).max, "8");

    // The second argument says whether the sensor's own fields are shown. Hidden, the unreadable
    // Min of "x" raises nothing, because the user could not reach it to mend it. The sensitivity
    // of "0" is still refused, since the extra settings apply to either pick.
    const SensorFormChecks hidden = SensorFormChecks::of(SensorFormTexts{.min = "x", .tempDelta = "0"}, false);
    EXPECT_EQ(hidden.min, std::nullopt) << "a fridge's range stands for the hidden fields";
    EXPECT_TRUE(hidden.refusesMoreSettings());
    // A Min of 9 over a Max of 3 is reported at Max. The blank overrides are fine, so the extra
    // settings are not what holds this save back.
    const SensorFormChecks shown = SensorFormChecks::of(SensorFormTexts{.min = "9", .max = "3"}, true);
    EXPECT_EQ(shown.name, QString("Name is required"));
    EXPECT_EQ(shown.max, QString("Min must be below Max"));
    EXPECT_FALSE(shown.refusesMoreSettings());
}

// Between two readings the curve must stay within their two temperatures. From 0 to 300 both are
// 3, so the line has to stay flat there even though the next gap climbs to 8; a dip or bump would
// show a temperature that was not measured.
TEST(SensorFormChecks, TheCurveNeverOvershootsTheReadingsItJoins)
{
    const QList<QPointF> readings{{0, 3}, {300, 3}, {600, 8}, {900, 8.2}, {1200, 2}};
    const QList<QPointF> curve = monotoneCurve(readings, 8);
    // Five readings make four gaps of eight steps, plus the closing point: 33 points.
    ASSERT_EQ(curve.size(), 4 * 8 + 1);
    for (const QPointF& point : curve) {
        // Finds the first reading strictly to the right of the point; the one before it closes the
        // gap on the left. A point lying on a reading belongs to the gap that starts there.
        const auto gap = std::upper_bound(readings.begin(), readings.end(), point.x(),
                                          [](double x, const QPointF& reading) { return x < reading.x(); });
        // The last point, at 1200, has no reading to its right and so no gap to be checked
        // against. Without this test the next lines would dereference the end iterator.
        if (gap == readings.begin() || gap == readings.end())
            continue;
        const double low = std::min(std::prev(gap)->y(), gap->y());
        const double high = std::max(std::prev(gap)->y(), gap->y());
        // The tiny margin allows for floating-point rounding, not for a real overshoot.
        EXPECT_GE(point.y(), low - 1e-9) << point.x();
        EXPECT_LE(point.y(), high + 1e-9) << point.x();
    }
}

// ---- the dialog, the page and the download over DynamoDB Local ----

// Hands the file to the test instead of the desktop.
class KeptShare : public ShareSheet {
public:
    struct File {
        QByteArray bytes;
        QString name;
        QString mimeType;
    };
    // Completes at once, so a download that awaits it carries on directly. The fourth argument is
    // ignored.
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString) override
    {
        files.append({bytes, fileName, mimeType});
        co_return;
    }
    QList<File> files;
};

// Site s1 on Tuesday 4 March 2025 at 10:00 in Auckland, its monitoring reads through an HTTP
// relay that records every request.
class SensorPages : public testing::Test {
protected:
    // The window has to be shown before any test runs: a child widget counts as visible only when
    // its ancestors are, and the lookup helper below accepts visible widgets alone.
    SensorPages()
    {
        device.clock.setNow(sensorAt(2025, 3, 4, 10));
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // Deletes the page while the device it was built on still exists. Deleting a child also takes
    // it off the window, so the window does not delete it again, and a test that made no page
    // leaves a null pointer, for which delete does nothing.
    ~SensorPages() override { delete screen; }

    FoodSafetyRemoteRepository& monitoring() { return device.container->read(foodSafetyRemoteRepositoryProvider); }
    FoodSafetyService& units() { return device.container->read(foodSafetyServiceProvider); }
    // Reads the table directly, past the app's own code, so a check sees what was really written.
    // No item gives no value, which is how tests tell that nothing was saved or that a record is
    // gone.
    std::optional<QJsonObject> stored(const QString& sk)
    {
        const std::optional<QJsonObject> item = table.item("SITE#s1", sk);
        return item ? std::optional(ddbToJson(*item)) : std::nullopt;
    }
    // Leaves the place and the overrides unset; a test that needs them fills them in on the
    // result.
    SensorConfig sensor(const QString& name, double min, double max)
    {
        SensorConfig config{.sensorId = "t1", .deviceId = QString("hub1"), .name = name, .type = "temperature",
                            .updatedAt = device.clock.nowUtc()};
        config.thresholds = {min, max, "celsius"};
        return config;
    }
    // Seeds readings straight into the table, so these writes do not show up among the relay's
    // requests.
    void putReadings(const QList<SensorReading>& readings)
    {
        // DynamoDB accepts at most 25 writes in one batch, so longer lists go out in slices. Sixty
        // readings make batches of 25, 25 and 10, and an empty list sends nothing.
        for (qsizetype from = 0; from < readings.size(); from += 25) {
            QJsonArray writes;
            for (qsizetype i = from; i < std::min(from + 25, readings.size()); ++i) {
                const SensorReading& reading = readings[i];
                // The stamp is part of the sort key. Written in UTC and at a fixed width, it sorts
                // as text in time order: 08:00 on 4 March in Auckland becomes
                // "2025-03-03T19:00:00.000Z".
                const QString stamp = reading.timestamp.toUTC().toString(Qt::ISODateWithMs);
                QJsonObject item{{"pk", text("SITE#s1")},   {"sk", text("FS_READING#" + reading.sensorId + "#" + stamp)},
                                 {"sensor_id", text(reading.sensorId)}, {"timestamp", text(stamp)},
                                 {"temperature", number(reading.temperature)}, {"ttl", number(1900000000)}};
                // A reading without a battery level has no such attribute at all, rather than a
                // zero.
                if (reading.battery)
                    item.insert("battery", number(double(*reading.battery)));
                writes.append(QJsonObject{{"PutRequest", QJsonObject{{"Item", item}}}});
            }
            test::dynamoCall("BatchWriteItem", {{"RequestItems", QJsonObject{{table.name(), writes}}}});
        }
    }
    static SensorReading reading(const QDateTime& time, double temperature, std::optional<qint64> battery = 57)
    {
        return SensorReading{.sensorId = "t1", .timestamp = time, .temperature = temperature, .battery = battery};
    }
    // No config opens the dialog for adding, a config opens it for editing. The wait matters
    // because the starting pick depends on the site's units, so checking earlier would see the
    // loading state. The expectation cannot be an ASSERT, which returns without a value and does
    // not compile in a function that returns one.
    SensorFormDialog* openDialog(std::optional<SensorConfig> config, std::function<QCoro::Task<void>()> onDeleted = {})
    {
        auto* dialog = new SensorFormDialog(*device.container, "t1", QString("hub1"), std::move(config),
                                            std::move(onDeleted), &window);
        dialog->open();
        EXPECT_TRUE(test::waitUntil([&] { return dialog->unitsLoaded(); }, 20s));
        return dialog;
    }
    template <typename W>
    W* shown(const QString& key, std::chrono::milliseconds within = 20s)
    {
        // Waits for a visible widget of this type and name. Closed dialogs may still be children
        // of the window, hence the visibility check. The result is null when time runs out, so
        // callers assert on it before use, and a null key matches on the type alone.
        W* found = nullptr;
        test::waitUntil(
            [&] {
                for (W* each : window.findChildren<W*>(key))
                    if (each->isVisible())
                        found = each;
                return found != nullptr;
            },
            within);
        return found;
    }
    // The readings queries the relay saw.
    QList<QJsonObject> readingQueries() const
    {
        QList<QJsonObject> queries;
        for (const test::RecordedRequest& request : cloud.requests()) {
            // DynamoDB names the operation in this header, and the key prefix in the body picks
            // out readings from queries for other records.
            if (request.header("X-Amz-Target").endsWith(".Query") && request.body.contains("FS_READING#"))
                queries.append(request.json());
        }
        return queries;
    }

    // The order of these members counts. The relay needs the table's endpoint, and the device
    // needs the table, the share and the relay's address. Destruction runs backwards, so the
    // window and any dialogs left in it go before the device they use.
    test::TestTable table;
    test::HttpRelay cloud{table.endpoint()};
    // Shared, so that the app and the test hold the same object and the test can look at the files
    // afterwards.
    std::shared_ptr<KeptShare> share = std::make_shared<KeptShare>();
    test::FoodSafetyDevice device{
        table,
        QStringLiteral("s1"),
        QStringLiteral("u1"),
        {shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(share)),
         foodSafetyRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
             // The name is copied into the inner lambda, which the service keeps and calls later,
             // after this local has gone.
             const QString name = table.name();
             return std::make_unique<FoodSafetyRemoteRepository>(
                 DynamoService(test::localDynamoClient(cloud.url()), [name] { return name; }), ref.read(clockProvider));
         })}};
    QWidget window;
    // The page under test, null until a test makes one. Whoever replaces it deletes the old one
    // first and stores the new pointer at once, because the destructor deletes whatever is left
    // here.
    QWidget* screen = nullptr;
};

TEST_F(SensorPages, SavingWithAnotherUnitRelinksTheSensor)
{
    const FoodSafetyUnit walkIn = test::runTask(units().createUnit("Walk-in", UnitType::fridge, 0, 5, QString("Back")));
    const FoodSafetyUnit display = test::runTask(units().createUnit("Display", UnitType::display, 1, 4));
    test::runTask(units().linkSensorToUnit("t1", walkIn.id));
    const SensorConfig before = sensor("Walk-in", 0, 5);
    test::runTask(monitoring().saveSensorConfig("s1", before));

    SensorFormDialog* dialog = openDialog(before);
    EXPECT_EQ(dialog->selection(), walkIn.id) << "the unit linked to it is chosen";
    EXPECT_EQ(dialog->unitRangeText(), "Safe range 0 to 5 °C, from this fridge. Change it under Setup, then Units.");
    EXPECT_FALSE(dialog->showsOwnFields());
    const QStringList choices = dialog->unitChoices();
    // Compared as a set, since the order of the units is not part of the rule; that "Somewhere
    // else" comes last is, and is checked on its own.
    EXPECT_EQ(QSet<QString>(choices.begin(), choices.end()), (QSet<QString>{"Walk-in", "Display", "Somewhere else"}));
    EXPECT_EQ(choices.back(), "Somewhere else");
    dialog->nameField()->setText("Ignored");   // a unit's own name stands for the hidden field
    dialog->choose(display.id);
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }, 30s)) << dialog->errorText().toStdString();

    const std::optional<QJsonObject> saved = stored("FS_SENSOR#t1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("name"), "Display");
    EXPECT_EQ(saved->value("device_id"), "hub1");
    // The display unit was created without a place, so "Back" from the earlier settings must not
    // survive the move.
    EXPECT_FALSE(saved->contains("location"));
    EXPECT_EQ(saved->value("thresholds").toObject().value("min").toDouble(), 1);
    EXPECT_EQ(saved->value("thresholds").toObject().value("max").toDouble(), 4);
    EXPECT_FALSE(saved->contains("alert_delay_minutes")) << "a blank override is left out";
    // One save has to change two units: the old one loses its sensor and the new one gains it.
    // Were the old link kept, two units would claim the same sensor.
    QHash<QString, std::optional<QString>> links;
    for (const FoodSafetyUnit& unit : test::runTask(monitoring().fetchUnits("s1")))
        links.insert(unit.id, unit.sensorId);
    EXPECT_EQ(links.value(walkIn.id), std::nullopt);
    EXPECT_EQ(links.value(display.id), QString("t1"));
}

TEST_F(SensorPages, AddingAtASiteWithUnitsAsksWhichFridgeFirst)
{
    test::runTask(units().createUnit("Walk-in", UnitType::fridge, 0, 5));
    SensorFormDialog* dialog = openDialog(std::nullopt);
    EXPECT_EQ(dialog->selection(), std::nullopt);
    EXPECT_FALSE(dialog->showsOwnFields());
    EXPECT_EQ(dialog->unitRangeText(), "");
    EXPECT_EQ(dialog->saveButton()->text(), "Add sensor");
    EXPECT_EQ(dialog->deleteButton(), nullptr);
    // With units at hand and none picked, the save stops at a message instead of guessing.
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), "Pick the fridge this sensor is in.");
    dialog->choose(QString());
    EXPECT_TRUE(dialog->showsOwnFields());
    EXPECT_EQ(dialog->minField()->text(), "1");
    EXPECT_EQ(dialog->maxField()->text(), "8");
    EXPECT_EQ(dialog->errorText(), "") << "picking clears the message";
    dialog->alertDelayField()->setText("0");
    dialog->saveButton()->click();
    // Both faults are reported from one press, so the user need not mend them one at a time.
    EXPECT_EQ(dialog->fieldMessage("name"), "Name is required");
    EXPECT_EQ(dialog->fieldMessage("delay"), "Must be a positive integer");
    EXPECT_TRUE(dialog->moreSettings()->isOpen()) << "a refused override is shown";
    EXPECT_EQ(dialog->sensorIdRow()->valueText(), "t1");
    dialog->sensorIdRow()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "t1");
    EXPECT_EQ(dialog->sensorIdRow()->copiedText(), "Sensor ID copied");
    // Lets queued events run first, so that work started by the refused press has a chance to
    // surface before the table is checked.
    QApplication::processEvents();
    EXPECT_EQ(stored("FS_SENSOR#t1"), std::nullopt);
}

// An edit that does not touch the range keeps the stored bounds exactly, not whole degrees.
TEST_F(SensorPages, EditingASomewhereElseSensorKeepsAnUntouchedRange)
{
    SensorConfig before = sensor("Cold room", 2.6, 7.4);
    before.location = QString("Yard");
    before.alertDelayMinutes = 5;
    before.alertTempDeltaCelsius = 2;
    test::runTask(monitoring().saveSensorConfig("s1", before));

    SensorFormDialog* dialog = openDialog(before);
    // Editing a stored sensor without a link starts as "somewhere else", where adding one would
    // ask first.
    EXPECT_EQ(dialog->selection(), QString()) << "no unit names it: somewhere else";
    EXPECT_TRUE(dialog->showsOwnFields());
    EXPECT_EQ(dialog->minField()->text(), "2.6");
    EXPECT_EQ(dialog->maxField()->text(), "7.4");
    // The sensitivity keeps a decimal, "2.0", unlike the bounds, where a whole number is shown
    // bare.
    EXPECT_EQ(dialog->tempDeltaField()->text(), "2.0");
    EXPECT_EQ(dialog->alertDelayField()->text(), "5");
    EXPECT_EQ(dialog->saveButton()->text(), "Save changes");
    // The bounds are checked together: a range upside down saves nothing.
    dialog->minField()->setText("8");
    dialog->saveButton()->click();
    // 8 is above the untouched 7.4, so both fields are readable numbers and it is the pair that
    // fails.
    EXPECT_EQ(dialog->fieldMessage("max"), "Min must be below Max");
    EXPECT_FALSE(dialog->saved().has_value());
    dialog->minField()->setText("2.6");
    dialog->alertDelayField()->clear();
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }, 30s)) << dialog->errorText().toStdString();

    const std::optional<QJsonObject> saved = stored("FS_SENSOR#t1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("thresholds").toObject().value("min").toDouble(), 2.6);
    EXPECT_EQ(saved->value("thresholds").toObject().value("max").toDouble(), 7.4);
    EXPECT_EQ(saved->value("location"), "Yard");
    EXPECT_EQ(saved->value("alert_temp_delta_celsius").toDouble(), 2);
    EXPECT_FALSE(saved->contains("alert_delay_minutes")) << "an override emptied is removed";
}

TEST_F(SensorPages, ASaveOverASensorChangedOnAnotherDeviceIsRefusedAndLandsWhenPressedAgain)
{
    const SensorConfig before = sensor("Cold room", 2, 6);
    test::runTask(monitoring().saveSensorConfig("s1", before));
    SensorFormDialog* dialog = openDialog(before);
    // Another device renames it while this dialog is open.
    SensorConfig theirs = before;
    theirs.name = QStringLiteral("Cold room 2");
    theirs.updatedAt = before.updatedAt.addSecs(60);
    // The last argument is the time the writer believes is stored. It matches here, so the other
    // device's save goes through and moves the stored time on by sixty seconds, leaving this
    // dialog with an outdated one.
    test::runTask(monitoring().saveSensorConfigOver("s1", theirs, before.updatedAt));

    dialog->maxField()->setText("7");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->errorText().isEmpty(); }, 30s));
    EXPECT_EQ(dialog->errorText(), "\"Cold room 2\" was changed on another device since it was opened, so nothing "
                                   "was saved. Save again to put your edits over it.");
    EXPECT_FALSE(dialog->saved().has_value());
    // The refusal must leave the other device's record whole: its name and its Max of 6.
    EXPECT_EQ(stored("FS_SENSOR#t1")->value("name"), "Cold room 2");
    EXPECT_EQ(stored("FS_SENSOR#t1")->value("thresholds").toObject().value("max").toDouble(), 6);

    // Told, the second press puts the dialog's settings over what now stands.
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }, 30s)) << dialog->errorText().toStdString();
    // The dialog writes its full set of settings, not just the edited field, so the other device's
    // new name is replaced as well.
    EXPECT_EQ(stored("FS_SENSOR#t1")->value("name"), "Cold room");
    EXPECT_EQ(stored("FS_SENSOR#t1")->value("thresholds").toObject().value("max").toDouble(), 7);
    // The same save again, as after a lost answer: already written.
    test::runTask(monitoring().saveSensorConfigOver("s1", *dialog->saved(), before.updatedAt));
}

TEST_F(SensorPages, DeletingASensorRemovesItsSettingsAndKeepsItsReadings)
{
    const FoodSafetyUnit walkIn = test::runTask(units().createUnit("Walk-in", UnitType::fridge, 0, 5));
    test::runTask(units().linkSensorToUnit("t1", walkIn.id));
    test::runTask(monitoring().saveSensorConfig("s1", sensor("Walk-in", 0, 5)));
    putReadings({reading(sensorAt(2025, 3, 4, 8), 3.1), reading(sensorAt(2025, 3, 4, 8, 5), 3.2)});

    bool told = false;
    // Stands for the caller's hook after a deletion. The flag shows that the dialog ran it.
    SensorFormDialog* dialog = openDialog(sensor("Walk-in", 0, 5), [&told]() -> QCoro::Task<void> {
        told = true;
        co_return;
    });
    // "Cancel" in the question changes nothing.
    dialog->deleteButton()->click();
    AlertDialog* question = shown<AlertDialog>("sensor-delete-confirm");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->findChild<QLabel*>("sensor-delete-text")->text().contains("<b>Walk-in</b>"));
    question->cancelButton()->click();
    QApplication::processEvents();
    // Backing out has to leave the dialog usable, not stuck in a busy state.
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(stored("FS_SENSOR#t1"));

    dialog->deleteButton()->click();
    // The cancelled question may still exist as a hidden child; the lookup returns the one now on
    // screen.
    question = shown<AlertDialog>("sensor-delete-confirm");
    ASSERT_NE(question, nullptr);
    question->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->deleted(); }, 30s)) << dialog->errorText().toStdString();
    EXPECT_TRUE(told);
    EXPECT_EQ(stored("FS_SENSOR#t1"), std::nullopt);
    // Both seeded readings are still there: history outlives the sensor's settings.
    EXPECT_EQ(test::siteItemsUnder(table, "FS_READING#t1#").size(), 2);
    for (const FoodSafetyUnit& unit : test::runTask(monitoring().fetchUnits("s1")))
        EXPECT_EQ(unit.sensorId, std::nullopt) << "unlinked from " << unit.name.toStdString();
}

// 91 days of a reading every 5 minutes, from 90 days before today to now.
TEST_F(SensorPages, NinetyOneDaysOfReadingsDownloadPageByPageWithTheFiveFields)
{
    QList<SensorReading> seeded;
    // A reading at 00:02 and every five minutes after gives 288 a day, and 91 days give 26,208.
    // Temperatures cycle from 3.0 to 6.9, and every seventh reading, starting with the first, has
    // no battery level, so the export also meets gaps.
    for (QDateTime time = sensorAt(2024, 12, 4, 0, 2); time < sensorAt(2025, 3, 5, 0, 0); time = time.addSecs(300))
        seeded.append(reading(time, 3 + (seeded.size() % 40) / 10.0, seeded.size() % 7 ? std::optional<qint64>(80) : std::nullopt));
    ASSERT_GT(seeded.size(), 26000);
    putReadings(seeded);
    // It lies three minutes before the first wanted reading and on the same UTC date, so cutting
    // the range by UTC days would let it in.
    putReadings({reading(sensorAt(2024, 12, 3, 23, 59), 9)});   // the day before the first offered
    const SensorConfig walkIn = sensor("Walk-in", 1, 5);

    // The task is kept rather than awaited, because it stops at the range dialog and the test has
    // to answer that first.
    QCoro::Task<void> download = downloadSensorReadings(&window, *device.container, walkIn);
    auto* range = shown<QDialog>("readings-range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->findChild<QLabel*>("dayRangeHelp")->text(), "Readings to download");
    auto* calendar = range->findChild<DayRangeCalendar*>();
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 12, 4));
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 3, 4));
    EXPECT_EQ(calendar->range(), (DayRange{QDate(2025, 2, 26), QDate(2025, 3, 4)})) << "the last 7 days at first";
    // The first tap starts a new range and the second closes it, replacing the seven days offered.
    calendar->tap(QDate(2024, 12, 4));
    calendar->tap(QDate(2025, 3, 4));
    auto* confirm = range->findChild<QPushButton*>("dayRangeSave");
    EXPECT_EQ(confirm->text(), "Download");
    confirm->click();

    auto* progress = shown<ReadingsProgressDialog>("readings-progress");
    ASSERT_NE(progress, nullptr);
    QList<int> counts;
    // Connected before the task is run to its end, so the counts of later pages are caught. The
    // dialog may be gone after that, so the checks below use the collected list instead.
    QObject::connect(progress, &ReadingsProgressDialog::countChanged, [&counts](int count) { counts.append(count); });
    EXPECT_EQ(progress->countText(), "Starting…");
    test::runTask(std::move(download), 180s);

    ASSERT_EQ(share->files.size(), 1);
    EXPECT_EQ(share->files[0].name, "Walk-in readings 2024-12-04 to 2025-03-04.zip");
    EXPECT_EQ(share->files[0].mimeType, "application/zip");
    ASSERT_GE(counts.size(), 2) << "the count shows after each page";
    // The counts are running totals: they do not fall, and the last equals all the readings
    // seeded.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_LT(counts.front(), counts.back());
    EXPECT_EQ(counts.back(), seeded.size());

    const QList<test::ZipRead> members = test::readZipByPython(share->files[0].bytes);
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].name, "Walk-in readings 2024-12-04 to 2025-03-04.csv");
    const QStringList rows = QString::fromUtf8(members[0].bytes).split('\n', Qt::SkipEmptyParts);
    // One row is the heading, and the split drops the empty piece after a final line break. The
    // total includes readings stamped later than the clock's 10:00, as the range covers whole
    // days.
    EXPECT_EQ(rows.size() - 1, seeded.size());
    EXPECT_EQ(members[1].name, "About these readings.txt");
    EXPECT_TRUE(QString::fromUtf8(members[1].bytes).contains(QString(", %1 in all,").arg(seeded.size())));

    const QList<QJsonObject> queries = readingQueries();
    // DynamoDB returns at most 1 MB per query, so more than one query shows that the pages are
    // followed to the end.
    ASSERT_GE(queries.size(), 2);
    for (const QJsonObject& query : queries) {
        QSet<QString> fields;
        const QJsonObject names = query.value("ExpressionAttributeNames").toObject();
        // A projection may use placeholders, which DynamoDB requires for reserved words such as
        // "timestamp". A placeholder is looked up in the names map, and a plain name, absent from
        // the map, stands for itself.
        for (const QString& part : query.value("ProjectionExpression").toString().split(','))
            fields.insert(names.value(part.trimmed()).toString(part.trimmed()));
        EXPECT_EQ(fields, (QSet<QString>{"sensor_id", "timestamp", "temperature", "battery", "humidity"}));
    }
}

TEST_F(SensorPages, ACancelDuringTheFetchSharesNothingAndSaysNothing)
{
    putReadings({reading(sensorAt(2025, 3, 3, 8), 3.1)});
    // Holds back the readings query, which keeps the download in mid-fetch for as long as the test
    // needs.
    cloud.holdWhen([](const test::RecordedRequest& request) {
        return request.header("X-Amz-Target").endsWith(".Query") && request.body.contains("FS_READING#");
    });
    QCoro::Task<void> download = downloadSensorReadings(&window, *device.container, sensor("Walk-in", 1, 5));
    auto* range = shown<QDialog>("readings-range");
    ASSERT_NE(range, nullptr);
    range->findChild<QPushButton*>("dayRangeSave")->click();
    auto* progress = shown<ReadingsProgressDialog>("readings-progress");
    ASSERT_NE(progress, nullptr);
    // Cancelling before the query is out would test a different moment, so the test waits until
    // the relay really holds one.
    ASSERT_TRUE(test::waitUntil([&] { return cloud.held() > 0; }, 20s));
    progress->cancelButton()->click();
    // The task must end while its answer is still held: a cancel does not wait for the network.
    // The answer is released afterwards to show that a late one has no effect either.
    test::runTask(std::move(download));
    cloud.release();
    ASSERT_TRUE(test::waitUntil([&] { return cloud.answered() >= 1; }, 20s));
    QApplication::processEvents();
    EXPECT_TRUE(share->files.isEmpty());
    for (SnackBar* bar : window.findChildren<SnackBar*>())
        EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();
}

TEST_F(SensorPages, ASpanWithoutReadingsSaysSo)
{
    QCoro::Task<void> download = downloadSensorReadings(&window, *device.container, sensor("Walk-in", 1, 5));
    auto* range = shown<QDialog>("readings-range");
    ASSERT_NE(range, nullptr);
    // Accepts the seven days offered; the table holds no readings at all.
    range->findChild<QPushButton*>("dayRangeSave")->click();
    test::runTask(std::move(download));
    EXPECT_TRUE(share->files.isEmpty());
    // A null key finds the bar by its type.
    SnackBar* said = shown<SnackBar>(QString(), 5s);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), "Walk-in has no readings for those dates.");
}

// The morning of 4 March, a reading every 10 minutes; one out of range at 07:30 and one
// without a battery.
QList<SensorReading> morning()
{
    QList<SensorReading> readings;
    // Both ends are included, so this makes 60 readings. The one at 07:30 is number 45 counting
    // from zero, and the one at 09:40 is next to last.
    for (QDateTime time = sensorAt(2025, 3, 4, 0, 0); time <= sensorAt(2025, 3, 4, 9, 50); time = time.addSecs(600)) {
        const int i = int(readings.size());
        // The wave stays between 2.4 and 3.6, well inside the range of 1 to 5 used with it, so the
        // 6.2 set below is the sole reading out of range.
        double temperature = 3 + 0.6 * std::sin(i / 6.0);
        if (time == sensorAt(2025, 3, 4, 7, 30))
            temperature = 6.2;
        readings.append(SensorReading{.sensorId = "t1", .timestamp = time, .temperature = temperature,
                                      .battery = time == sensorAt(2025, 3, 4, 9, 40) ? std::nullopt : std::optional<qint64>(57)});
    }
    return readings;
}

TEST_F(SensorPages, PicturesOfASensorsDayWithItsChartBandAndRawReadings)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    const QList<SensorReading> readings = morning();
    putReadings(readings);
    SensorConfig walkIn = sensor("Walk-in fridge", 1, 5);
    walkIn.location = QString("Back kitchen");
    // Handing over the newest reading gives the summary card its figures; the chart and the raw
    // list use the readings seeded in the table.
    const SensorWithReading handed{walkIn, readings.back(), SensorStatus::online};
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 1000);
            // The page from the previous round has to go before the next is added, or the layout
            // would hold two. On the first round the pointer is null.
            delete screen;
            auto* page = new SensorDetailScreen(*device.container, "t1", handed, {}, {}, &window);
            screen = page;
            window.layout()->addWidget(page);
            page->show();
            // The readings arrive asynchronously, and the chart does not exist for checking or for
            // the picture until they have.
            ASSERT_TRUE(test::waitUntil([&] { return page->chartState() == "chart"; }, 30s))
                << page->chartState().toStdString() << page->chartErrorText().toStdString();
            EXPECT_EQ(page->titleText(), "Walk-in fridge");
            EXPECT_EQ(page->subtitleText(), "Back kitchen");
            EXPECT_EQ(page->selectedDate(), "2025-03-04");
            // The newest reading, at 09:50, is about 2.76, shown as "2.8 °C".
            EXPECT_EQ(page->summaryCard()->temperatureText(), QString::number(readings.back().temperature, 'f', 1) + " °C");
            EXPECT_EQ(page->summaryCard()->rangeText(), QString("Range: 1") + QChar(0x2013) + "5 °C");
            EXPECT_EQ(page->summaryCard()->lastReadingText(), "Last reading 10 minutes ago");
            TemperatureChart* chart = page->chart();
            EXPECT_EQ(chart->readingPoints().size(), readings.size());
            ASSERT_EQ(chart->outOfRangePoints().size(), 1);
            // Positions on the chart run in seconds from midnight, so 07:30 lies at 27,000 and the
            // day ends at 86,399.
            EXPECT_EQ(chart->timeLabel(chart->outOfRangePoints()[0].x()), "07:30");
            EXPECT_EQ(chart->tipFor(chart->outOfRangePoints()[0]), "07:30  6.2°C");
            EXPECT_EQ(chart->shownRange(), (std::pair<double, double>{0, 86399})) << "the whole day, whatever the readings";
            EXPECT_TRUE(chart->resetButton()->isHidden());
            ASSERT_NE(page->rawReadings(), nullptr);
            EXPECT_EQ(page->rawReadings()->headerText(), QString("Raw readings (%1)").arg(readings.size()));
            // The raw list runs newest first: 09:50 leads, and 09:40, which has no battery level,
            // follows with a dash in the third column.
            EXPECT_EQ(page->rawReadings()->lines().front(), (QStringList{"09:50:00", QString::number(readings.back().temperature, 'f', 1) + " °C", "57%"}));
            EXPECT_EQ(page->rawReadings()->lines()[1][2], "—");
            QApplication::processEvents();
            // The narrow width is where text is likeliest to run off the right edge; an empty list
            // means nothing was cut.
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_sensor_day_%1_%2").arg(preset).arg(width));
        }
    }
}

TEST_F(SensorPages, ZoomShowsResetAndAnEmptyDayShowsThePlaceholder)
{
    putReadings(morning());
    const SensorWithReading handed{sensor("Walk-in", 1, 5), morning().back(), SensorStatus::online};
    auto* page = new SensorDetailScreen(*device.container, "t1", handed, {}, {}, &window);
    screen = page;
    window.layout()->addWidget(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->chartState() == "chart"; }, 30s));
    TemperatureChart* chart = page->chart();
    QList<bool> reported;
    QObject::connect(chart, &TemperatureChart::zoomChanged, [&reported](bool zoomed) { reported.append(zoomed); });
    // Asks for a thousandfold zoom around the middle. The chart stops at a hundredth of the day,
    // about 864 seconds or a little over 14 minutes.
    chart->zoomAt(0.5, 1000);
    EXPECT_TRUE(chart->zoomed());
    EXPECT_FALSE(chart->resetButton()->isHidden());
    EXPECT_NEAR(chart->shownRange().second - chart->shownRange().first, 86399 * 0.01, 1) << "a hundredth at most";
    chart->pan(-1000);   // past the start of the day
    // Panning stops at midnight instead of moving into the day before.
    EXPECT_EQ(chart->shownRange().first, 0);
    chart->resetButton()->click();
    EXPECT_FALSE(chart->zoomed());
    EXPECT_TRUE(chart->resetButton()->isHidden());
    EXPECT_EQ(chart->shownRange(), (std::pair<double, double>{0, 86399}));
    // The signal reports changes of state: once on zooming in and once on reset, with nothing
    // extra for the pan.
    EXPECT_EQ(reported, (QList<bool>{true, false}));

    // The same day again is not fetched again; the day before has no readings.
    const int requests = int(cloud.requests().size());
    // 15:00 differs from the clock's 10:00 but falls on the same day, and the day alone decides
    // whether to fetch.
    page->onDateChanged(sensorAt(2025, 3, 4, 15));
    EXPECT_EQ(int(cloud.requests().size()), requests);
    page->onDateChanged(sensorAt(2025, 3, 3, 15));
    ASSERT_TRUE(test::waitUntil([&] { return page->chartState() == "empty"; }, 30s));
    // An empty day has no raw list at all, not a list with no lines.
    EXPECT_EQ(page->rawReadings(), nullptr);
    EXPECT_EQ(page->selectedDate(), "2025-03-03");
}

TEST_F(SensorPages, OpenedByAddressThePageFindsTheSensorOrSaysItIsNotThere)
{
    test::runTask(monitoring().saveSensorConfig("s1", sensor("Walk-in", 1, 5)));
    // Without handed-over data the page has to look the sensor up by its id, as when it is opened
    // straight from an address.
    auto* page = new SensorDetailScreen(*device.container, "t1", std::nullopt, {}, {}, &window);
    screen = page;
    window.layout()->addWidget(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "sensor"; }, 30s)) << page->shownBody().toStdString();
    EXPECT_EQ(page->titleText(), "Walk-in");
    // The settings exist but there are no readings, so the card shows a dash for the temperature
    // and the chart its empty state.
    EXPECT_EQ(page->summaryCard()->temperatureText(), QString("— °C"));
    ASSERT_TRUE(test::waitUntil([&] { return page->chartState() == "empty"; }, 30s));

    delete screen;
    // No settings are stored under this id, and the page has to say so instead of loading on.
    page = new SensorDetailScreen(*device.container, "gone", std::nullopt, {}, {}, &window);
    screen = page;
    window.layout()->addWidget(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "not found"; }, 30s));
}

}  // namespace
}  // namespace brelvo
