/*
 * Drives units through the food safety service and through the form's controller, then checks the
 * outcome both in the device's local repository and in the table's FS_UNIT# items. The fixture
 * gives each test its own table and device, so nothing carries over between tests. Services come
 * from the device's container, and each coroutine is run to its end before the next check. The
 * device's relay carries its cloud traffic: once cut, cloud calls fail until it is restored, so a
 * step that needs the cloud must come after the restore.
 */
#include "food_safety_device.h"

#include "exceptions/app_exception.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/units_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The units of site s1 on one device and in DynamoDB Local.
class UnitsInTheCloud : public testing::Test {
protected:
    // The device is built from the table, so the table must be declared first; reverse destruction
    // then also lets it outlive the device.
    test::TestTable table;
    test::FoodSafetyDevice device{table};
};

TEST_F(UnitsInTheCloud, LinkingASensorMovesItAndAnUpdateFollowsOnTheSensor)
{
    FoodSafetyService& service = device.container->read(foodSafetyServiceProvider);
    const FoodSafetyUnit first = test::runTask(service.createUnit("Walk-in", UnitType::fridge, 0, 4));
    const FoodSafetyUnit second = test::runTask(service.createUnit("Bar fridge", UnitType::fridge, 0, 5));
    // The sensor goes straight to the remote repository. Its name and its range of 1 to 3 match
    // neither unit, so a later write from a unit shows.
    SensorConfig sensor;
    sensor.sensorId = "sen1";
    sensor.name = "Old";
    sensor.type = "temperature";
    sensor.thresholds = {1, 3, "celsius"};
    sensor.updatedAt = device.clock.nowUtc();
    test::runTask(device.container->read(foodSafetyRemoteRepositoryProvider).saveSensorConfig("s1", sensor));

    test::runTask(service.linkSensorToUnit("sen1", first.id));
    // A sensor belongs to one unit at a time: linking it again must also clear the first unit's
    // sensorId, not just set the second's.
    test::runTask(service.linkSensorToUnit("sen1", second.id));
    FoodSafetyLocalRepository& units = device.container->read(foodSafetyLocalRepositoryProvider);
    EXPECT_FALSE(units.getUnit(first.id)->sensorId);
    EXPECT_EQ(units.getUnit(second.id)->sensorId, "sen1");

    test::runTask(service.updateUnit(second.id, "Bar fridge", UnitType::freezer, 0, 5));
    EXPECT_EQ(test::runTask(device.container->read(foodSafetyRemoteRepositoryProvider).fetchSensorConfigs("s1"))[0].name, "Old")
        << "a change of type alone leaves the sensor";
    // Name and range both change here, so the sensor takes "Bar" and -1 to 6, while its thresholds
    // still read in celsius.
    test::runTask(service.updateUnit(second.id, "Bar", UnitType::fridge, -1, 6));
    const SensorConfig synced = test::runTask(device.container->read(foodSafetyRemoteRepositoryProvider).fetchSensorConfigs("s1"))[0];
    EXPECT_EQ(synced.name, "Bar");
    EXPECT_EQ(synced.thresholds, (SensorThresholds{-1, 6, "celsius"}));
    EXPECT_THROW(test::runTask(service.updateUnit("missing", "X", UnitType::other, 0, 1)), AppException);
}

TEST_F(UnitsInTheCloud, ActiveUnitsComeFromTheCloudElseFromTheDevice)
{
    FoodSafetyService& service = device.container->read(foodSafetyServiceProvider);
    const FoodSafetyUnit kept = test::runTask(service.createUnit("Walk-in", UnitType::fridge, 0, 4, QStringLiteral("Kitchen")));
    const FoodSafetyUnit gone = test::runTask(service.createUnit("Old", UnitType::other, 0, 4));
    test::runTask(service.deleteUnit(gone.id));
    // Two were created and one deleted, so a single item shows that the delete reached the table
    // and not just the device.
    EXPECT_EQ(test::siteItemsUnder(table, "FS_UNIT#").size(), 1);
    const QList<FoodSafetyUnit> active = test::runTask(service.getActiveUnits());
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].location, "Kitchen");

    device.relay.cut();
    // Whole units are compared, so the device's copy must equal what createUnit returned, and the
    // deleted unit must be gone locally too.
    EXPECT_EQ(test::runTask(service.getActiveUnits()), QList<FoodSafetyUnit>{kept});
    // A unit made while the cloud is away stays on the device, and the failure is told.
    EXPECT_ANY_THROW(test::runTask(service.createUnit("Offline", UnitType::fridge, 0, 4)));
    device.relay.restore();
    // The two are "Walk-in" and "Offline"; the deleted unit does not count.
    EXPECT_EQ(device.container->read(foodSafetyLocalRepositoryProvider).getUnitsForSite("s1").size(), 2);

    // Without a site, reading gives an empty list, while creating throws.
    device.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_TRUE(test::runTask(service.getActiveUnits()).isEmpty());
    try {
        test::runTask(service.createUnit("X", UnitType::fridge, 0, 4));
        ADD_FAILURE() << "made without a site";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No site selected");
    }
}

