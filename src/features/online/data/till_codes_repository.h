#pragma once

#include "core/di/provider.h"
#include "features/pos/model/cart.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

// Campaign codes the till redeems.
class TillCodesRepository {
public:
    virtual ~TillCodesRepository() = default;
    // Undoes what redeeming the offer recorded: its counted use and its use record. Never fails.
    virtual QCoro::Task<void> giveBack(QString siteId, CartOffer offer) = 0;
};

// Over the cloud table.
extern const Provider<TillCodesRepository> tillCodesRepositoryProvider;

}  // namespace brelvo
