// The quick checks and the units screen on a device of site s1 over DynamoDB Local (behind an HTTP
// relay that can lose an answer), on Thursday 6 March 2025 at 10:00 in Auckland, with a
// microphone the test feeds and a transcriber that hears what the test says; with their pictures.

#include "fed_microphone.h"
#include "fs_ai_screens.h"
#include "right_edge.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/transcription_provider.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/fs_wide_scale.h"
#include "features/food_safety/ui/manual_checks/quick_checks_screen.h"
#include "features/food_safety/ui/manual_checks/units_management_screen.h"
#include "features/food_safety/ui/temperature_input_field.h"
#include "layout/screen_registry.h"
#include "routing/screen_names.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone kCheckZone("Pacific/Auckland");

// Gives a local time in March 2025, so that tests name just the day, hour and minute. checkDay(6,
// 10) is the moment treated as now throughout.
QDateTime checkDay(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), kCheckZone);
}

TEST(QuickChecksRules, NumbersDegreesAndWhenTheUnitWasLastChecked)
{
    // Whole numbers lose their decimals and others keep just the digits they need: 4.0 reads "4"
    // and 2.25 stays "2.25".
    const struct {
        double value;
        const char* number;
    } numbers[] = {{4.0, "4"}, {-18.0, "-18"}, {3.5, "3.5"}, {2.25, "2.25"}, {-18.5, "-18.5"}, {0.0, "0"}};
    for (const auto& each : numbers)
        EXPECT_EQ(quickCheckNumber(each.value), each.number) << each.value;
    EXPECT_EQ(quickCheckDegrees(3.5), "3.5°C");

    // The wording depends on calendar days and not on elapsed hours: 18:40 on the 5th is under 16
    // hours before 10:00 on the 6th, yet it reads "yesterday".
    const QDateTime now = checkDay(6, 10);
    EXPECT_EQ(quickCheckWhen(checkDay(6, 7, 5), now), "today at 07:05");
    EXPECT_EQ(quickCheckWhen(checkDay(5, 18, 40), now), "yesterday at 18:40");
    EXPECT_EQ(quickCheckWhen(checkDay(3, 18, 40), now), "3/3 at 18:40");
    // 07:05 on the 6th in Auckland is 18:05 UTC on the 5th. Without conversion to the local zone
    // this would come out as yesterday at 18:05.
    EXPECT_EQ(quickCheckWhen(checkDay(6, 7, 5).toUTC(), now), "today at 07:05") << "read in the local zone";

    // Empty and blank text count as nothing typed, while a lone sign or point counts as typed but
    // not a number. Spaces around a valid number are ignored, and nullopt means there is no error.
    EXPECT_EQ(quickCheckTemperatureError(""), "Type the temperature");
    EXPECT_EQ(quickCheckTemperatureError("   "), "Type the temperature");
    EXPECT_EQ(quickCheckTemperatureError("-"), "Not a number");
    EXPECT_EQ(quickCheckTemperatureError("."), "Not a number");
    EXPECT_EQ(quickCheckTemperatureError(" -3.5 "), std::nullopt);
    EXPECT_EQ(fridgesSavedMessage(1), "1 fridge saved to Records.");
    EXPECT_EQ(fridgesSavedMessage(3), "3 fridges saved to Records.");
}

TEST(QuickChecksRules, AUnitsPageSaysWhereItIsItsRangeAndWhenItWasLastChecked)
{
    // Builds a unit whose id equals its name, so the same word can be used as the unit id of its
    // latest check.
    const auto unit = [](const QString& name, std::optional<QString> location, double min, double max) {
        FoodSafetyUnit made;
        made.id = made.name = name;
        made.location = std::move(location);
        made.minTemp = min;
        made.maxTemp = max;
        return made;
    };
    // The three units cover a location with text, one that is absent and one that is an empty
    // string. The last two must look the same on the page. The middle unit has no check, which
    // must give an empty line and not a line without a time.
    const QList<UnitCheckStatus> walk{
        {unit("Walk-in", QStringLiteral("Back room"), 0, 4), TemperatureCheck{"Walk-in", 3.5, checkDay(6, 7, 5), false}},
        {unit("Ice cream", std::nullopt, -25, -15.5), std::nullopt},
        {unit("Bar fridge", QString(), 1, 5), TemperatureCheck{"Bar fridge", 6, checkDay(3, 18, 40), true}},
    };
    const struct {
        int position;
        QuickCheckUnitView view;
    } cases[] = {
        {0, {"1 of 3", "Walk-in", "Back room", "Safe range 0°C to 4°C", "Last checked today at 07:05: 3.5°C"}},
        {1, {"2 of 3", "Ice cream", "", "Safe range -25°C to -15.5°C", ""}},
        {2, {"3 of 3", "Bar fridge", "", "Safe range 1°C to 5°C", "Last checked 3/3 at 18:40: 6°C"}},
    };
    // The position passed in counts from zero while the page counts from one, so index 0 of three
    // units reads "1 of 3".
    for (const auto& item : cases) {
        SCOPED_TRACE(item.position);
        const QuickCheckUnitView view = quickCheckUnitViewOf(walk, item.position, checkDay(6, 10));
        EXPECT_EQ(view.position, item.view.position);
        EXPECT_EQ(view.name, item.view.name);
        EXPECT_EQ(view.location, item.view.location);
        EXPECT_EQ(view.range, item.view.range);
        EXPECT_EQ(view.lastChecked, item.view.lastChecked);
    }
}

TEST(QuickChecksRules, TheWalkTakesUnitsCheckedTodayLastKeepingTheGivenOrder)
{
    // Leaves latest unset when no time is given, which stands for a unit that was never checked.
    const auto status = [](const QString& name, std::optional<QDateTime> at) {
        UnitCheckStatus made;
        made.unit.id = name;
        made.unit.name = name;
        if (at)
            made.latest = TemperatureCheck{name, 3, *at, false};
        return made;
    };
    // A and C were checked today, D yesterday and B never. D and B move to the front and A and C
    // to the back, each pair in the order given: D, B, A, C. D does not rank behind B for having
    // an older check.
    const QList<UnitCheckStatus> given{status("A", checkDay(6, 7)), status("D", checkDay(5, 9)), status("B", std::nullopt),
                                       status("C", checkDay(6, 8))};
    QStringList walked;
    for (const UnitCheckStatus& each : quickCheckWalk(given, checkDay(6, 10)))
        walked.append(each.unit.name);
    EXPECT_EQ(walked, (QStringList{"D", "B", "A", "C"}));
}

