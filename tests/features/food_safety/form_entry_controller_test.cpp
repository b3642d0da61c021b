/*
 * Drives a FormEntryController through opening, typing, draft saves, submitting, corrections,
 * spoken answers and a review's head start, then checks what reached the screen, the local store,
 * the cloud table and the media bucket. The fixture builds a device container in which voice fill,
 * head start and audit are doubles, while records and files go to test peers that a test can read
 * back directly. A typical test calls opened(), which makes a controller, attaches the shared
 * screen and runs open(), then sets answers and runs the task under test. Dates follow a clock the
 * fixture sets by hand, so day labels and retries are exact.
 */
#include "entry_form_fixture.h"
#include "food_safety_device.h"
#include "http_relay.h"
#include "moto_bucket.h"
#include "peers.h"
#include "recording_ai_log_sink.h"
#include "recording_audit.h"
#include "run_task.h"
#include "scripted_llm_provider.h"

#include "core/audit/audit_service.h"
#include "core/storage/local_database.h"
#include "exceptions/app_exception.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/form_entry_controller.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/voice_fill.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone zone("Pacific/Auckland");

// The zone is fixed, so the same arguments name the same instant whatever zone the machine running
// the tests is in.
QDateTime controllerTime(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}


// The screen side of a controller: what it was asked to show and do.
class ScreenDouble : public FormEntryScreenPort {
public:
    void redraw() override { ++redraws; }
    void textsChanged() override { ++textChanges; }
    void showMessage(const FormEntryMessage& message) override { messages.append(message); }
    void hideMessage() override {}
    void close(std::optional<QString> recordId) override
    {
        closed = true;
        result = recordId;
    }
    void scrollToField(const QString& id) override { scrolledTo = id; }
    // Finishes without suspending, so a correction's submit carries on as if the user had answered
    // at once. The count is kept for the test to compare.
    QCoro::Task<std::optional<QString>> askAmendmentReason(int changed) override
    {
        asked = changed;
        co_return reason;
    }

    // An empty string stands for no message at all, so a comparison fails normally instead of
    // calling last() on an empty list.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }

    int redraws = 0;
    int textChanges = 0;
    QList<FormEntryMessage> messages;
    // Kept apart from `result` because a screen can also close without a record id, which would
    // leave `result` empty just as if it had never closed.
    bool closed = false;
    std::optional<QString> result;
    QString scrolledTo;
    // Empty until the question is put, so a test can tell "never asked" from any count.
    std::optional<int> asked;
    std::optional<QString> reason = QStringLiteral("probe was wrong");
};

class FakeVoiceFill : public VoiceFormFillService {
public:
    // Keeps the transcript and the page description it was handed, then returns whatever the test
    // put in `result`. The form itself is ignored.
    QCoro::Task<VoiceFillResult> extract(FoodSafetyForm, QString transcript, FormOnScreen onScreen) override
    {
        heard = transcript;
        seen = onScreen;
        co_return result;
    }
    VoiceFillResult result;
    QString heard;
    FormOnScreen seen;
};

class FakeHeadStart : public ReviewHeadStartService {
public:
    // The throw happens inside the coroutine, so it surfaces where the task is awaited, as a
    // failure of an asynchronous service would.
    QCoro::Task<ReviewHeadStart> draft(FoodSafetyForm) override
    {
        if (fails)
            throw AppException(QStringLiteral("No active site — select a site before a head start."));
        co_return started;
    }
    ReviewHeadStart started;
    bool fails = false;
};

// Apart from its id and name, examplesSourceId is all that is set differently from the plain
// three-step form. Opened afresh, this one lands on the intro page where the plain form lands on
// the wizard.
FoodSafetyForm reviewForm()
{
    FoodSafetyForm form = test::threeStepForm();
    form.id = QStringLiteral("f_review");
    form.name = QStringLiteral("Walkthrough");
    form.examplesSourceId = QStringLiteral("tpl_walkthrough_v1");
    return form;
}

// An audit trail whose first `failing` events cannot be written.
class FlakyAudit : public test::RecordingAudit {
public:
    // A failing call uses up one count and never reaches the recorder, so `events` holds
    // successful writes only. With `failing` at 1, the first call throws and the second is
    // recorded. The base call is qualified, since an unqualified one would recurse.
    QCoro::Task<void> logEvent(AuditAction action, QJsonObject details, std::optional<QString> type,
                               std::optional<QString> id) override
    {
        if (failing > 0) {
            --failing;
            throw AppException(QStringLiteral("The audit trail is not there"));
        }
        co_await RecordingAudit::logEvent(action, std::move(details), std::move(type), std::move(id));
    }
    int failing = 0;
};

