#pragma once

#include "base/di/async_value.h"
#include "base/di/notifier_provider.h"

#include <QStringList>

#include <QCoro/QCoroTask>

namespace brelvo {

// The favourite ids as the till's panels show them. The device store is read synchronously,
// so the first state is already the stored list (or the read's failure).
class FavoriteProductsService : public Notifier<AsyncValue<QStringList>> {
public:
    // Removes the id's first occurrence when it is a favourite, else appends it; the state
    // changes only once the store took the change, so a failed write keeps the old list.
    QCoro::Task<void> toggleFavorite(QString id);

protected:
    AsyncValue<QStringList> build(Ref& ref) override;
};

// The management dialog invalidates it after saving a whole list.
inline const NotifierProvider<FavoriteProductsService> favoriteProductsServiceProvider{AutoDispose};

}  // namespace brelvo
