/*
 * Holds the favourite ids as provider state. A toggle works on a copy of the list, writes the
 * change to the repository and only then publishes the copy.
 */
#include "features/pos/services/favorite_products_service.h"

#include "features/pos/data/favorite_products_repository.h"

namespace brelvo {

AsyncValue<QStringList> FavoriteProductsService::build(Ref& ref)
{
    try {
        return AsyncValue<QStringList>::data(ref.read(favoriteProductsRepositoryProvider).favoritesNow());
    } catch (...) {
        return AsyncValue<QStringList>::error(std::current_exception());
    }
}

QCoro::Task<void> FavoriteProductsService::toggleFavorite(QString id)
{
    // Without a list in the state the copy starts empty, so the id is added.
    const QStringList* current = state().valueOrNull();
    QStringList next = current ? *current : QStringList();
    // Taken before the wait, because the provider may be disposed by the time the write returns
    // and its state must not be set then.
    const CancellationToken alive = ref().cancellationToken();
    FavoriteProductsRepository& repository = ref().read(favoriteProductsRepositoryProvider);
    if (next.contains(id)) {
        next.removeOne(id);
        co_await repository.removeFavorite(id);
    } else {
        next.append(id);
        co_await repository.addFavorite(id);
    }
    if (alive)
        setState(AsyncValue<QStringList>::data(next));
}

}  // namespace brelvo