class FormEntryControllerOnPeers : public testing::Test {
protected:
    // The members, `device` included, are already built when this body runs, so the directory and
    // the clock take effect from here on. The day labels in the tests count from this 5 March.
    FormEntryControllerOnPeers()
    {
        LocalDatabase::setDocumentsDirectoryOverride(documents.path());
        device.clock.setNow(controllerTime(2025, 3, 5, 9, 41));
    }
    // The override is static state that would otherwise carry over into the next test. This body
    // runs before the members are destroyed, so the override is lifted while its directory still
    // exists.
    ~FormEntryControllerOnPeers() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    // Runs inside the initialiser of `device`, so it may use only members declared above that one.
    std::vector<Override> bindings()
    {
        // The endpoint and the bucket name are read through lambdas when they are called, not
        // copied here. That lets a test point `s3Endpoint` at a relay after the device has been
        // built.
        return {test::mediaStorageAt([this] { return s3Endpoint; }, [this] { return bucket.name(); }),
                formsProvider.overrideWithValue(QList<FoodSafetyForm>{test::threeStepForm(), reviewForm()}),
                reviewHeadStartServiceProvider.overrideWith([this](Ref&) {
                    // The double is a member of the fixture, so the shared pointer gets a deleter
                    // that does nothing. The default one would call delete on an object that was
                    // never allocated on its own.
                    return std::shared_ptr<ReviewHeadStartService>(&headStart, [](ReviewHeadStartService*) {});
                }),
                voiceFormFillServiceProvider.overrideWith([this](Ref&) {
                    return std::shared_ptr<VoiceFormFillService>(&voice, [](VoiceFormFillService*) {});
                }),
                auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(audit))};
    }
    // The screen is attached before open() runs, so messages raised while opening, such as the one
    // about a resumed draft, are recorded too.
    std::shared_ptr<FormEntryController> opened(FormEntryOpening opening = {.formId = "f_cooling"})
    {
        auto controller = FormEntryController::make(*device.container, std::move(opening));
        controller->attach(&screen);
        test::runTask(controller->open());
        return controller;
    }
    FormService& service() { return device.container->read(formServiceProvider); }
    // Puts a small file where the media service keeps the files of `folder`, which the callers set
    // to the record id. The directory is made first because opening a QFile does not create
    // missing parents.
    QString mediaFile(const QString& folder, const QString& name)
    {
        const QString directory = FoodSafetyMediaService::folderPath(folder);
        QDir().mkpath(directory);
        const QString path = QDir(directory).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4 log");
        return path;
    }
    // Every required answer of the form, typed.
    static void fillIn(FormEntryController& controller)
    {
        controller.setText("product", "Soup");
        // Typed with a trailing zero so that a stored 4.5 shows the text was turned into a number
        // on its way into the record.
        controller.setText("temp", "4.50");
        controller.setText("outcome", "Pass");
    }

    QTemporaryDir documents;
    test::TestTable table;
    test::MotoBucket bucket;
    QUrl s3Endpoint = test::motoEndpoint();
    FakeVoiceFill voice;
    FakeHeadStart headStart;
    // Shared with the container rather than lent to it, and held here as well so a test can set
    // `failing` and read `events`.
    std::shared_ptr<FlakyAudit> audit = std::make_shared<FlakyAudit>();
    ScreenDouble screen;   // outlives the device, whose tasks may still end after the test
    // Must stay the last member. Its initialiser calls bindings(), which copies `audit` and takes
    // the addresses of the doubles, and being last it is destroyed first, while everything it
    // points to is still alive.
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
};

