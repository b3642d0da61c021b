#pragma once

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// The device's one current cart, kept in the main store under "cart" as the cart's JSON text.
class CurrentCartLocalRepository {
public:
    static inline const QString cartKey = QStringLiteral("cart");

    explicit CurrentCartLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }

    static QCoro::Task<std::unique_ptr<CurrentCartLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                               const Clock& clock = Clock::system());

    // A missing record gives a new empty cart, which is not stored. A record that cannot be read
    // throws FormatException.
    QCoro::Task<Cart> fetchCart();
    QCoro::Task<void> setCart(const Cart& cart);
    // The same write for a caller that has the cart's JSON text already (`json` is `cart.toJson()`).
    void putCart(const Cart& cart, const QString& json);
    // Completes once the record is gone from the file; a cart that is not there is no fault.
    QCoro::Task<void> removeCart();
    // Every committed change of the record; a removed record reads as a new empty cart. A record
    // that cannot be read goes to `onError` when given.
    [[nodiscard]] DocumentDatabase::Subscription watchCart(std::function<void(const Cart&)> onCart,
                                                           std::function<void(std::exception_ptr)> onError = {});

private:
    Cart decode(const std::optional<QJsonValue>& record) const;

    DocumentDatabase& m_database;
    const Clock& m_clock;
    // The cart last written with its text: a record holding that very text reads as that cart
    // (a cart's text reads back as the same cart), so the watchers of a change made here do not
    // parse it again.
    struct Written {
        QString json;
        Cart cart;
    };
    std::optional<Written> m_written;
};

// Over the process's open database; throws "Local database not open" before start-up opened it.
std::unique_ptr<CurrentCartLocalRepository> currentCartLocalRepositoryOverOpenDatabase();

// Start-up binds the instance it opened; without one the repository opens over the process's database.
inline const Provider<CurrentCartLocalRepository> currentCartLocalRepositoryProvider{
    [](Ref&) { return currentCartLocalRepositoryOverOpenDatabase(); }};

}  // namespace brelvo
