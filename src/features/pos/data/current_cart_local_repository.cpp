/*
 * Stores one cart as JSON text under a fixed key and turns the record back into a cart for both
 * reads and change callbacks. Both paths go through `decode`, which compares the record with the
 * text `putCart` last remembered and parses only when they differ. `setCart` merely serialises and
 * hands over to `putCart`.
 */
#include "features/pos/data/current_cart_local_repository.h"

#include "core/storage/local_database.h"

#include <stdexcept>

namespace brelvo {

QCoro::Task<std::unique_ptr<CurrentCartLocalRepository>> CurrentCartLocalRepository::makeDefault(
    DocumentDatabase& database, const Clock& clock)
{
    co_return std::make_unique<CurrentCartLocalRepository>(database, clock);
}

Cart CurrentCartLocalRepository::decode(const std::optional<QJsonValue>& record) const
{
    if (!record)
        return Cart::make(m_clock);
    // A record may also be a JSON object instead of text; that form is never matched against the
    // remembered cart.
    if (record->isObject())
        return Cart::fromMap(record->toObject(), m_clock);
    const QString text = record->toString();
    if (m_written && m_written->json == text)
        return m_written->cart;
    return Cart::fromJson(text.toUtf8(), m_clock);
}

QCoro::Task<Cart> CurrentCartLocalRepository::fetchCart()
{
    co_return decode(m_database.get(mainStore, cartKey));
}

QCoro::Task<void> CurrentCartLocalRepository::setCart(const Cart& cart)
{
    putCart(cart, QString::fromUtf8(cart.toJson()));
    co_return;
}

void CurrentCartLocalRepository::putCart(const Cart& cart, const QString& json)
{
    // Known before the write, whose watchers hear it at once.
    m_written = Written{json, cart};
    try {
        m_database.put(mainStore, cartKey, json);
    } catch (...) {
        // After a failed put, nothing is remembered, so the next read parses whatever the record
        // holds.
        m_written.reset();
        throw;
    }
}

QCoro::Task<void> CurrentCartLocalRepository::removeCart()
{
    // `m_written` can stay: it is used only when a record holds the identical text.
    m_database.remove(mainStore, cartKey);
    co_return;
}

DocumentDatabase::Subscription CurrentCartLocalRepository::watchCart(std::function<void(const Cart&)> onCart,
                                                                      std::function<void(std::exception_ptr)> onError)
{
    // The callback captures `this`, so the subscription must not outlive the repository.
    return m_database.onChanges(mainStore.name, [this, onCart = std::move(onCart),
                                                 onError = std::move(onError)](const QList<RecordChange>& changes) {
        for (const RecordChange& change : changes) {
            if (change.key != QJsonValue(cartKey))
                continue;
            std::optional<Cart> cart;
            try {
                cart = decode(change.value);
            } catch (...) {
                // Without `onError` the exception leaves the loop, and later changes of this batch
                // are not delivered.
                if (!onError)
                    throw;
                onError(std::current_exception());
                continue;
            }
            // Outside the try, so an exception from `onCart` itself does not reach `onError`.
            onCart(*cart);
        }
    });
}

std::unique_ptr<CurrentCartLocalRepository> currentCartLocalRepositoryOverOpenDatabase()
{
    DocumentDatabase* database = LocalDatabase::dbOrNull();
    if (!database)
        throw std::logic_error("Local database not open");
    // The repository keeps only a reference, so the database must outlive it.
    return std::make_unique<CurrentCartLocalRepository>(*database);
}

}  // namespace brelvo