TEST_F(FormEntryControllerOnPeers, ANewRecordStartsWithEachTypesStartingAnswer)
{
    const auto controller = opened({.formId = "f_cooling", .prefill = QJsonObject{{"product", "Stew"}}});
    const FormEntryView view = controller->view();
    EXPECT_EQ(view.page, FormEntryView::Page::wizard);
    EXPECT_EQ(view.title, QStringLiteral("Cooling log"));
    EXPECT_EQ(view.sectionCount, 3);
    EXPECT_EQ(view.recordDayLabel, QStringLiteral("Today"));
    const QJsonObject values = controller->valuesWithTexts();
    EXPECT_EQ(values.value("covered"), QJsonValue(false)) << "yes/no starts as an answer";
    EXPECT_EQ(values.value("done"), QJsonValue(false));
    EXPECT_EQ(values.value("temps"), QJsonValue(QJsonArray{}));
    EXPECT_EQ(values.value("temp"), QJsonValue(QJsonValue::Null)) << "an empty number box is none";
    EXPECT_EQ(controller->text("product"), QStringLiteral("Stew")) << "prefill reaches the box";
    EXPECT_EQ(controller->text(FormEntryController::completedByKey), QStringLiteral("Unknown"));
    EXPECT_FALSE(controller->showSpeakHint(true)) << "a yes/no starting false counts as an answer";
    EXPECT_TRUE(controller->isDirty()) << "prefill and defaults are unsaved";
    EXPECT_TRUE(screen.messages.isEmpty());

    // Numbers as typed: the number rule.
    for (const auto& [typed, stored] : {std::pair{"4.50", QJsonValue(4.5)}, {"12.", QJsonValue(12.0)}, {"-", QJsonValue("-")},
                                        {"", QJsonValue(QJsonValue::Null)}}) {
        controller->setText("temp", typed);
        EXPECT_EQ(controller->valuesWithTexts().value("temp"), stored) << typed;
    }
}

TEST_F(FormEntryControllerOnPeers, AnotherUsersDraftResumesAtItsFirstUnfinishedStep)
{
    FormEntry draft;
    draft.id = "d1";
    draft.siteId = "s1";
    draft.formId = "f_cooling";
    draft.formName = "Cooling log";
    draft.submittedByUserId = "u2";
    // The spaces around the name are there on purpose: the message checked below says "Ben"
    // without them.
    draft.submittedByName = " Ben ";
    draft.verifiedBy = "Ben";
    draft.submittedAt = controllerTime(2025, 3, 3, 16);
    draft.recordedFor = controllerTime(2025, 3, 3, 0);
    // Product answers the first section, "x" is no number for the second, and the third has no
    // outcome. On its own this draft would stop at step index 1.
    draft.fieldValues = QJsonObject{{"product", "Soup"}, {"covered", true}, {"temp", "x"}};
    test::runTask(service().saveDraft(draft));

    // The opening names no draft, only a form and a record to copy, yet the open draft of that
    // form is what gets resumed. The prefilled 3.5 replaces "x" and completes index 1, so index 2
    // is the first step left unfinished.
    const auto controller = opened({.formId = "f_cooling", .copyFrom = "other", .prefill = QJsonObject{{"temp", "3.5"}}});
    EXPECT_EQ(controller->step(), 2) << "the first section that does not pass, the prefill answering the second";
    EXPECT_EQ(controller->recordId(), std::optional<QString>("d1"));
    EXPECT_EQ(controller->text(FormEntryController::completedByKey), QStringLiteral("Ben"));
    EXPECT_EQ(controller->text("temp"), QStringLiteral("3.5")) << "prefill replaces the draft's answer";
    EXPECT_EQ(controller->recordDay(), QDate(2025, 3, 3));
    const FormEntryView view = controller->view();
    EXPECT_EQ(view.recordDayLabel, QString("3 Mar 2025"));
    // The record is for 3 March while the clock stands at 5 March, which counts as late. A day
    // that far back is shown as a date, not as a word.
    EXPECT_TRUE(view.late);
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("Picked up where Ben left off."));

    controller->setRecordDay(QDate(2025, 3, 4));
    EXPECT_EQ(controller->view().recordDayLabel, QStringLiteral("Yesterday"));
    // 19 February is fourteen days before the clock's 5 March.
    EXPECT_EQ(controller->earliestRecordDay(), QDate(2025, 2, 19));
}

