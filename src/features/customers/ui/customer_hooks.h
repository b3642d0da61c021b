#pragma once

// The customers feature's parts as other features' screens use them: the till's cart panel and
// the payment page.
//
//   the customer field         staff type a name; the shop's customers that match are suggested
//   customerHooksProvider      the layby reads of the cloud table, the customer's card, the gift
//                              voucher redeem dialog and print preview, the finishing of a
//                              voucher payment a failure left on the order, and the layby create
//                              and payment summary dialogs (a test binds its own to drive the
//                              payment screens)

#include "base/di/provider.h"
#include "core/theme/text_role.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_payment.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct CustomerFieldInputs {
    std::function<void(const Customer&)> onSelected;
    // Text typed and left without choosing, trimmed, when the field loses the focus.
    std::function<void(const QString&)> onCommitText{};
    QString text{};
    std::optional<QString> hintText{};
    bool suggestionsEnabled = true;
    bool readOnly = false;
    QWidget* prefix = nullptr;  // shown before the text; the field takes it
    std::optional<int> textPixelSize{};
    // The hint's own size while the field is empty (a hint longer than the typed text's size allows).
    std::optional<TextRole> hintRole{};
    bool hintFits = false;       // the caller leaves the hint room: it is never cut
    bool underlineOnly = false;  // no outline; an accent underline while focused
    // For a customer added from the field: when set, the phone is required and this is said
    // for an empty one.
    std::optional<QString> phoneRequiredMessage{};
};

class CustomerField : public QWidget {
public:
    using QWidget::QWidget;

    // What the caller shows; applied after this frame unless staff are typing.
    virtual void setText(const QString& text) = 0;
    virtual void setHintText(const std::optional<QString>& hint) = 0;
    virtual void setSuggestionsEnabled(bool enabled) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    // Replaces the component before the text; none removes it.
    virtual void setPrefix(QWidget* prefix) = 0;
};

CustomerField* makeCustomerField(ProviderContainer& container, CustomerFieldInputs inputs, QWidget* parent = nullptr);

struct CustomerHooks {
    // Redeems at most `largest` of a gift voucher and adds its payment to the current cart.
    std::function<QCoro::Task<std::optional<CartPayment>>(QWidget* context, double largest)> showVoucherRedeemDialog;
    std::function<QCoro::Task<void>(QWidget* context, Voucher voucher)> showVoucherPrintPreview;
    // Settles the voucher charges that never reached the order: each goes on the order while it
    // owes it, else back on its voucher. Gives how many were added to the order.
    std::function<QCoro::Task<int>(QString orderId)> finishVoucherPayments;
    std::function<QCoro::Task<std::optional<Layby>>(QWidget* context, Cart cart)> showLaybyCreateDialog;
    std::function<QCoro::Task<void>(QWidget* context, Cart cart)> showLaybyPaymentSummaryDialog;
    std::function<QCoro::Task<std::optional<Layby>>(QString laybyId)> fetchLayby;
    std::function<QWidget*(Customer customer)> customerCard;

    // The layby reads go to `container`'s layby repository.
    static CustomerHooks defaults(ProviderContainer& container);
};

inline const Provider<CustomerHooks> customerHooksProvider{
    [](Ref& ref) { return CustomerHooks::defaults(ref.container()); }};

}  // namespace brelvo
