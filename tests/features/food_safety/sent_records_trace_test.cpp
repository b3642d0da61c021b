/*
 * Files notes of sent records through the trace service on a device backed by DynamoDB Local, then
 * reads the results from both the device's own database and the table. The first test follows one
 * note through a lost answer and a resend, then through later sends before and after its form is
 * deactivated. The second covers a site without the category, a cut connection and no current
 * site. The clock is fixed, so recorded dates can be compared exactly.
 */
#include "food_safety_device.h"
#include "report_fixtures.h"

#include "core/storage/local_database.h"
#include "features/food_safety/services/form_export_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/sent_records_trace_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace sent_records_trace_test {

using test::at;
using namespace std::chrono_literals;

// A device of site s1 on DynamoDB Local, its documents folder the test's own.
class SentRecordsTrace : public testing::Test {
protected:
    // The body runs once the members exist, so the documents path and the device's clock can be
    // used here. Both have to be set before a test files anything.
    SentRecordsTrace()
    {
        LocalDatabase::setDocumentsDirectoryOverride(documents.path());
        device.clock.setNow(at(2025, 4, 2, 15, 20));
    }
    // The override is set through a static call and would outlast this test. It is cleared before
    // the members go, so it never names a temporary folder that has already been removed.
    ~SentRecordsTrace() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    SentRecordsTraceService& trace() { return device.container->read(sentRecordsTraceServiceProvider); }
    FormService& forms() { return device.container->read(formServiceProvider); }
    // Finds the forms by the template they came from, not by name, and does not filter on
    // isActive. A deactivated copy is therefore still counted.
    QList<FoodSafetyForm> sentRecordsForms()
    {
        QList<FoodSafetyForm> found;
        for (const QJsonObject& item : test::siteItemsUnder(table, "FORM#"))
            if (item.value("examplesSourceId") == SentRecordsTraceService::templateId)
                found.append(FoodSafetyForm::fromJson(item, device.clock.timeZone()));
        return found;
    }
    // Reads the table, not the device's database, so it shows just the entries that have arrived
    // there.
    QList<FormEntry> filedInTheCloud()
    {
        QList<FormEntry> found;
        for (const QJsonObject& item : test::siteItemsUnder(table, "FORM_ENTRY#"))
            found.append(FormEntry::fromJson(item, device.clock.timeZone()));
        return found;
    }

    // The order matters: the device is built on the table, so the table is declared before it and
    // destroyed after it.
    QTemporaryDir documents;
    test::TestTable table;
    test::FoodSafetyDevice device{table};
};