TEST_F(FormEntryControllerOnPeers, MissingAnswersMoveToTheirStepAndNameTheField)
{
    const auto controller = opened();
    controller->setText("product", "Soup");
    controller->setText("outcome", "Pass");
    // Only the temperature is missing. With a single gap the message names the field, and the
    // controller goes back to that field's step although a later step is already answered.
    test::runTask(controller->submit());
    EXPECT_FALSE(screen.closed);
    EXPECT_EQ(controller->step(), 1);
    EXPECT_EQ(screen.scrolledTo, QStringLiteral("temp"));
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("Fill in \"Temperature\" to submit."));
    EXPECT_TRUE(controller->view().missingIds.contains("temp"));

    controller->setText("outcome", "");
    // A completed-by name made only of spaces counts as missing, so with temperature and outcome
    // there are now three gaps.
    controller->setText(FormEntryController::completedByKey, " ");
    test::runTask(controller->submit());
    // The completed-by box is scrolled to first, even though the temperature is missing in an
    // earlier step.
    EXPECT_EQ(screen.scrolledTo, FormEntryController::completedByKey);
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("Fill in the 3 fields marked in red to submit (steps 2 and 3)."));
    // Section indexes count from zero while the message counts steps from one, so {1, 2} reads as
    // "steps 2 and 3". The missing completed-by name adds no section of its own.
    EXPECT_EQ(controller->view().gapSections, (QSet<int>{1, 2}));

    // Each index is raised by one, and "and" goes before the last number only: {1, 2, 4} becomes
    // "2, 3 and 5", and a single index stands alone.
    for (const auto& [indexes, joined] : {std::pair{QList<int>{0}, "1"}, {QList<int>{1, 2, 4}, "2, 3 and 5"}, {QList<int>{0, 3}, "1 and 4"}})
        EXPECT_EQ(FormEntryController::joinSteps(indexes), QString(joined));
}

TEST_F(FormEntryControllerOnPeers, SubmittingTwiceFilesOneRecordThatReachesTheCloud)
{
    const auto controller = opened();
    fillIn(*controller);
    // A QCoro task starts running when it is called, not when it is awaited, so both submits are
    // under way before either is run to its end, like a double tap on the button.
    QCoro::Task<void> first = controller->submit();
    QCoro::Task<void> second = controller->submit();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    ASSERT_TRUE(screen.closed);
    ASSERT_TRUE(screen.result);
    const QString id = *screen.result;
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("Cooling log submitted"));

    const std::optional<FormEntry> stored = device.local().getEntry(id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isComplete);
    // Filing ends in the local store. The record waits there as pending until sendAll() moves it
    // to the table.
    EXPECT_EQ(stored->syncStatus, SyncStatus::pending);
    EXPECT_EQ(stored->fieldValues.value("temp"), QJsonValue(4.5));
    EXPECT_EQ(stored->createdVia, EntryCreatedVia::manual);
    EXPECT_TRUE(stored->formSnapshot);
    // A fatal failure inside a helper returns only from that helper. The wrapper makes it stop
    // this test too, before the table is read.
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    const QList<QJsonObject> records = test::siteItemsUnder(table, "FORM_ENTRY#");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value("id").toString(), id);
}

TEST_F(FormEntryControllerOnPeers, ADraftSaveQueuedWhenTheRecordIsFiledStoresNothing)
{
    test::HttpRelay s3Http(test::motoEndpoint());
    s3Endpoint = s3Http.url();
    int puts = 0;
    // Only PUT requests raise the counter, because the method is checked first. The first upload
    // is therefore held and later ones pass through.
    s3Http.holdWhen([&puts](const test::RecordedRequest& request) {
        return request.method == QHttpServerRequest::Method::Put && ++puts == 1;
    });
    const auto controller = opened();
    fillIn(*controller);
    const QString id = controller->ensureRecordId();
    // A null s3Key beside a localPath describes a file that is still to be uploaded, which is what
    // makes the draft save below send a PUT.
    controller->setAnswer("file", QJsonObject{{"kind", "attachment"}, {"s3Key", QJsonValue()},
                                              {"localPath", mediaFile(id, "log.pdf")}, {"filename", "log.pdf"}});
    QCoro::Task<bool> slow = controller->saveDraft(false);
    // Waits until the upload is really stuck at the relay. Without this, the calls below might not
    // overlap with the first save at all.
    ASSERT_TRUE(test::waitUntil([&] { return s3Http.held() == 1; }));
    // Changed while the first save is held, so the filed record can be seen to carry the latest
    // text and not what that save started with.
    controller->setText("outcome", "Pass, cooled fast");
    QCoro::Task<bool> queued = controller->saveDraft(false);
    // Three operations are now open at once: a save stuck on its upload, a save behind it, and the
    // submit. Only then is the upload let go, and the record must end up filed with no draft left
    // beside it.
    QCoro::Task<void> submitting = controller->submit();
    s3Http.release();
    test::runTask(std::move(submitting));
    EXPECT_FALSE(test::runTask(std::move(queued))) << "the late save stored nothing";
    test::runTask(std::move(slow));

    ASSERT_EQ(screen.result, std::optional<QString>(id));
    const std::optional<FormEntry> stored = device.local().getEntry(id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isComplete);
    EXPECT_EQ(stored->fieldValues.value("outcome").toString(), QStringLiteral("Pass, cooled fast"));
    EXPECT_TRUE(test::siteItemsUnder(table, "FORM_DRAFT#").isEmpty()) << "no shared draft of the filed record";
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    // The local copy disappears once the record has been sent. The draft check is repeated
    // afterwards, so a draft written late during sending would show up as well.
    ASSERT_TRUE(test::waitUntil([&] { return !device.local().getEntry(id); }, 20s));
    EXPECT_TRUE(test::siteItemsUnder(table, "FORM_DRAFT#").isEmpty());
    EXPECT_EQ(test::siteItemsUnder(table, "FORM_ENTRY#").size(), 1);
    EXPECT_TRUE(test::runTask(service().openDrafts("s1")).isEmpty());
}

