#pragma once

// The device's favourite products: one ordered list of product ids in the device-local settings,
// the same for every shop opened on this device.

#include "base/di/provider.h"
#include "features/settings/data/local_settings_repository.h"

#include <QStringList>

#include <QCoro/QCoroTask>

namespace brelvo {

class FavoriteProductsRepository {
public:
    static inline const QString key = QStringLiteral("favorite_products");

    explicit FavoriteProductsRepository(LocalSettingsRepository& settings) : m_settings(settings) {}

    // A stored list is read item by item as texts, an older comma-separated text is split; any
    // other value reads as no favourites. Store failures reach the caller.
    QCoro::Task<QStringList> fetchFavorites();
    QCoro::Task<void> saveFavorites(QStringList ids);
    QCoro::Task<void> addFavorite(QString id);     // writes nothing when it is there
    QCoro::Task<void> removeFavorite(QString id);  // its first occurrence; saved even when absent

    // The same read without suspending, for a first state.
    QStringList favoritesNow() { return readFavorites(m_settings.fetchByKey(key)); }
    static QStringList readFavorites(const std::optional<QJsonValue>& stored);

private:
    LocalSettingsRepository& m_settings;
};

inline const Provider<FavoriteProductsRepository> favoriteProductsRepositoryProvider{
    [](Ref& ref) { return std::make_unique<FavoriteProductsRepository>(ref.read(localSettingsRepositoryProvider)); }};

}  // namespace brelvo
