#pragma once

#include "core/di/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class DocumentDatabase;

// The device's one current cart, kept in the main store under "cart".
class CurrentCartLocalRepository {
public:
    static inline const QString cartKey = QStringLiteral("cart");

    explicit CurrentCartLocalRepository(DocumentDatabase& database) : m_database(database) {}

    static QCoro::Task<std::unique_ptr<CurrentCartLocalRepository>> makeDefault(DocumentDatabase& database);

    // Completes once the record is gone from the file; a cart that is not there is no fault.
    QCoro::Task<void> removeCart();

private:
    DocumentDatabase& m_database;
};

// Over the process's open database; throws "Local database not open" before start-up opened it.
std::unique_ptr<CurrentCartLocalRepository> currentCartLocalRepositoryOverOpenDatabase();

// Start-up may bind its own instance; without one the repository opens over the process's database.
inline const Provider<CurrentCartLocalRepository> currentCartLocalRepositoryProvider{
    [](Ref&) { return currentCartLocalRepositoryOverOpenDatabase(); }};

}  // namespace brelvo