TEST_F(FormEntryControllerOnPeers, AReplacedUploadedFileGoesOnlyWhenTheCorrectionIsSaved)
{
    bucket.put("e1/old.pdf", "%PDF-1.4 old");
    // The filed file has an s3Key and no localPath, so it exists only in the bucket. The
    // replacement below is the reverse.
    const QJsonObject old{{"kind", "attachment"}, {"s3Key", "e1/old.pdf"}, {"localPath", QJsonValue()}, {"filename", "old.pdf"}};
    FormEntry filed = test::filedCoolingRecord("e1");
    filed.formId = "f_cooling";
    filed.formName = "Cooling log";
    filed.formSnapshot = test::threeStepForm().toJson();
    filed.fieldValues = QJsonObject{{"product", "Soup"}, {"temp", 4.0}, {"outcome", "Pass"}, {"file", old},
                                    {"covered", true}, {"done", false}, {"temps", QJsonArray{}}};
    filed.verifiedBy = "Ana";
    const QJsonObject replacement{{"kind", "attachment"}, {"s3Key", QJsonValue()},
                                  {"localPath", mediaFile("e1", "new.pdf")}, {"filename", "new.pdf"}};

    // Replace, then Discard: the filed record keeps its file.
    auto discarded = opened({.formId = "f_cooling", .entry = filed});
    EXPECT_EQ(discarded->view().title, QStringLiteral("Edit record"));
    discarded->setAnswer("file", replacement);
    // Tells the controller that the old file is no longer used by the form. The object is not
    // deleted at this point, since the correction may still be dropped.
    discarded->releaseMedia(old);
    EXPECT_EQ(discarded->leaveQuestion(), FormEntryController::LeaveQuestion::discardChanges);
    discarded->discardCorrection();
    discarded->detach();
    // Destroying the controller before looking at the bucket covers its teardown too: neither
    // discarding nor destruction may delete the old file.
    discarded.reset();
    EXPECT_TRUE(bucket.exists("e1/old.pdf"));

    // Replace, then save: the old object goes once the correction is stored.
    screen = ScreenDouble{};
    const auto saved = opened({.formId = "f_cooling", .entry = filed});
    saved->setAnswer("file", replacement);
    saved->releaseMedia(old);
    EXPECT_TRUE(bucket.exists("e1/old.pdf"));
    test::runTask(saved->submit());
    // The file is the only answer that differs from the filed record, so the reason is asked for
    // one change.
    EXPECT_EQ(screen.asked, std::optional<int>(1));
    ASSERT_EQ(screen.result, std::optional<QString>("e1"));
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("Cooling log updated — media uploading…"));
    const std::optional<FormEntry> stored = device.local().getEntry("e1");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->amendments.size(), 1);
    EXPECT_EQ(stored->amendments[0].reason, QStringLiteral("probe was wrong"));
    // Polled rather than checked once, as the deletion may finish after submit() has returned.
    EXPECT_TRUE(test::waitUntil([&] { return !bucket.exists("e1/old.pdf"); }, 10s));
}