// A unit's form as its controller sees it.
struct UnitFormLog : UnitFormScreenPort {
    bool confirms = true;
    QStringList said;
    int redrawsWhileBusy = 0;
    // Null until the test sets it, because the controller needs this port to be constructed. A
    // redraw during that construction is therefore not counted.
    const UnitFormController* controller = nullptr;
    void redraw() override { redrawsWhileBusy += controller && controller->isBusy() ? 1 : 0; }
    QCoro::Task<bool> confirmDelete(const QString& name) override
    {
        said.append("asked about " + name);
        co_return confirms;
    }
    void failed(const QString& sentence) override { said.append("failed: " + sentence); }
    void changed(const QString& text) override { said.append(text); }
};

TEST_F(UnitsInTheCloud, AUnitsFormAddsSavesAndDeletesThroughItsController)
{
    FoodSafetyService& service = device.container->read(foodSafetyServiceProvider);
    const FoodSafetyUnit stored = test::runTask(service.createUnit("Walk-in", UnitType::fridge, 0, 4));
    const UnitTyped typed{.name = "Bar fridge", .type = UnitType::fridge, .minTemp = 1, .maxTemp = 5, .location = ""};
    // The cases share one table and run in order. An empty unit means adding. The later ones still
    // hold the unit as it was before the edit, which is why the question names "Walk-in" and not
    // "Bar fridge".
    const struct {
        const char* what;
        std::optional<FoodSafetyUnit> unit;
        bool remove;
        bool confirms;
        bool offline;
        QStringList said;
    } cases[] = {
        {"a new unit", std::nullopt, false, true, false, {"Unit added"}},
        {"an edit", stored, false, true, false, {"Unit updated"}},
        {"a delete not confirmed", stored, true, false, false, {"asked about Walk-in"}},
        {"a delete while offline", stored, true, true, true, {"asked about Walk-in", "failed: Error deleting unit: "}},
        {"a delete", stored, true, true, false, {"asked about Walk-in", "Unit deleted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnitFormLog form;
        form.confirms = c.confirms;
        UnitFormController controller(*device.container, c.unit, form);
        form.controller = &controller;
        if (c.offline)
            device.relay.cut();
        test::runTask(c.remove ? controller.remove(CancellationToken()) : controller.save(typed, CancellationToken()),
                      std::chrono::seconds(30));
        device.relay.restore();
        // A failure's own text follows its lead.
        ASSERT_EQ(form.said.size(), c.said.size()) << form.said.join(" | ").toStdString();
        // An expected sentence ending in ": " is matched as a prefix, since the error text after
        // it varies; the others must match exactly.
        for (qsizetype i = 0; i < c.said.size(); ++i)
            EXPECT_TRUE(c.said[i].endsWith(": ") ? form.said[i].startsWith(c.said[i]) : form.said[i] == c.said[i])
                << form.said[i].toStdString();
        EXPECT_FALSE(controller.isBusy());
        // Storing redraws once while busy, even if it then fails. A refused confirmation ends
        // before the controller turns busy, hence 0.
        EXPECT_EQ(form.redrawsWhileBusy, c.remove && !c.confirms ? 0 : 1) << "busy while it stores";
    }
    // After the edit both units are called "Bar fridge", so it is the count that shows the delete
    // took effect.
    const QList<QJsonObject> left = test::siteItemsUnder(table, "FS_UNIT#");
    ASSERT_EQ(left.size(), 1) << "the edited unit went, the added one stays";
    EXPECT_EQ(left[0].value("name").toString(), "Bar fridge");
}

}  // namespace
}  // namespace brelvo
