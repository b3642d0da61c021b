/*
 * Checks how supplier names are read out of filed delivery records, compared with near spellings
 * and grouped when no listed supplier answers to them. The first three tests work on values in
 * memory. The last runs a test device over a table: it cuts the relay, files a record, restores
 * the relay and waits for the provider's list to follow.
 */
#include "food_safety_device.h"

#include "base/di/settled.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/supplier_checks.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A delivery record filed on the delivery template, naming `supplier`.
FormEntry deliveryNaming(const QString& id, const QString& supplier)
{
    // Starts from a filed cooling record and swaps what ties it to a form. The snapshot matters
    // most: the supplier field is looked up in it, not in the current template.
    FormEntry entry = test::filedCoolingRecord(id);
    entry.formId = ExampleForms::delivery().id;
    entry.formName = ExampleForms::delivery().name;
    entry.formSnapshot = ExampleForms::delivery().toJson();
    entry.fieldValues = {{"supplier_name", supplier}};
    return entry;
}

// Plays a listed supplier for unlistedNames. Surrounding spaces and letter case do not matter, so
// " Listed Co " counts as listed.
struct Listed {
    QString name;
    bool answersTo(const QString& typed) const { return typed.trimmed().toLower() == name.toLower(); }
};

TEST(SupplierChecks, NamesSquashAndMeetOnlyWhenAlikeEnough)
{
    // A changed letter is tolerated among the twelve of "Bakers Market" but not among the five of
    // "Abcde"; a letter left out of the long name is not tolerated.
    const struct {
        QString a, b;
        bool near;
    } cases[] = {{"Fresh Foods Ltd", "fresh foods ltd.", true},  {"Smiths", "Smith", true},
                 {"Bakers Market", "Bakerz Market", true},        {"Bakers Market", "Baker Market", false},
                 {"Abcde", "Abcdf", false},                       {"Abcde!", "abcde", true},
                 {"!!!", "éàü", true},                            {"Glass", "Glas", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SupplierChecks::near(SupplierChecks::squash(c.a), SupplierChecks::squash(c.b)), c.near)
            << c.a.toStdString() << " / " << c.b.toStdString();
    EXPECT_EQ(SupplierChecks::squash("Glass"), QStringLiteral("glas")) << "one final s only";
}

TEST(SupplierChecks, UnlistedNamesGroupLikeSpellingsLargestFirst)
{
    const QList<FormEntry> records{deliveryNaming("1", "Fresh Foods Ltd"),  deliveryNaming("2", "fresh foods ltd."),
                                   deliveryNaming("3", "fresh foods ltd."), deliveryNaming("4", " Listed Co "),
                                   deliveryNaming("5", "No delivery today"), deliveryNaming("6", "Noel's Produce"),
                                   deliveryNaming("7", "   ")};
    // Three records in two spellings make one group, named after the spelling used twice. The
    // listed name and the blank one form no group, which leaves three groups from seven records.
    const QList<NameGroup> groups = SupplierChecks::unlistedNames(records, QList<Listed>{{"Listed Co"}});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (NameGroup{"fresh foods ltd.", {"fresh foods ltd.", "Fresh Foods Ltd"}, 3}));
    EXPECT_TRUE(groups[1].looksLikeANote());
    EXPECT_EQ(groups[2].name, QStringLiteral("Noel's Produce"));
    // Beginning with the letters "No" is not enough to be taken for a note.
    EXPECT_FALSE(groups[2].looksLikeANote());
}

TEST(SupplierChecks, TheSupplierComesFromTheFormTheRecordWasFiledOn)
{
    FoodSafetyForm form = ExampleForms::delivery();
    form.sections[0].elements.append(FormElement{.id = "old_box", .label = "Supplier (typed)", .type = FieldType::text});
    FormEntry entry = deliveryNaming("1", "");
    entry.formSnapshot = form.toJson();
    entry.fieldValues.insert("old_box", "  Acme  ");
    EXPECT_EQ(SupplierChecks::supplierNameIn(entry), QStringLiteral("Acme")) << "the older box when the dropdown is empty";
    entry.fieldValues.insert("supplier_name", "Fresh");
    EXPECT_EQ(SupplierChecks::supplierNameIn(entry), QStringLiteral("Fresh"));
    entry.formSnapshot.reset();
    EXPECT_EQ(SupplierChecks::supplierNameIn(entry), std::nullopt) << "no stored form, no supplier";
    EXPECT_EQ(SupplierChecks::supplierField(form)->id, QStringLiteral("supplier_name"));

    // An empty list of names leaves the sections as they are instead of emptying the dropdown's
    // options.
    EXPECT_EQ(SupplierChecks::withSupplierNames(form.sections, {}), form.sections);
    const QList<FormSection> filled = SupplierChecks::withSupplierNames(form.sections, {"A", "B"});
    EXPECT_EQ(SupplierChecks::supplierField(form.copyWith({.sections = filled}))->options, (QStringList{"A", "B"}));
}

class SupplierCheckRecords : public testing::Test {
protected:
    // The table comes before the device that is built on it, so it is also destroyed after it.
    test::TestTable table;
    test::FoodSafetyDevice device{table};
};

TEST_F(SupplierCheckRecords, AFiledReceivingCheckIsListed)
{
    ProviderContainer& container = *device.container;
    EXPECT_TRUE(test::runTask(settledValue(container, supplierRecordsProvider)).isEmpty());
    // Kept to the end of the test, so the list is being watched while the record is filed.
    const ProviderSubscription held = container.listen(supplierRecordsProvider, [](const auto&) {});
    device.relay.cut();   // it waits on the device
    FormEntry entry = deliveryNaming("r1", "Fresh Foods Ltd");
    entry.submittedAt = device.clock.now();
    entry.recordedFor = device.clock.now();
    test::runTask(container.read(formServiceProvider).saveEntry(entry, ExampleForms::delivery()));
    device.relay.restore();
    // The list catches up some time after restore(), so it is polled, and the pointer is tested
    // before its size is read.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<FormEntry>* records = container.read(supplierRecordsProvider).valueOrNull();
        return records && records->size() == 1;
    }));
    EXPECT_EQ(container.read(supplierRecordsProvider).valueOrNull()->value(0).id, QStringLiteral("r1"));
}

}  // namespace
}  // namespace brelvo