TEST_F(FormEntryControllerOnPeers, AnAmendmentWhoseAuditFailsIsSavedOnceAndAuditedLater)
{
    FormEntry filed = test::filedCoolingRecord("e1");
    filed.formId = "f_cooling";
    filed.formName = "Cooling log";
    filed.formSnapshot = test::threeStepForm().toJson();
    filed.fieldValues = QJsonObject{{"product", "Soup"}, {"temp", 4.0},   {"outcome", "Pass"},
                                    {"covered", true},   {"done", false}, {"temps", QJsonArray{}}};
    filed.verifiedBy = "Ana";
    device.local().saveEntry(filed);
    // Only the first audit write fails. The retry then finds the trail working.
    audit->failing = 1;

    const auto editing = opened({.formId = "f_cooling", .entry = filed});
    editing->setText("outcome", "Fail");
    test::runTask(editing->submit());
    // The correction counts as saved even though its audit event could not be written: the screen
    // closes with the record id and shows the usual message instead of an error.
    EXPECT_EQ(screen.result, std::optional<QString>("e1"))
        << "saved, and said so: " << screen.lastMessage().toStdString();
    EXPECT_TRUE(screen.lastMessage().startsWith("Cooling log updated")) << screen.lastMessage().toStdString();
    const std::optional<FormEntry> stored = device.local().getEntry("e1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->amendments.size(), 1);

    EXPECT_TRUE(audit->events.empty());
    // The retry is timed by the device clock, so moving it on by the gap replaces a real wait.
    // Exactly one event must arrive, and for the same amendment.
    device.clock.advance(FormService::auditRetryGap);
    ASSERT_TRUE(test::waitUntil([&] { return audit->events.size() == 1; }, 5s));
    EXPECT_EQ(audit->events[0].action, AuditAction::foodSafetyEntryAmended);
}

TEST_F(FormEntryControllerOnPeers, SpokenAnswersFillEmptyFieldsAndOfferTheRest)
{
    const auto controller = opened();
    // The step decides which page is described to the voice service, here the title and field ids
    // of the second section.
    controller->goToStep(1);
    controller->setText("temp", "4.0");
    // One answer is for a box already filled on this page, the other for an empty box on another
    // page. The empty one is filled at once, while the typed 4.0 stays until the user accepts the
    // offer.
    voice.result.fieldValues = QJsonObject{{"temp", 5.5}, {"product", "Chowder"}};
    test::runTask(controller->fillFromSpeech("five point five, chowder"));
    EXPECT_EQ(voice.seen.pageTitle, QStringLiteral("Temperatures"));
    EXPECT_EQ(voice.seen.pageFieldIds, (QStringList{"temp", "temps"}));
    EXPECT_EQ(controller->text("product"), QStringLiteral("Chowder"));
    ASSERT_FALSE(screen.messages.isEmpty());
    // Copied instead of referenced, because running the action may append another message, and
    // growing the list can invalidate a reference into it.
    const FormEntryMessage offer = screen.messages.last();
    EXPECT_EQ(offer.text, QStringLiteral("Filled 1 answer. Kept what was already in Temperature."));
    EXPECT_EQ(offer.actionLabel, QStringLiteral("Use new"));
    EXPECT_TRUE(offer.keptUntilDismissed);
    EXPECT_EQ(controller->text("temp"), QStringLiteral("4.0"));
    offer.action();
    EXPECT_EQ(controller->text("temp"), QStringLiteral("5.5"));
    EXPECT_EQ(controller->createdVia(), EntryCreatedVia::voiceAssisted);

    // The box already holds 5.5 from the accepted offer, so hearing the same value again leaves
    // nothing to fill and nothing to offer.
    voice.result.fieldValues = QJsonObject{{"temp", 5.5}};
    test::runTask(controller->fillFromSpeech("five point five"));
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("Nothing heard that fits this form."));
}

