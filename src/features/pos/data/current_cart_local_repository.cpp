#include "features/pos/data/current_cart_local_repository.h"

#include "core/document_database.h"
#include "core/local_database.h"

#include <stdexcept>

namespace brelvo {

QCoro::Task<std::unique_ptr<CurrentCartLocalRepository>> CurrentCartLocalRepository::makeDefault(
    DocumentDatabase& database)
{
    co_return std::make_unique<CurrentCartLocalRepository>(database);
}

QCoro::Task<void> CurrentCartLocalRepository::removeCart()
{
    m_database.remove(mainStore, cartKey);
    co_return;
}

std::unique_ptr<CurrentCartLocalRepository> currentCartLocalRepositoryOverOpenDatabase()
{
    DocumentDatabase* database = LocalDatabase::dbOrNull();
    if (!database)
        throw std::logic_error("Local database not open");
    return std::make_unique<CurrentCartLocalRepository>(*database);
}

}  // namespace brelvo