TEST_F(SentRecordsTrace, ASendIsNotedInTheSitesSentRecordsForm)
{
    // The category has to be stored before the first send, because the form created by that send
    // is expected to carry its id. The other test leaves it out and gets a form without a
    // category.
    FormCategory reviews;
    reviews.id = QStringLiteral("cat_reviews");
    reviews.siteId = QStringLiteral("s1");
    reviews.name = QStringLiteral("Reviews");
    reviews.createdAt = reviews.updatedAt = at(2025, 1, 1);
    test::runTask(forms().saveCategory(reviews));

    // Three forms' records and the fridge alerts went; only the forms' records are counted.
    const ExportRange march{at(2025, 3, 1, 0), at(2025, 3, 31, 0)};
    const QList<FormEntry> records = {test::filedRecord("a1", "fa", at(2025, 3, 3)), test::filedRecord("a2", "fa", at(2025, 3, 4)),
                                      test::filedRecord("b1", "fb", at(2025, 3, 5)), test::filedRecord("c1", "fc", at(2025, 3, 6)),
                                      test::filedRecord("c2", "fc", at(2025, 4, 1))};
    // Form fa gives 2, fb gives 1 and fc gives 1, which makes 4. Record c2 is dated 1 April, after
    // the range ends, so it is left out.
    int count = 0;
    for (const int forForm : FormExportService::countsByForm(records, march, test::reportZone))
        count += forForm;
    // The first answer of its send is lost after the table stored it.
    device.relay.loseFirstAnswerTo("FORM_ENTRY#");
    // The send is expected to answer true although the table's first answer for the entry gets
    // lost. Whether the entry arrives just once is checked further down.
    ASSERT_TRUE(test::runTask(trace().file({"Cooling", "Deliveries", "Cleaning", "Fridge alerts"}, "March 2025", count,
                                           "Shared from this device")));

    QList<FoodSafetyForm> created = sentRecordsForms();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].categoryId, QStringLiteral("cat_reviews"));
    EXPECT_EQ(created[0].name, QStringLiteral("Sent records"));
    // Looks in the device's own database for the entry of the new form. The optional lets a
    // missing entry stop the test at the next assertion instead of being dereferenced.
    const std::optional<FormEntry> filed = [&]() -> std::optional<FormEntry> {
        for (const FormEntry& entry : device.local().getEntriesForSite("s1"))
            if (entry.formId == created[0].id)
                return entry;
        return std::nullopt;
    }();
    ASSERT_TRUE(filed);
    EXPECT_TRUE(filed->isComplete);
    EXPECT_EQ(filed->id.size(), 14);
    // The count is stored as a number, and the form names are joined in the order given. The
    // fridge alerts are named here although they add nothing to the count.
    EXPECT_EQ(filed->fieldValues, (QJsonObject{{"period", "March 2025"},
                                               {"record_count", 4},
                                               {"forms_included", "Cooling, Deliveries, Cleaning, Fridge alerts"},
                                               {"sent_via", "Shared from this device"}}));
    // The note is recorded for the start of the day, 2 April 00:00, while the submission keeps the
    // exact time, 15:20.
    EXPECT_EQ(filed->recordedFor, at(2025, 4, 2, 0));
    EXPECT_EQ(filed->submittedAt, at(2025, 4, 2, 15, 20));
    EXPECT_EQ(filed->submittedByName, filed->verifiedBy);
    EXPECT_EQ(filed->formName, QStringLiteral("Sent records"));
    EXPECT_TRUE(filed->formSnapshot);

    // Sent again, it is one record.
    ASSERT_TRUE(test::waitUntil([&] { return device.relay.answersLost() == 1; }, 10s));
    // The wait above makes sure the answer has been lost, so this pass meets an entry the table
    // already holds. One entry with the same id must remain, not two.
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    QList<FormEntry> inCloud = filedInTheCloud();
    ASSERT_EQ(inCloud.size(), 1);
    EXPECT_EQ(inCloud[0].id, filed->id);

    // A later send goes into the same form; once it is deactivated, a new copy takes the next.
    ASSERT_TRUE(test::runTask(trace().file({"Cooling"}, "April 2025", 1, "Shared from this device")));
    EXPECT_EQ(sentRecordsForms().size(), 1);
    // Deactivating keeps the form in the table, so the next send raises the number of copies from
    // one to two.
    test::runTask(forms().deactivateForm(created[0].id));
    ASSERT_TRUE(test::runTask(trace().file({"Cooling"}, "May 2025", 1, "Shared from this device")));
    created = sentRecordsForms();
    ASSERT_EQ(created.size(), 2);
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    // Three entries have been filed by now, for March, April and May. The set reduces them to two
    // form ids: March and April share the first form, May has the second.
    QSet<QString> formIds;
    for (const FormEntry& entry : filedInTheCloud())
        formIds.insert(entry.formId);
    EXPECT_EQ(formIds, (QSet<QString>{created[0].id, created[1].id}));
}

TEST_F(SentRecordsTrace, WithoutItsCategoryTheFormHasNoneAndAFailureAnswersFalse)
{
    ASSERT_TRUE(test::runTask(trace().file({"Cooling"}, "March 2025", 2, "Shared from this device")));
    const QList<FoodSafetyForm> created = sentRecordsForms();
    ASSERT_EQ(created.size(), 1);
    // No category was saved in this test, so the form must have none at all, not the id of a
    // category that does not exist.
    EXPECT_EQ(created[0].categoryId, std::nullopt);

    // A failed send is reported as false, not thrown. The connection is restored before the next
    // step, so the second false can come only from the missing site.
    device.relay.cut();
    EXPECT_FALSE(test::runTask(trace().file({"Cooling"}, "April 2025", 1, "Shared from this device")));
    device.relay.restore();

    device.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_FALSE(test::runTask(trace().file({"Cooling"}, "April 2025", 1, "Shared from this device")));
}

}  // namespace sent_records_trace_test
}  // namespace brelvo