// The assistant's voice fill: a spoken "answer" that names a device file, under a text field or
// in a table row, never reaches the form, so filing it neither uploads nor deletes that file.
TEST_F(FormEntryControllerOnPeers, ASpokenFileIsNeverMergedAndTheFileStays)
{
    test::ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    // A second device without the voice override, so the transcript goes through the voice fill
    // service to the scripted model instead of to FakeVoiceFill. The model and the sink are
    // declared first because the container only borrows them.
    test::FoodSafetyDevice talking{
        table, "s1", "u1",
        {test::mediaStorageAt([this] { return s3Endpoint; }, [this] { return bucket.name(); }),
         formsProvider.overrideWithValue(QList<FoodSafetyForm>{test::threeStepForm()}),
         llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
         aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {}))}};
    talking.clock.setNow(controllerTime(2025, 3, 5, 9, 41));
    const QString path = QDir(documents.path()).filePath("private.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not for the bucket");
    }
    const QJsonObject named{{"localPath", path}};
    // The reply hides a file in three places: as the answer to a text field, inside a table row,
    // and as a bucket key under the file field. The outcome is an ordinary answer and shows that
    // the rest of the reply is still used.
    model.then(test::ScriptedLlmProvider::tools(
        {ToolCall{"t1", "entries.create",
                  {{"formId", "f_cooling"},
                   {"verifiedBy", "Ana"},
                   {"fieldValues", QJsonObject{{"product", named},
                                               {"temps", QJsonArray{QJsonObject{{"probe", 4}, {"at", named}}}},
                                               {"file", QJsonObject{{"s3Key", "food_safety_media/other/x.pdf"}}},
                                               {"outcome", "Pass"}}}}}}));
    // Made by hand because opened() would use the fixture's own device.
    auto controller = FormEntryController::make(*talking.container, {.formId = "f_cooling"});
    controller->attach(&screen);
    test::runTask(controller->open());
    test::runTask(controller->fillFromSpeech("the product is that file"), 20s);
    ASSERT_EQ(model.calls().size(), 1u);
    EXPECT_EQ(model.calls()[0].surface, "voiceFill");
    EXPECT_EQ(controller->text("outcome"), "Pass");
    EXPECT_TRUE(controller->text("product").isEmpty());

    controller->setText("product", "Soup");
    controller->setText("temp", "4.5");
    test::runTask(controller->submit(), 20s);
    ASSERT_TRUE(screen.result);
    const std::optional<FormEntry> stored = talking.local().getEntry(*screen.result);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fieldValues.value("product"), "Soup");
    // The whole answer set is searched as JSON text, so a path or key nested inside a table row is
    // found as well.
    const QByteArray answers = QJsonDocument(stored->fieldValues).toJson();
    EXPECT_FALSE(answers.contains("localPath")) << answers.toStdString();
    EXPECT_FALSE(answers.contains("s3Key")) << answers.toStdString();
    ASSERT_NO_FATAL_FAILURE(talking.sendAll(20s));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(bucket.keys().isEmpty());
    controller->detach();
}

TEST_F(FormEntryControllerOnPeers, AReviewOpensOnItsIntroAndTheHeadStartClosesIt)
{
    struct Case {
        const char* name;
        QJsonObject values;
        bool fails;
        QString message;
        EntryCreatedVia via;
    } cases[] = {
        {"pencilled", QJsonObject{{"product", "Soup"}}, false,
         "Pencilled in 1 field from the last 30 days — check every line.", EntryCreatedVia::aiAssisted},
        {"nothing", QJsonObject{}, false, "Nothing in your records to pencil in — over to you.", EntryCreatedVia::manual},
        {"failed", QJsonObject{}, true, "Could not read your records: No active site — select a site before a head start.",
         EntryCreatedVia::manual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headStart.started = ReviewHeadStart{.values = c.values, .period = {.label = "the last 30 days"}};
        headStart.fails = c.fails;
        const auto controller = opened({.formId = "f_review"});
        ASSERT_EQ(controller->view().page, FormEntryView::Page::intro);
        test::runTask(controller->onHeadStart());
        EXPECT_EQ(controller->view().page, FormEntryView::Page::wizard) << "the intro closes whatever came back";
        EXPECT_EQ(screen.lastMessage(), c.message);
        EXPECT_EQ(controller->createdVia(), c.via);
        // The screen is shared by all rounds, so each controller lets go of it before the next one
        // is attached.
        controller->detach();
    }
    // Starting from a copy of an earlier record goes straight to the wizard, even for a form that
    // otherwise opens on its intro.
    EXPECT_EQ(opened({.formId = "f_review", .copyFrom = "e9"})->view().page, FormEntryView::Page::wizard);
}

}  // namespace
}  // namespace brelvo