TEST(UnitsRules, DefaultsBoundsSubtitlesOrderAndRules)
{
    // Each pair is the lowest and highest temperature, in that order, that a unit type suggests.
    EXPECT_EQ(unitTypeDefaults(UnitType::fridge), std::make_pair(0.0, 4.0));
    EXPECT_EQ(unitTypeDefaults(UnitType::freezer), std::make_pair(-25.0, -15.0));
    EXPECT_EQ(unitTypeDefaults(UnitType::hotHold), std::make_pair(60.0, 75.0));
    EXPECT_EQ(unitTypeDefaults(UnitType::display), std::make_pair(2.0, 6.0));
    EXPECT_EQ(unitTypeDefaults(UnitType::other), std::make_pair(0.0, 10.0));
    // A bound has at least one decimal and keeps further ones, because this text goes into the
    // edit box and must not lose what was saved. The subtitle below rounds to one decimal instead,
    // so 3.27 shows as 3.3.
    EXPECT_EQ(unitBoundText(4.0), "4.0");
    EXPECT_EQ(unitBoundText(-25.0), "-25.0");
    EXPECT_EQ(unitBoundText(3.27), "3.27");
    FoodSafetyUnit freezer;
    freezer.type = UnitType::freezer;
    freezer.minTemp = -25;
    freezer.maxTemp = -15;
    EXPECT_EQ(unitSubtitle(freezer), "Freezer • -25.0°C - -15.0°C");
    freezer.maxTemp = 3.27;
    EXPECT_EQ(unitSubtitle(freezer), "Freezer • -25.0°C - 3.3°C");

    // Runs names through the sorting under test and hands back just the names, so that the
    // expected orders can be written as plain lists.
    const auto names = [](const QStringList& given) {
        QList<FoodSafetyUnit> units;
        for (const QString& name : given) {
            FoodSafetyUnit unit;
            unit.id = name;
            unit.name = name;
            units.append(unit);
        }
        QStringList sorted;
        for (const FoodSafetyUnit& unit : unitsByName(units))
            sorted.append(unit.name);
        return sorted;
    };
    // The two pairs together show that case counts: capitals sort before small letters, so "Beta"
    // comes before "alpha". A sort that ignored case would pass the first line and fail the
    // second.
    EXPECT_EQ(names({"beta", "Alpha"}), (QStringList{"Alpha", "beta"}));
    EXPECT_EQ(names({"alpha", "Beta"}), (QStringList{"Beta", "alpha"}));

    EXPECT_EQ(unitNameError(""), "Please enter a name");
    EXPECT_EQ(unitNameError("  "), std::nullopt);
    EXPECT_EQ(unitBoundError(""), "Required");
    EXPECT_EQ(unitBoundError("abc"), "Invalid");
    EXPECT_EQ(unitBoundError("-2.5"), std::nullopt);
}

