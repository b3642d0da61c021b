/*
 * Runs the first-run seeding and the site rules service against a DynamoDB table and checks what
 * ends up stored. The seeding tests call the service through a device's container, then read the
 * items back by key prefix, so they judge the table and not just the service's answer. The
 * device's relay records requests, which lets writes be counted, and cutting it makes calls fail.
 * The site rules tests put two devices on one table to show that a save is accepted only over the
 * version it was read from.
 */
#include "food_safety_device.h"

#include "features/food_safety/data/fs_attributes.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/site_rules_service.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

// A site's first-run seeding and its upgrades on DynamoDB Local.
class FirstRunSeeding : public testing::Test {
protected:
    QList<QJsonObject> itemsUnder(const QString& prefix) { return test::siteItemsUnder(table, prefix); }
    QList<FoodSafetyForm> storedForms()
    {
        QList<FoodSafetyForm> forms;
        for (const QJsonObject& item : itemsUnder("FORM#"))
            forms.append(FoodSafetyForm::fromJson(item, device.clock.timeZone()));
        return forms;
    }
    // Counts writes by the operation name inside each recorded raw request, so reads don't add to
    // it. It takes in PutItem and UpdateItem only.
    int writesSent()
    {
        int writes = 0;
        for (const QByteArray& request : device.relay.requests())
            if (request.contains("DynamoDB_20120810.PutItem") || request.contains("DynamoDB_20120810.UpdateItem"))
                ++writes;
        return writes;
    }
    void watch() { device.relay.watchRequests([](const QByteArray&) { return false; }, [] { return false; }); }
    void seed() { test::runTask(service().seedSiteIfNeeded("s1")); }
    FoodSafetyFirstRunService& service() { return device.container->read(foodSafetyFirstRunServiceProvider); }
    // Stores a marker as an earlier run would have left it, in DynamoDB's typed JSON, without
    // going through the seeding service.
    void putMarker(const QString& version)
    {
        test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()},
                                                {"Item", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                     {"sk", QJsonObject{{"S", "FS_SEED"}}},
                                                                     {"EntityType", QJsonObject{{"S", "FS_SEED"}}},
                                                                     {"seedVersion", QJsonObject{{"S", version}}}}}});
    }

    test::TestTable table;
    // Built on the table, so it must be declared after it; it is then also destroyed before it.
    test::FoodSafetyDevice device{table};
};

TEST_F(FirstRunSeeding, ANewSiteGetsCategoriesFormsFridgesAndTheMarkerAndASecondRunWritesNothing)
{
    watch();
    seed();
    const QList<QJsonObject> categories = itemsUnder("FORM_CATEGORY#");
    ASSERT_EQ(categories.size(), 6);
    QHash<QString, QString> categoryIds;
    for (const QJsonObject& category : categories)
        categoryIds.insert(category.value("name").toString(), category.value("id").toString());
    EXPECT_TRUE(categoryIds.contains("Temperature & Cooling"));
    EXPECT_TRUE(categoryIds.contains("Reviews"));

    const QList<FoodSafetyForm> forms = storedForms();
    // Ten starter forms plus the by-hand temperature form, which has a fixed id and is told apart
    // by it below.
    ASSERT_EQ(forms.size(), 11);
    QSet<QString> sources;
    for (const FoodSafetyForm& form : forms) {
        if (form.id == ManualTemperatureForm::id) {
            EXPECT_EQ(form.categoryId, categoryIds.value("Temperature & Cooling"));
            continue;
        }
        ASSERT_TRUE(form.examplesSourceId);
        sources.insert(*form.examplesSourceId);
        EXPECT_EQ(form.id.size(), 14);
        EXPECT_EQ(form.categoryId, categoryIds.value(FoodSafetyFirstRunService::defaultCategoryFor(*form.examplesSourceId)->name));
    }
    // Ten different sources from ten forms means that no starter was cloned twice.
    EXPECT_EQ(sources.size(), 10);
    EXPECT_FALSE(sources.contains("tpl_checking_it_works_v1"));
    EXPECT_FALSE(sources.contains("tpl_cold_storage_v1"));

    const QList<QJsonObject> units = itemsUnder("FS_UNIT#");
    ASSERT_EQ(units.size(), 2);
    QStringList names{units[0].value("name").toString(), units[1].value("name").toString()};
    names.sort();
    EXPECT_EQ(names, QStringList({"Fridge 1", "Fridge 2"}));
    EXPECT_EQ(units[0].value("maxTemp").toDouble(), 4);
    // value(0) gives an empty object when no marker exists, so the check fails instead of
    // crashing.
    EXPECT_EQ(itemsUnder("FS_SEED").value(0).value("seedVersion"), "v8");

    const int firstRun = writesSent();
    seed();
    EXPECT_EQ(writesSent(), firstRun) << "the second run wrote";
}

