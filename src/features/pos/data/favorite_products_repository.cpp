#include "features/pos/data/favorite_products_repository.h"

#include <QJsonArray>

namespace brelvo {

QStringList FavoriteProductsRepository::readFavorites(const std::optional<QJsonValue>& stored)
{
    if (!stored)
        return {};
    if (stored->isArray()) {
        QStringList ids;
        for (const QJsonValue& item : stored->toArray())
            ids.append(item.isString() ? item.toString() : item.toVariant().toString());
        return ids;
    }
    if (stored->isString() && !stored->toString().isEmpty())
        return stored->toString().split(QLatin1Char(','));
    return {};
}

QCoro::Task<QStringList> FavoriteProductsRepository::fetchFavorites()
{
    co_return favoritesNow();
}

QCoro::Task<void> FavoriteProductsRepository::saveFavorites(QStringList ids)
{
    m_settings.setByKey(key, QJsonArray::fromStringList(ids));
    co_return;
}

QCoro::Task<void> FavoriteProductsRepository::addFavorite(QString id)
{
    QStringList ids = co_await fetchFavorites();
    if (ids.contains(id))
        co_return;
    ids.append(id);
    co_await saveFavorites(ids);
}

QCoro::Task<void> FavoriteProductsRepository::removeFavorite(QString id)
{
    QStringList ids = co_await fetchFavorites();
    ids.removeOne(id);
    co_await saveFavorites(ids);
}

}  // namespace brelvo