TEST(UnitsRules, TheViewKeepsTheListWhileItIsReadAgainAndSaysAFailure)
{
    using Units = AsyncValue<QList<FoodSafetyUnit>>;
    FoodSafetyUnit beta;
    beta.id = beta.name = QStringLiteral("beta");
    FoodSafetyUnit alpha;
    alpha.id = alpha.name = QStringLiteral("Alpha");
    // The units are held in the opposite of name order, so the list cases pass only if the view
    // sorts them.
    const QList<FoodSafetyUnit> two{beta, alpha};
    const std::exception_ptr down = std::make_exception_ptr(std::runtime_error("unreadable reply"));
    // The cases step through the states of a read. Reading again keeps what was on show, whether
    // an error or a list, so the screen does not flash back to its loading state after a save. An
    // empty list has a body of its own with a message, unlike a list with rows.
    const struct {
        const char* what;
        Units read;
        UnitsBody body;
        QString message;
        QStringList units;
    } cases[] = {
        {"first read", Units::loading(), UnitsBody::loading, {}, {}},
        {"failed", Units::error(down), UnitsBody::error, "Error: unreadable reply", {}},
        {"failed, reading again", Units::loadingAgain(Units::error(down), Units::Rerun::refresh), UnitsBody::error,
         "Error: unreadable reply", {}},
        {"none", Units::data({}), UnitsBody::empty, "No units configured. Add your first unit.", {}},
        {"listed by name", Units::data(two), UnitsBody::list, {}, {"Alpha", "beta"}},
        {"read again after a save", Units::loadingAgain(Units::data(two), Units::Rerun::reload), UnitsBody::list, {},
         {"Alpha", "beta"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const UnitsView view = unitsViewOf(item.read);
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.message, item.message);
        QStringList names;
        for (const FoodSafetyUnit& unit : view.units)
            names.append(unit.name);
        EXPECT_EQ(names, item.units);
    }
}

// Whatever was recorded, these words.
class QuickCheckTranscriber : public TranscriptionProvider {
public:
    // Ignores the clip and the language text and answers with whatever words holds when it is
    // called. A test must therefore set words before it ends the recording.
    QCoro::Task<TranscriptionResult> transcribe(AudioClip, QString) override { co_return TranscriptionResult{words}; }
    QString words;
};

// A device of site s1 whose cloud calls go through a relay, with its microphone and transcriber
// replaced. The helpers drive the screen as a user would, by keys and clicks, and wait for the
// outcome, while others read what reached the device, the disk or the table.
class QuickChecksOnPeers : public testing::Test {
protected:
    QuickChecksOnPeers() { device.clock.setNow(checkDay(6, 10)); }
    // A read still on its way when the device goes would land in a container that is gone.
    void TearDown() override
    {
        // Waits until every request the relay has seen is answered, and lets the screen handle
        // events meanwhile. The wait gives up after 20 seconds and its result is not checked, so a
        // slow answer does not fail a test by itself.
        test::waitUntil(
            [&] {
                test::settleScreen();
                return wire.answered() >= wire.requests().size();
            },
            20s);
    }

    std::vector<Override> bindings()
    {
        // The name is taken now and copied into the lambda. The relay's address is asked for when
        // the service is built, so requests pass through the relay and not straight to the table.
        const QString name = table.name();
        return {dynamoServiceProvider.overrideWith([this, name](Ref&) {
                    return DynamoService(test::localDynamoClient(wire.url()), [name] { return name; });
                }),
                audioRecordingServiceProvider.overrideWith([this](Ref&) {
                    // This lambda runs when the service is first needed, not while bindings()
                    // runs. That matters because it uses the device's clock, and the device is
                    // still waiting to be built from these bindings.
                    return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                                   [this] { return documents.path(); }, device.clock);
                }),
                transcriptionProviderProvider.overrideWithValue(std::shared_ptr<TranscriptionProvider>(heard))};
    }
    FoodSafetyService& service() { return device.container->read(foodSafetyServiceProvider); }
    FoodSafetyUnit addUnit(const QString& name, double min = 0, double max = 4, std::optional<QString> location = {})
    {
        // Goes through the same service as the app, so the unit is saved the way a user's would
        // be. The type is fixed to fridge even when the range is that of a freezer, since these
        // tests depend on the range.
        return test::runTask(service().createUnit(name, UnitType::fridge, min, max, std::move(location)), 20s);
    }
    // A reading of `unit` filed on its own at `at`.
    void checkedAt(const FoodSafetyUnit& unit, const QDateTime& at, double temperature)
    {
        // The service takes the time of a reading from the clock, so the clock is moved to the
        // wanted moment for the call and then put back. Otherwise the screen opened later would
        // take that moment for now.
        const QDateTime now = device.clock.now();
        device.clock.setNow(at);
        test::runTask(service().recordTemperature(unit, temperature), 20s);
        device.clock.setNow(now);
    }
    QuickChecksScreen* open(test::ScreenWindow& window, bool voice = false)
    {
        // The window takes the screen in, and the wait ends with any body other than "loading".
        // Callers still check which one they got, since an empty list or an error also ends it.
        auto* screen = window.hold(new QuickChecksScreen(*device.container, voice, nav));
        EXPECT_TRUE(test::waitUntil([&] { return screen->shownBody() != "loading"; }, 20s));
        return screen;
    }
    void type(QuickChecksScreen* screen, const QString& text)
    {
        // The box is emptied first because keyClicks adds to what is there. Typing key by key
        // sends the edits a user would make, and the range check on the page follows them.
        QLineEdit* box = screen->temperatureField()->box();
        box->clear();
        QTest::keyClicks(box, text);
    }
    void saveAndWait(QuickChecksScreen* screen)
    {
        // Returns once no save is running, whether it succeeded, failed or was refused. The caller
        // has to check savedCount or the messages to tell which.
        screen->saveButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->saving(); }, 20s));
        test::settleScreen();
    }
    PosChip* chip(QuickChecksScreen* screen, const QString& label)
    {
        // Finds a chip by its exact label and gives nullptr when there is none. Tests use the
        // result directly, so a label must match the screen's wording.
        for (PosChip* each : screen->actionChips())
            if (each->text() == label)
                return each;
        return nullptr;
    }
    QString snackText(QWidget& window) const
    {
        // A bar that exists but is hidden counts as no message, so an empty text means that
        // nothing is being told to the user.
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    QStringList recordings() const
    {
        // Looks through all subfolders too, so a recording is found wherever the service puts it
        // under the documents folder.
        QStringList files;
        QDirIterator found(documents.path(), QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            files.append(found.next());
        return files;
    }
    // The cloud copies of a record, as stored.
    QList<QJsonObject> cloudCopiesOf(const QString& id)
    {
        // Matches on the id inside the item and not on its key. A resend that wrote the record
        // under another key would show up here as a second copy.
        QList<QJsonObject> copies;
        for (const QJsonObject& item : test::siteItemsUnder(table, "FORM_ENTRY#"))
            if (item.value("id") == id)
                copies.append(item);
        return copies;
    }
    static QStringList rowUnits(const QJsonObject& record)
    {
        // Takes the unit names in stored order from the rows of a form record, so one comparison
        // checks which units are there, that none is doubled and how they are ordered.
        QStringList names;
        for (const QJsonValue& row : record.value("fieldValues").toObject().value("units").toArray())
            names.append(row.toObject().value("unit").toString());
        return names;
    }

    // The order of these members matters. The device is built from bindings(), which reads the
    // table's name and copies the pointer to the transcriber, and the relay needs the table's
    // endpoint. All of them must exist before the device and outlive it.
    test::TestTable table;
    test::HttpRelay wire{table.endpoint()};
    QTemporaryDir documents;
    std::shared_ptr<test::FedMicrophoneState> mic = std::make_shared<test::FedMicrophoneState>();
    std::shared_ptr<QuickCheckTranscriber> heard = std::make_shared<QuickCheckTranscriber>();
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
    QStringList pushed;
    int pops = 0;
    // Stands in for the app's navigation: pushes are noted by name and backs are counted. Nothing
    // closes the screen, so tests can still read it and its messages after it has asked to leave.
    FsNav nav{.push = [this](const QString& name, const PathParameters&, const QueryParameters&,
                             std::any) { pushed.append(name); },
              .back = [this] { ++pops; }};
};

TEST_F(QuickChecksOnPeers, AVisitWalksUnitsNotCheckedTodayFirstAndFilesOneRecordThatAResendKeepsWhole)
{
    // A is checked at 07:05 on the same day, so it goes to the end of the walk behind B and C. Its
    // record is sent before the relay starts losing answers, which leaves the visit's record as
    // the one that meets the failure.
    const FoodSafetyUnit a = addUnit("A walk-in", 0, 4, QStringLiteral("Kitchen"));
    addUnit("B bar fridge", 0, 4);
    addUnit("C freezer", -25, -15);
    checkedAt(a, checkDay(6, 7, 5), 3.5);
    device.sendAll(20s);

    // The first send of the visit's record reaches the table and its answer is lost.
    // Shared, not a local: the relay still answers the reads that the tear-down waits out.
    const auto lost = std::make_shared<int>(0);
    wire.answerWith([lost](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // DynamoDB clients name the operation in this header. The filter accepts a single put and
        // a transaction, so it does not depend on how the record is written. The body must also
        // name "C freezer", so a send holding only the first unit passes, and the counter limits
        // the failure to one request.
        const QByteArray target = request.header("X-Amz-Target");
        if (*lost == 0 && (target.endsWith(".PutItem") || target.endsWith(".TransactWriteItems"))
            && request.body.contains("FORM_ENTRY") && request.body.contains("C freezer")) {
            ++*lost;
            return test::HttpRelay::Answer{.status = 500, .body = R"({"__type":"InternalServerError"})"};
        }
        return std::nullopt;
    });

    // The 07:05 reading is already an entry on the device, so later checks compare with this count
    // and not with zero.
    const qsizetype filedBefore = device.local().getEntriesForSite("s1").size();
    test::ScreenWindow window(800, 900);
    QuickChecksScreen* screen = open(window);
    ASSERT_EQ(screen->shownBody(), "unit");
    QStringList walk;
    for (const UnitCheckStatus& each : screen->walk())
        walk.append(each.unit.name);
    EXPECT_EQ(walk, (QStringList{"B bar fridge", "C freezer", "A walk-in"}));
    EXPECT_EQ(screen->positionText(), "1 of 3");
    EXPECT_EQ(screen->rangeText(), "Safe range 0°C to 4°C");
    EXPECT_EQ(screen->lastCheckedText(), "");
    EXPECT_FALSE(screen->backButton()->isVisible());
    EXPECT_EQ(screen->saveButton()->text(), "Save and next");

    // Refused before anything is saved: no reading, no number, no action for a reading out of range.
    screen->saveButton()->click();
    EXPECT_EQ(screen->temperatureField()->errorLabel()->text(), "Type the temperature");
    type(screen, "-");
    screen->saveButton()->click();
    EXPECT_EQ(screen->temperatureField()->errorLabel()->text(), "Not a number");
    // The range is 0 to 4 with both ends allowed. 4 asks for no action, while 4.1 opens the action
    // part.
    type(screen, "4");
    EXPECT_FALSE(screen->actionPart()->isVisible()) << "a bound is in range";
    type(screen, "4.1");
    EXPECT_TRUE(screen->actionPart()->isVisible());
    screen->saveButton()->click();
    test::settleScreen();
    EXPECT_FALSE(screen->saving());
    // A reading out of range needs an action before it can be saved. The refusal must leave no
    // trace: no count, no visit record and no new entry on the device.
    EXPECT_TRUE(screen->actionMissingLabel()->isVisible());
    EXPECT_EQ(screen->actionMissingLabel()->text(), "Pick what you did before saving.");
    EXPECT_EQ(screen->savedCount(), 0);
    EXPECT_FALSE(screen->visitRecord());
    EXPECT_EQ(device.local().getEntriesForSite("s1").size(), filedBefore) << "nothing filed";
    chip(screen, "Moved Food")->click();
    EXPECT_FALSE(screen->actionMissingLabel()->isVisible());
    // The spaces around the note are there to be trimmed: the stored row further down holds "Door
    // left open" without them.
    QTest::keyClicks(screen->notesBox(), "  Door left open  ");
    saveAndWait(screen);
    ASSERT_EQ(screen->savedCount(), 1);
    EXPECT_EQ(screen->positionText(), "2 of 3");
    // The next page must start clean. A temperature or action carried over from the first unit
    // could otherwise be filed under the second.
    EXPECT_EQ(screen->temperatureField()->box()->text(), "");
    EXPECT_EQ(screen->chosenAction(), std::nullopt);

    // A chip chosen for a reading that is then typed back into range is not stored.
    type(screen, "-10");
    chip(screen, "Discarded")->click();
    type(screen, "-18");
    EXPECT_FALSE(screen->actionPart()->isVisible());
    EXPECT_TRUE(screen->backButton()->isVisible());
    saveAndWait(screen);
    EXPECT_EQ(screen->positionText(), "3 of 3");
    // The button changes its text on the last unit, since saving there ends the visit.
    EXPECT_EQ(screen->saveButton()->text(), "Save and finish");
    EXPECT_EQ(screen->locationText(), "Kitchen");
    EXPECT_EQ(screen->lastCheckedText(), "Last checked today at 07:05: 3.5°C");
    type(screen, "3");
    saveAndWait(screen);
    ASSERT_TRUE(test::waitUntil([&] { return pops == 1; }, 5s));
    EXPECT_EQ(snackText(window.window), "3 fridges saved to Records.");

    ASSERT_TRUE(screen->visitRecord());
    const QString id = screen->visitRecord()->id;
    // One record holds the whole visit, with a row for each saved unit in the order of the walk. B
    // comes first although A was created first.
    const QJsonArray rows = screen->visitRecord()->fieldValues.value("units").toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject().value("unit"), "B bar fridge");
    EXPECT_EQ(rows[0].toObject().value("action"), "Moved Food");
    EXPECT_EQ(rows[0].toObject().value("notes"), "Door left open");
    EXPECT_EQ(rows[0].toObject().value("in_range"), false);
    EXPECT_FALSE(rows[1].toObject().contains("action")) << "the reading was in range when saved";
    EXPECT_EQ(rows[2].toObject().value("temperature").toDouble(), 3.0);

    // The lost answer reads as a failed send; the resend comes after its pause.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            device.coordinator().wake();
            return *lost == 1 && device.log->getPending().value(0).lastError.has_value();
        },
        30s));
    // The clock is the device's own, so the pause before a retry passes at once and the test need
    // not wait for it.
    device.clock.advance(std::chrono::minutes(10));
    ASSERT_NO_FATAL_FAILURE(device.sendAll(30s));
    EXPECT_EQ(*lost, 1);
    const QList<QJsonObject> copies = cloudCopiesOf(id);
    // A single copy with all three rows shows that the retry used the same key and the same
    // content. A new key for each attempt would leave two.
    ASSERT_EQ(copies.size(), 1) << "the resend wrote the same item";
    EXPECT_EQ(rowUnits(copies[0]), (QStringList{"B bar fridge", "C freezer", "A walk-in"}));
    EXPECT_EQ(test::siteItemsUnder(table, "FORM_ENTRY#").size(), 2) << "the earlier reading and the visit";
}

