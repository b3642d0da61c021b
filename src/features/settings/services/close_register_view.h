#pragma once

// What the register close page shows for a read of its register's session: which body, and the
// register and its payments for the count. A register never opened reads as a failure of its
// state; the site's copy of the register then stands for it, to be opened.

#include "base/di/async_value.h"
#include "features/pos/model/cart_payment.h"
#include "features/settings/model/site.h"
#include "features/settings/services/register_providers.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace brelvo {

enum class CloseRegisterBody { loading, failed, missing, notOpen, form };

struct CloseRegisterView {
    CloseRegisterBody body = CloseRegisterBody::loading;
    std::optional<Register> reg{};   // notOpen and form
    QList<CartPayment> payments{};   // form
    std::exception_ptr failure{};    // failed
};

CloseRegisterView closeRegisterViewOf(const AsyncValue<std::optional<RegisterSession>>& session,
                                      const std::optional<Site>& site, const QString& registerId);

}  // namespace brelvo