TEST_F(FirstRunSeeding, AnUnreadableMarkerEndsTheRunBeforeAnythingIsWritten)
{
    putMarker("v7");
    // The corrective action log of an older release, with a hidden starter form beside it.
    FoodSafetyForm corrective = FoodSafetyFormClone::cloneForSite(ExampleForms::correctiveAction(), "s1", device.clock);
    // The field that links to the triggering entry is turned back into plain text, the shape that
    // the upgrade has to convert.
    QList<FormSection> sections = corrective.sections;
    for (FormSection& section : sections)
        for (FormElement& element : section.elements)
            if (element.id == "triggered_by_form")
                element.type = FieldType::text;
    corrective = corrective.copyWith({.sections = sections});
    test::runTask(device.remote().saveForm(corrective));
    test::runTask(device.remote().saveForm(
        FoodSafetyFormClone::cloneForSite(ExampleForms::cooling(), "s1", device.clock).copyWith({.isActive = false})));
    // A walkthrough the site switched off: the upgrade's templates must not bring it back.
    test::runTask(
        device.remote().saveForm(FoodSafetyFormClone::cloneForSite(ExampleForms::walkthrough(), "s1", device.clock)
                                     .copyWith({.isActive = false})));

    // The marker is v7, but with the relay cut it can't be read. Treating that as a new site would
    // add the default categories and forms, so the run has to throw and leave the three forms and
    // the marker as they were.
    device.relay.cut();
    EXPECT_ANY_THROW(seed());
    device.relay.restore();
    EXPECT_TRUE(itemsUnder("FORM_CATEGORY#").isEmpty());
    EXPECT_EQ(storedForms().size(), 3);
    EXPECT_EQ(itemsUnder("FS_SEED").value(0).value("seedVersion"), "v7");

    seed();
    QHash<QString, FoodSafetyForm> bySource;
    // Forms are keyed by source id, and one without a source by its own id. Two clones of one
    // source would share a key, so five forms and five keys together rule out duplicates.
    for (const FoodSafetyForm& form : storedForms())
        bySource.insert(form.examplesSourceId.value_or(form.id), form);
    EXPECT_TRUE(bySource.contains("tpl_walkthrough_v1"));
    EXPECT_TRUE(bySource.contains("tpl_sent_records_v1"));
    EXPECT_FALSE(bySource.value("tpl_cooling_v1").isActive) << "the hidden starter form came back";
    EXPECT_FALSE(bySource.value("tpl_walkthrough_v1").isActive) << "the switched-off walkthrough came back";
    EXPECT_EQ(storedForms().size(), 5) << "cooling, corrective action, walkthrough, sent records, by-hand fridge form";
    EXPECT_EQ(bySource.size(), 5);
    // Stays false if the field is gone as well as if its type is wrong.
    bool linked = false;
    for (const FormElement& element : bySource.value("tpl_corrective_action_v1").allElements())
        if (element.id == "triggered_by_form")
            linked = element.type == FieldType::entryRef;
    EXPECT_TRUE(linked);
    EXPECT_TRUE(itemsUnder("FS_UNIT#").isEmpty()) << "an upgraded site gets no fridges";
    EXPECT_EQ(itemsUnder("FS_SEED").value(0).value("seedVersion"), "v8");
}