TEST_F(QuickChecksOnPeers, BackShowsWhatWasTypedAndAUnitSavedAgainIsFiledOnce)
{
    addUnit("Bar fridge", 0, 4);
    addUnit("Chest freezer", -25, -15);
    addUnit("Walk-in", 0, 4);
    test::ScreenWindow window(800, 900);
    QuickChecksScreen* screen = open(window);
    ASSERT_EQ(screen->unitNameText(), "Bar fridge");

    // 8 is above the limit of 4, so this page has an action and a note to bring back as well as a
    // number.
    type(screen, "8");
    chip(screen, "Adjusted Unit")->click();
    QTest::keyClicks(screen->notesBox(), "Turned the dial down");
    saveAndWait(screen);
    type(screen, "-18");
    saveAndWait(screen);
    ASSERT_EQ(screen->unitNameText(), "Walk-in");
    // This is typed but not saved. Going back must keep it, and it has to be there again when the
    // walk returns to this page.
    type(screen, "2");

    // Back twice: each page shows what was typed on it, the action and notes of the first too.
    screen->backButton()->click();
    EXPECT_EQ(screen->unitNameText(), "Chest freezer");
    EXPECT_EQ(screen->temperatureField()->box()->text(), "-18");
    screen->backButton()->click();
    EXPECT_EQ(screen->unitNameText(), "Bar fridge");
    EXPECT_EQ(screen->temperatureField()->box()->text(), "8");
    EXPECT_TRUE(screen->actionPart()->isVisible());
    EXPECT_TRUE(chip(screen, "Adjusted Unit")->isChecked());
    EXPECT_EQ(screen->notesBox()->toPlainText(), "Turned the dial down");
    // Going back does not undo a save. Both units still count, and saving them again must not
    // raise the final count above three.
    EXPECT_EQ(screen->savedCount(), 2);

    // Saved again as they stand, the second with a new reading; the third keeps what was typed.
    saveAndWait(screen);
    EXPECT_EQ(screen->temperatureField()->box()->text(), "-18");
    type(screen, "-19.5");
    saveAndWait(screen);
    EXPECT_EQ(screen->temperatureField()->box()->text(), "2");
    saveAndWait(screen);
    ASSERT_TRUE(test::waitUntil([&] { return pops == 1; }, 5s));
    EXPECT_EQ(snackText(window.window), "3 fridges saved to Records.");

    const QList<FormEntry> stored = device.local().getEntriesForSite("s1");
    ASSERT_EQ(stored.size(), 1);
    const QJsonArray rows = stored[0].fieldValues.value("units").toArray();
    ASSERT_EQ(rows.size(), 3) << "each unit once";
    // The entry's values are wrapped under "fieldValues" so that rowUnits can read the device's
    // copy just as it reads a cloud item.
    EXPECT_EQ(rowUnits(QJsonObject{{"fieldValues", stored[0].fieldValues}}),
              (QStringList{"Bar fridge", "Chest freezer", "Walk-in"}));
    EXPECT_EQ(rows[0].toObject().value("temperature").toDouble(), 8.0);
    EXPECT_EQ(rows[0].toObject().value("in_range"), false);
    EXPECT_EQ(rows[0].toObject().value("action"), "Adjusted Unit");
    EXPECT_EQ(rows[0].toObject().value("notes"), "Turned the dial down");
    // The new reading replaces -18 in the same row. Were it added as a row of its own, the unit
    // would be listed twice and the count of three would fail.
    EXPECT_EQ(rows[1].toObject().value("temperature").toDouble(), -19.5);
    EXPECT_EQ(rows[2].toObject().value("temperature").toDouble(), 2.0);
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    const QList<QJsonObject> filed = test::siteItemsUnder(table, "FORM_ENTRY#");
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(rowUnits(filed[0]), (QStringList{"Bar fridge", "Chest freezer", "Walk-in"}));
}

