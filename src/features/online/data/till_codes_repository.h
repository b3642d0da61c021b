#pragma once

#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/customer.h"
#include "features/pos/model/cart.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Why a code cannot be used; the text is the sentence staff see.
class CodeProblem : public AppException {
public:
    using AppException::AppException;
};

// A redeem whose answer was lost: its use may be recorded. The sale keeps `use` and gives it
// back when it ends without the offer; the record's sale id keeps that from touching another's.
class CodeUseUnknown : public CodeProblem {
public:
    CodeUseUnknown(const QString& message, CartOffer heldUse) : CodeProblem(message), use(std::move(heldUse)) {}
    CartOffer use;
};

// Campaign codes the till redeems.
class TillCodesRepository {
public:
    virtual ~TillCodesRepository() = default;
    // The offer of the campaign whose tag the code is (trimmed, any case), its use recorded:
    // once per customer when the offer says so and the sale has one, and counted when the offer
    // has a use limit. Refusals are `CodeProblem`; a lost connection is one too, and a write whose
    // answer was lost is `CodeUseUnknown`.
    virtual QCoro::Task<CartOffer> redeem(QString cartId, std::optional<Customer> customer, QString code,
                                          QString siteId) = 0;
    // Who a once-per-customer offer counts: "p:" and the phone's digits when there are more than
    // 5, else "e:" and the e-mail, else "c:" and the id.
    static QString customerKey(const Customer& customer);
    // The use record's part of its sort key: 32 hex digits of a SHA-256.
    static QString useHash(const QString& siteId, const QString& code, const QString& customerKey);

    // Undoes what redeeming the offer recorded: its counted use and its use record. Never fails.
    virtual QCoro::Task<void> giveBack(QString siteId, CartOffer offer) = 0;
};

// Over the cloud table.
extern const Provider<TillCodesRepository> tillCodesRepositoryProvider;

}  // namespace brelvo
