#pragma once

#include "base/di/provider.h"
#include "features/customers/model/voucher.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Gift vouchers of the current site.
class VoucherService {
public:
    virtual ~VoucherService() = default;
    // The order's voucher for `lineKey` when one was issued already (else one without a line
    // key), or a new voucher of `amount` with its issue record. Fails when the cloud cannot be
    // reached.
    virtual QCoro::Task<Voucher> issueVoucher(double amount, std::optional<QString> customerId,
                                              std::optional<QString> customerName, QString lineKey,
                                              std::optional<QString> note, QString orderId, QString siteId) = 0;
};

// Bound by the customers feature; until then every issue fails and goes to the offline queue.
inline const Provider<VoucherService> voucherServiceProvider{
    MustOverride{"VoucherService is provided by the customers feature"}};

}  // namespace brelvo