TEST_F(QuickChecksOnPeers, ASaveThatFailedFilesTheSameRecordWhenPressedAgain)
{
    addUnit("A walk-in");
    addUnit("B bar fridge");
    test::ScreenWindow window(800, 900);
    QuickChecksScreen* screen = open(window);
    ASSERT_EQ(screen->shownBody(), "unit");

    // Stored on the device, then the change cannot be queued: the screen says so and stays.
    device.container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    type(screen, "3");
    saveAndWait(screen);
    EXPECT_EQ(screen->savedCount(), 0);
    EXPECT_EQ(screen->positionText(), "1 of 2");
    EXPECT_EQ(snackText(window.window), "Could not save: Cannot record change: No authenticated user");

    // The user is put back and the button pressed again without retyping, so the 3 must still be
    // in the box. The visit must go on with the record that the failed attempt stored, or two
    // would be filed.
    device.container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    saveAndWait(screen);
    ASSERT_EQ(screen->savedCount(), 1);
    type(screen, "2");
    saveAndWait(screen);
    ASSERT_TRUE(test::waitUntil([&] { return pops == 1; }, 5s));

    // What the device still holds unsent is sent too: one record, one row a unit.
    test::runTask(device.container->read(formServiceProvider).drainOutbox(), 20s);
    ASSERT_NO_FATAL_FAILURE(device.sendAll(30s));
    const QList<QJsonObject> filed = test::siteItemsUnder(table, "FORM_ENTRY#");
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(rowUnits(filed[0]), (QStringList{"A walk-in", "B bar fridge"}));
}