TEST_F(FirstRunSeeding, AStarterFormIsAddedOnceAndARenamedCategoryIsMadeAgain)
{
    seed();
    EXPECT_FALSE(test::runTask(service().addStarterForm("s1", ExampleForms::cooling())));
    EXPECT_TRUE(test::runTask(service().addStarterForm("s1", ExampleForms::checkingItWorks())));
    // Eleven seeded forms plus one: cooling was already there, so only the second call added a
    // form.
    EXPECT_EQ(storedForms().size(), 12);

    FormCategory adHoc;
    for (const QJsonObject& item : itemsUnder("FORM_CATEGORY#"))
        if (item.value("name") == "Ad-hoc")
            adHoc = FormCategory::fromJson(item, device.clock.timeZone());
    // After the rename no category is called Ad-hoc, so adding a form that belongs there makes it
    // again: six categories, one of them renamed, plus the new one give seven.
    test::runTask(device.remote().pushCategory("s1", adHoc.copyWith(device.clock.now(), QStringLiteral("One-offs"))));
    EXPECT_TRUE(test::runTask(service().addStarterForm("s1", ExampleForms::coldStorage())));
    EXPECT_EQ(itemsUnder("FORM_CATEGORY#").size(), 7);
}

// A site's rules saved by two devices that read the same copy.
class SiteRulesInTheCloud : public testing::Test {
protected:
    SiteRulesService& rules(test::FoodSafetyDevice& on) { return on.container->read(siteRulesServiceProvider); }

    test::TestTable table;
    test::FoodSafetyDevice device{table};
    // Has its own container and relay, so cutting its connection leaves the first device working.
    test::FoodSafetyDevice other{table, QStringLiteral("s1"), QStringLiteral("u2")};
};

TEST_F(SiteRulesInTheCloud, TheSecondOfTwoSavesOverOneReadIsRefusedAndStoresNothing)
{
    // A site without rules reads as an empty optional, not as an error.
    EXPECT_FALSE(test::runTask(rules(device).getSiteRules("s1")));
    const SiteRules first = test::runTask(rules(device).saveSiteRules(SiteRules::unsaved("s1", device.clock.now()).copyWith("No nuts")));
    EXPECT_EQ(first.version, 1);

    // Both devices read version 1 before either saves again. The first save moves the stored
    // version to 2, so the second, still based on 1, no longer matches and is refused.
    const SiteRules read = *test::runTask(rules(device).getSiteRules("s1"));
    const SiteRules readThere = *test::runTask(rules(other).getSiteRules("s1"));
    const SiteRules saved = test::runTask(rules(device).saveSiteRules(read.copyWith("No nuts. Label allergens.")));
    EXPECT_EQ(saved.version, read.version + 1);
    try {
        test::runTask(rules(other).saveSiteRules(readThere.copyWith("Gluten-free fryer")));
        ADD_FAILURE() << "the second save was taken";
    } catch (const SiteRulesChangedException& refused) {
        EXPECT_EQ(refused.userMessage(), "Site rules were changed elsewhere");
    }
    const SiteRules stored = *test::runTask(rules(other).getSiteRules("s1"));
    EXPECT_EQ(stored.content, "No nuts. Label allergens.");
    EXPECT_EQ(stored.version, 2);
}

TEST_F(SiteRulesInTheCloud, AFailedReadRaisesAndASaveOverItWritesNothing)
{
    test::runTask(rules(device).saveSiteRules(SiteRules::unsaved("s1", device.clock.now()).copyWith("No nuts")));
    other.relay.cut();
    // The failure must not look like a site without rules, or the caller would take existing rules
    // for missing ones.
    EXPECT_ANY_THROW(test::runTask(rules(other).getSiteRules("s1")));
    other.relay.restore();
    // With nothing read, the caller can only offer new rules; they do not replace the stored ones.
    EXPECT_THROW(test::runTask(rules(other).saveSiteRules(SiteRules::unsaved("s1", other.clock.now()).copyWith("Other"))),
                 SiteRulesChangedException);
    EXPECT_EQ(test::runTask(rules(device).getSiteRules("s1"))->content, "No nuts");
}

TEST_F(SiteRulesInTheCloud, RulesStoredWithoutAVersionReadAsOneAndSaveOverIt)
{
    test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()},
                                            {"Item", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                 {"sk", QJsonObject{{"S", "SITE_RULES"}}},
                                                                 {"siteId", QJsonObject{{"S", "s1"}}},
                                                                 {"content", QJsonObject{{"S", "Old"}}},
                                                                 {"updatedAt", QJsonObject{{"S", "2025-03-01T09:00:00.000"}}}}}});
    const SiteRules read = *test::runTask(rules(device).getSiteRules("s1"));
    // An item that lacks a version attribute counts as version 1, and a save based on it must be
    // accepted and come back as 2.
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(test::runTask(rules(device).saveSiteRules(read.copyWith("New"))).version, 2);
}

}  // namespace
}  // namespace brelvo
