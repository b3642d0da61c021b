/*
 * Checks the list of favourite product ids at two levels, the repository that reads and writes it
 * and the service that holds it for the screens, over one settings store in a temporary database.
 * Tests plant a raw value through the settings or a list through the repository. They then compare
 * stored(), the JSON as kept, with the list the repository or the service gives back.
 */
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/di/provider_container.h"
#include "core/storage/document_database.h"
#include "features/pos/data/favorite_products_repository.h"
#include "features/pos/services/favorite_products_service.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using test::runTask;

namespace {

class FavoriteProducts : public ::testing::Test {
protected:
    std::optional<QJsonValue> stored() { return settings->fetchByKey("favorite_products"); }
    // Takes the service's present state without waiting, so the list must have been loaded by
    // then.
    QStringList shown() { return container.read(favoriteProductsServiceProvider).value(); }

    // Each member uses the one above it, so their order matters. Destruction runs backwards, and
    // the database is gone before its directory is removed.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*database);
    ProviderContainer container{{localSettingsRepositoryProvider.overrideWithValue(settings)}};
    FavoriteProductsRepository& repository = container.read(favoriteProductsRepositoryProvider);
};

TEST_F(FavoriteProducts, AnOlderCommaTextIsReadAndStoredAsAListAfterTheNextChange)
{
    settings->setByKey("favorite_products", QString("a,b,c"));
    EXPECT_EQ(runTask(repository.fetchFavorites()), (QStringList{"a", "b", "c"}));
    runTask(repository.addFavorite("d"));
    EXPECT_EQ(stored(), QJsonValue(QJsonArray{"a", "b", "c", "d"}));

    // An empty text, a number and an object all read as no favourites instead of an error.
    for (const QJsonValue& odd : {QJsonValue(QString()), QJsonValue(3), QJsonValue(QJsonObject{{"a", 1}})}) {
        settings->setByKey("favorite_products", odd);
        EXPECT_TRUE(runTask(repository.fetchFavorites()).isEmpty());
    }
}

TEST_F(FavoriteProducts, AddingWritesOnceAndRemovingTakesTheFirstCopy)
{
    // A saved list keeps its duplicates. Adding "b", already there, changes nothing; removing "a"
    // from a, b, a leaves b, a; and removing an unknown id leaves the list alone.
    runTask(repository.saveFavorites({"a", "b", "a"}));
    runTask(repository.addFavorite("b"));
    EXPECT_EQ(runTask(repository.fetchFavorites()), (QStringList{"a", "b", "a"}));
    runTask(repository.removeFavorite("a"));
    EXPECT_EQ(runTask(repository.fetchFavorites()), (QStringList{"b", "a"}));
    runTask(repository.removeFavorite("zz"));
    EXPECT_EQ(stored(), QJsonValue(QJsonArray{"b", "a"}));
}

TEST_F(FavoriteProducts, TogglingTwiceRestoresANewIdAndMovesAFavouriteToTheEnd)
{
    runTask(repository.saveFavorites({"a", "b"}));
    // Held to the end of the test, so the service stays listened to between the toggles, as it
    // would under an open screen.
    const ProviderSubscription listening = container.listen(favoriteProductsServiceProvider, [](const auto&) {});
    FavoriteProductsService& service = container.read(favoriteProductsServiceProvider.notifier());
    EXPECT_EQ(shown(), (QStringList{"a", "b"}));

    runTask(service.toggleFavorite("c"));
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c"}));
    runTask(service.toggleFavorite("c"));
    EXPECT_EQ(shown(), (QStringList{"a", "b"}));
    // The first toggle takes "a" out and leaves "b"; the second appends it, so it does not return
    // to its old place.
    runTask(service.toggleFavorite("a"));
    runTask(service.toggleFavorite("a"));
    EXPECT_EQ(shown(), (QStringList{"b", "a"}));
    EXPECT_EQ(runTask(repository.fetchFavorites()), (QStringList{"b", "a"}));

    // Another shop on this device: the same store, so the same favourites.
    ProviderContainer otherShop{{localSettingsRepositoryProvider.overrideWithValue(settings)}};
    EXPECT_EQ(otherShop.read(favoriteProductsServiceProvider).value(), (QStringList{"b", "a"}));
}

}  // namespace