TEST_F(QuickChecksOnPeers, SkippingEveryUnitOrClosingFilesNothingAndSaysNothing)
{
    addUnit("Walk-in");
    addUnit("Bar");
    test::ScreenWindow window(800);
    QuickChecksScreen* screen = open(window);
    // Skipping moves on like a save but adds no row. Skipping the last unit ends the visit, and
    // with nothing saved there is no record and no message.
    screen->skipButton()->click();
    EXPECT_EQ(screen->positionText(), "2 of 2");
    screen->skipButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pops == 1; }, 5s));
    EXPECT_EQ(snackText(window.window), "");
    EXPECT_TRUE(device.local().getEntriesForSite("s1").isEmpty());

    // Closed after one save: the record keeps its row and nothing is said.
    test::ScreenWindow again(800);
    QuickChecksScreen* second = open(again);
    type(second, "2");
    saveAndWait(second);
    second->closeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pops == 2; }, 5s));
    EXPECT_EQ(snackText(again.window), "");
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    const QList<QJsonObject> filed = test::siteItemsUnder(table, "FORM_ENTRY#");
    ASSERT_EQ(filed.size(), 1);
    // The first page was Bar although Walk-in was added first, so the single row carries that
    // name. Closing keeps what was saved and does not wait for the rest of the walk.
    EXPECT_EQ(rowUnits(filed[0]), QStringList{"Bar"});
}

TEST_F(QuickChecksOnPeers, AUnitListThatCannotBeReadIsToldAfterItsLeadInPlaceOfThePage)
{
    test::FoodSafetyDevice failing{
        table, "s1", "u1", {unitCheckStatusesProvider.overrideWith([](Ref&) -> QCoro::Task<QList<UnitCheckStatus>> {
            // The co_return after the throw is not reached, but it makes the lambda a coroutine.
            // The exception is then kept in the task and appears when the task is awaited, as a
            // failed read would, instead of leaving the call itself.
            throw AppException(QStringLiteral("The fridges could not be read."));
            co_return {};
        })}};
    test::ScreenWindow window(800);
    // The screen is built by hand because open() would use the fixture's device and not the one
    // whose list fails.
    auto* screen = window.hold(new QuickChecksScreen(*failing.container, false, nav));
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "error"; }, 20s));
    EXPECT_EQ(screen->errorText(), "Could not load your fridges: The fridges could not be read.");
}

TEST_F(QuickChecksOnPeers, WithoutUnitsTheGuideLeadsToTheUnitsScreen)
{
    test::ScreenWindow window(800);
    QuickChecksScreen* screen = open(window);
    EXPECT_EQ(screen->shownBody(), "empty");
    EXPECT_EQ(screen->noFridges()->titleLabel()->text(), "Add your fridges first");
    screen->noFridges()->addButton()->click();
    // Just the name of the target is checked, since the fixture's navigation records the push and
    // opens nothing.
    EXPECT_EQ(pushed, QStringList{"foodSafetyUnits"});
}

TEST_F(QuickChecksOnPeers, ASpokenReadingFillsTheBoxAndSavesNothing)
{
    addUnit("Chest freezer", -25, -15);
    // As the form route of the by-hand form with "voice" opens it: listening once the units are in.
    ScreenRegistry registry;
    foodSafetyModule.registerScreens(registry, *device.container);
    test::ScreenWindow window(800);
    // The registry returns a general screen, so the cast also proves that the name leads to the
    // quick checks. It gives nullptr for any other type, which is checked before the window takes
    // the screen.
    auto* screen = dynamic_cast<QuickChecksScreen*>(registry.buildScreen(
        {screens::quickChecksScreen, {{QStringLiteral("voice"), true}}}, RouteState{}, nullptr));
    ASSERT_NE(screen, nullptr);
    window.hold(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->voiceStrip()->isVisible(); }, 10s));
    EXPECT_TRUE(mic->running);
    EXPECT_EQ(screen->speakButton()->text(), "Done");
    // Half a second of sound goes in and the clock moves by the same half second, so the
    // recording's length agrees with its content. The clock would otherwise stand still while the
    // microphone runs.
    mic->feed(test::tonePcm(0.5));
    device.clock.advance(500ms);
    // The words are set before Done is pressed, because the transcriber reads them when the clip
    // arrives. "minus eighteen point five" must become -18.5, sign and decimal included.
    heard->words = QStringLiteral("minus eighteen point five");
    screen->speakButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snackText(window.window).isEmpty(); }, 20s));
    EXPECT_EQ(snackText(window.window), "Heard -18.5°C. Check it, then save.");
    EXPECT_EQ(screen->temperatureField()->box()->text(), "-18.5");
    EXPECT_FALSE(screen->voiceStrip()->isVisible());
    EXPECT_EQ(screen->speakButton()->text(), "Speak");
    // Speaking fills in the box and no more. The user still has to press save, so neither the
    // count nor the device may change.
    EXPECT_EQ(screen->savedCount(), 0);
    EXPECT_TRUE(device.local().getEntriesForSite("s1").isEmpty());

    // Words without a number leave the box as it was.
    screen->speakButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->voiceStrip()->isVisible(); }, 10s));
    mic->feed(test::tonePcm(0.5));
    device.clock.advance(500ms);
    heard->words = QStringLiteral("the freezer is fine");
    screen->speakButton()->click();
    // The message of the first recording may still be on show, so waiting for just any text could
    // end too early. The wait looks for the start of the new message instead.
    ASSERT_TRUE(test::waitUntil(
        [&] { return snackText(window.window).startsWith("Heard \"the freezer is fine\""); }, 20s))
        << snackText(window.window).toStdString();
    EXPECT_EQ(snackText(window.window), "Heard \"the freezer is fine\" but no temperature. Say it again or type it.");
    EXPECT_EQ(screen->temperatureField()->box()->text(), "-18.5");
}

TEST_F(QuickChecksOnPeers, ClosingWhileRecordingStopsTheRecorderAndLeavesNoFile)
{
    addUnit("Walk-in");
    // The window is on the heap so that the test can destroy it, with the screen inside, while the
    // recording is still running.
    auto* window = new test::ScreenWindow(800);
    QuickChecksScreen* screen = open(*window);
    screen->speakButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return mic->running; }, 10s));
    mic->feed(test::tonePcm(0.5));
    // A file must exist before the window goes. Without this check the later test for an empty
    // folder could pass with no recording ever made.
    ASSERT_TRUE(test::waitUntil([&] { return !recordings().isEmpty(); }, 5s)) << "the recording is on disk";
    delete window;
    ASSERT_TRUE(test::waitUntil([&] { return !mic->running && recordings().isEmpty(); }, 10s))
        << recordings().join(", ").toStdString();
    // With the screen gone nothing uses the dictation controller, so the container must have let
    // go of it. A controller that stayed behind could keep hold of the recorder.
    EXPECT_FALSE(device.container->exists(dictationControllerProvider));
}

TEST_F(QuickChecksOnPeers, TheUnitPageWithAnOutOfRangeReadingAndItsActions)
{
    const FoodSafetyUnit walkIn = addUnit("Walk-in chiller", 0, 4, QStringLiteral("Back kitchen"));
    addUnit("Bar fridge", 1, 5);
    // Checked the evening before and not today, so this unit keeps its normal place in the walk
    // and its page can show a line that starts with "yesterday".
    checkedAt(walkIn, checkDay(5, 18, 40), 3.5);
    // Each theme is drawn at a wide and a narrow width. A fresh window and screen for each picture
    // keeps the typed reading and chosen chip of one from showing in the next.
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width, 900);
            QuickChecksScreen* screen = open(window);
            // Skips forward until the wanted unit is on show. The second condition stops at the
            // last page, since one more skip would end the visit, and keeps the loop finite if the
            // name is never found.
            while (screen->unitNameText() != "Walk-in chiller" && screen->position() < screen->walk().size() - 1)
                screen->skipButton()->click();
            type(screen, "8");
            chip(screen, "Adjusted Unit")->click();
            test::settleScreen();
            EXPECT_TRUE(screen->actionPart()->isVisible());
            EXPECT_EQ(screen->actionHeading()->text(), "What did you do?");
            QStringList labels;
            for (const PosChip* each : screen->actionChips()) {
                EXPECT_TRUE(each->isVisible());
                labels.append(each->text());
            }
            EXPECT_EQ(labels, (QStringList{"Rechecked", "Adjusted Unit", "Moved Food", "Called Service", "Discarded",
                                           "Other"}));
            EXPECT_TRUE(chip(screen, "Adjusted Unit")->isChecked());
            EXPECT_EQ(screen->lastCheckedText(), "Last checked yesterday at 18:40: 3.5°C");
            // Checks that no widget is cut off by the one that holds it, so a layout that does not
            // fit is reported by name as well as by a changed picture.
            EXPECT_EQ(test::cutByWhatHoldsThem(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_quick_checks_%1_%2").arg(preset).arg(width));
        }
    }
}

// Reuses the device, relay and table of the quick checks for the screen that manages units, and
// adds helpers for its list and dialogs.
class UnitsOnPeers : public QuickChecksOnPeers {
protected:
    UnitsManagementScreen* openUnits(test::ScreenWindow& window)
    {
        auto* screen = window.hold(new UnitsManagementScreen(*device.container, {}));
        EXPECT_TRUE(test::waitUntil([&] { return screen->shownBody() != "loading"; }, 20s));
        return screen;
    }
    QStringList listed(UnitsManagementScreen* screen)
    {
        // Joins each name with its subtitle, so one comparison covers the order of the rows and
        // the type and range that each one shows.
        QStringList names;
        for (const FoodSafetyUnit& unit : screen->rows().records())
            names.append(unit.name + " | " + unitSubtitle(unit));
        return names;
    }
    UnitFormDialog* dialogOf(UnitsManagementScreen* screen)
    {
        // The dialog opens after the click has been handled, so it is waited for. A failed wait is
        // reported but still returns what the screen has, which may be null.
        EXPECT_TRUE(test::waitUntil([&] { return screen->dialog() && screen->dialog()->isVisible(); }, 5s));
        test::settleScreen();
        return screen->dialog();
    }
    void waitClosed(UnitsManagementScreen* screen)
    {
        // A dialog that is gone and one that is merely hidden both count as closed. Calls on an
        // old dialog pointer after this point are not safe to assume, so tests fetch it again.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->dialog() || !screen->dialog()->isVisible(); }, 20s));
        test::settleScreen();
    }
    QList<QJsonObject> cloudUnits() { return test::siteItemsUnder(table, "FS_UNIT#"); }
    static AlertDialog* shownAlert(QWidget& window)
    {
        // Alerts that were closed earlier may still be children of the window, so only a visible
        // one counts. The result is nullptr when none appears within 5 seconds.
        AlertDialog* shown = nullptr;
        test::waitUntil(
            [&] {
                for (AlertDialog* each : window.findChildren<AlertDialog*>())
                    if (each->isVisible())
                        shown = each;
                return shown != nullptr;
            },
            5s);
        test::settleScreen();
        return shown;
    }
};

TEST_F(UnitsOnPeers, AddEditAndDeleteRoundTripOnTheDeviceAndTheCloud)
{
    test::ScreenWindow window(800);
    UnitsManagementScreen* screen = openUnits(window);
    EXPECT_EQ(screen->shownBody(), "empty");
    EXPECT_EQ(screen->messageText(), "No units configured. Add your first unit.");

    // Add: a new unit starts as a fridge of 0.0 to 4.0; a type brings its own range.
    screen->addButton()->click();
    UnitFormDialog* dialog = dialogOf(screen);
    EXPECT_EQ(dialog->typeBox()->currentText(), "Fridge");
    EXPECT_EQ(dialog->minBox()->text(), "0.0");
    EXPECT_EQ(dialog->maxBox()->text(), "4.0");
    EXPECT_EQ(dialog->mainButton()->text(), "Add");
    EXPECT_EQ(dialog->deleteButton(), nullptr);
    // The name is still empty as well, so one press must report both fields and not stop at the
    // first error.
    dialog->minBox()->clear();
    dialog->mainButton()->click();
    test::settleScreen();
    EXPECT_EQ(dialog->errorFor(dialog->nameBox()), "Please enter a name");
    EXPECT_EQ(dialog->errorFor(dialog->minBox()), "Required");
    // Choosing a type overwrites both bounds, including the one just emptied. The three choices in
    // a row show that each brings its own pair and that returning to freezer restores -25 and -15.
    dialog->chooseType(UnitType::freezer);
    EXPECT_EQ(dialog->minBox()->text(), "-25.0");
    EXPECT_EQ(dialog->maxBox()->text(), "-15.0");
    dialog->chooseType(UnitType::hotHold);
    EXPECT_EQ(dialog->minBox()->text(), "60.0");
    EXPECT_EQ(dialog->maxBox()->text(), "75.0");
    dialog->chooseType(UnitType::freezer);
    QTest::keyClicks(dialog->nameBox(), "Chest freezer");
    QTest::keyClicks(dialog->locationBox(), "Back room");
    dialog->maxBox()->setText("abc");
    dialog->mainButton()->click();
    test::settleScreen();
    EXPECT_EQ(dialog->errorFor(dialog->maxBox()), "Invalid");
    EXPECT_TRUE(cloudUnits().isEmpty()) << "nothing sent while a rule fails";
    dialog->maxBox()->setText("-15");
    dialog->mainButton()->click();
    waitClosed(screen);
    // The dialog closing does not mean the list has been read again, so the row is waited for on
    // its own.
    ASSERT_TRUE(test::waitUntil([&] { return screen->rows().rowCount() == 1; }, 20s));
    EXPECT_EQ(listed(screen), QStringList{"Chest freezer | Freezer • -25.0°C - -15.0°C"});
    EXPECT_EQ(screen->shownBody(), "list");
    ASSERT_EQ(cloudUnits().size(), 1);
    EXPECT_EQ(cloudUnits()[0].value("name"), "Chest freezer");
    EXPECT_EQ(cloudUnits()[0].value("location"), "Back room");
    // The id is made during the save, so it is read from the cloud copy. It then finds the
    // device's copy and the row's edit button, whose object name ends in the id.
    const QString id = cloudUnits()[0].value("id").toString();
    FoodSafetyLocalRepository& local = device.container->read(foodSafetyLocalRepositoryProvider);
    ASSERT_TRUE(local.getUnit(id));
    EXPECT_EQ(local.getUnit(id)->type, UnitType::freezer);

    // Edit: the unit opens with its own values; an emptied location keeps the stored one.
    auto* edit = screen->list()->findChild<QToolButton*>("unit-edit:" + id);
    ASSERT_NE(edit, nullptr);
    edit->click();
    dialog = dialogOf(screen);
    EXPECT_EQ(dialog->nameBox()->text(), "Chest freezer");
    EXPECT_EQ(dialog->maxBox()->text(), "-15.0");
    EXPECT_EQ(dialog->mainButton()->text(), "Save");
    dialog->nameBox()->setText("Bar fridge");
    // The type is chosen before the bounds are set, because choosing it fills in 0.0 and 4.0 and
    // would wipe out anything entered earlier.
    dialog->chooseType(UnitType::fridge);
    dialog->maxBox()->setText("3.27");
    dialog->minBox()->setText("8");
    dialog->locationBox()->clear();
    dialog->mainButton()->click();
    waitClosed(screen);
    ASSERT_TRUE(test::waitUntil([&] { return listed(screen).value(0).startsWith("Bar fridge"); }, 20s));
    EXPECT_EQ(listed(screen), QStringList{"Bar fridge | Fridge • 8.0°C - 3.3°C"}) << "bounds saved as typed";
    ASSERT_EQ(cloudUnits().size(), 1);
    EXPECT_EQ(cloudUnits()[0].value("name"), "Bar fridge");
    EXPECT_EQ(cloudUnits()[0].value("type"), "fridge");
    // The cloud keeps the full 3.27 although the row shows 3.3. Opening the unit again must show
    // 3.27 too, or a save without edits would change the bound.
    EXPECT_EQ(cloudUnits()[0].value("maxTemp").toDouble(), 3.27);
    EXPECT_EQ(cloudUnits()[0].value("location"), "Back room");
    EXPECT_EQ(local.getUnit(id)->name, "Bar fridge");
    // The button is looked up again and the earlier pointer is not reused, since the list has been
    // read anew after the save.
    edit = screen->list()->findChild<QToolButton*>("unit-edit:" + id);
    edit->click();
    dialog = dialogOf(screen);
    EXPECT_EQ(dialog->maxBox()->text(), "3.27");

    // Delete: asked first; Cancel keeps the unit, Delete removes it from both copies.
    dialog->deleteButton()->click();
    AlertDialog* ask = shownAlert(window.window);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(test::shownTexts(ask), (QStringList{"Delete Unit", "Are you sure you want to delete \"Bar fridge\"? This action cannot be undone."}));
    // Cancel closes just the question. The edit dialog stays open behind it, so Delete can be
    // pressed again from there.
    ask->cancelButton()->click();
    test::settleScreen();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(cloudUnits().size(), 1);
    dialog->deleteButton()->click();
    ask = shownAlert(window.window);
    ASSERT_NE(ask, nullptr);
    ask->defaultButton()->click();
    waitClosed(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "empty"; }, 20s));
    EXPECT_TRUE(cloudUnits().isEmpty());
    EXPECT_FALSE(local.getUnit(id));
}

TEST_F(UnitsOnPeers, TheUnitsList)
{
    addUnit("beta fridge", 0, 4, QStringLiteral("Kitchen"));
    // Calls the service directly because addUnit creates fridges only, and the list should show
    // one unit of each of four types.
    test::runTask(service().createUnit("Alpha freezer", UnitType::freezer, -25, -15), 20s);
    test::runTask(service().createUnit("Pie warmer", UnitType::hotHold, 60, 75), 20s);
    test::runTask(service().createUnit("Cake cabinet", UnitType::display, 2, 6), 20s);
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width, 800);
            UnitsManagementScreen* screen = openUnits(window);
            ASSERT_EQ(screen->shownBody(), "list");
            // The units were added in another order and come back sorted by name. "beta fridge"
            // was added first but stands last, as small letters sort after capitals.
            EXPECT_EQ(listed(screen), (QStringList{"Alpha freezer | Freezer • -25.0°C - -15.0°C",
                                                   "Cake cabinet | Display • 2.0°C - 6.0°C",
                                                   "Pie warmer | Hot Hold • 60.0°C - 75.0°C",
                                                   "beta fridge | Fridge • 0.0°C - 4.0°C"}));
            test::settleScreen();
            EXPECT_EQ(test::cutByWhatHoldsThem(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_units_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
