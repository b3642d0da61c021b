#include "payment_stand_ins.h"

#include "common_widgets/alert_dialog.h"
#include "core/theme/text_role.h"
#include "features/print/ui/print_preview_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QWidget* namedPlaceholder(const QString& text)
{
    // The label has no parent yet, so the caller must place it in a layout or delete it.
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextTone(label, TextTone::muted);
    return label;
}

QCoro::Task<void> notYetHere(QWidget* context, QString what)
{
    // With a null context no message is shown, and the calling hook goes straight on to its empty
    // result.
    QPointer<QWidget> screen = context;
    if (screen) {
        const QString text = QStringLiteral("This is not available on this till yet.");
        co_await showAlertDialog(screen, what, text);
    }
}

}  // namespace

PaymentStandIns PaymentStandIns::defaults()
{
    // Designated initialisers must follow the order of the fields in PaymentStandIns. A hook left
    // out here would be an empty std::function, which throws when called, so a new field needs a
    // default too.
    return PaymentStandIns{
        .showVoucherRedeemDialog = [](QWidget* context, double) -> QCoro::Task<std::optional<CartPayment>> {
            const QString what = QStringLiteral("Voucher");
            co_await notYetHere(context, what);
            co_return std::nullopt;
        },
        .showVoucherPrintPreview = [](QWidget*, Voucher) -> QCoro::Task<void> { co_return; },
        .showLaybyCreateDialog = [](QWidget* context, Cart) -> QCoro::Task<std::optional<Layby>> {
            const QString what = QStringLiteral("Lay-by");
            co_await notYetHere(context, what);
            co_return std::nullopt;
        },
        .showLaybyPaymentSummaryDialog = [](QWidget*, Cart) -> QCoro::Task<void> { co_return; },
        .showReceiptPreview = [](QWidget* context, Cart cart) -> QCoro::Task<void> {
            QCoro::Task<void> preview = showPrintPreview(context, std::move(cart), PrintType::receipt);
            co_await std::move(preview);
        },
        .fetchLayby = [](QString) -> QCoro::Task<std::optional<Layby>> { co_return std::nullopt; },
        .fetchLaybyTransactions = [](QString) -> QCoro::Task<QList<LaybyTransaction>> { co_return {}; },
        .afterSaleFinished = [](QWidget*, Cart, bool) {},
        .customerSearchField = [](std::function<void(const Customer&)>, QString hint) {
            return namedPlaceholder(hint);
        },
        .customerCard = [](Customer customer) { return namedPlaceholder(customer.name); },
        .cartLoyaltyRedeemer = [](QString) { return new QWidget; },
        .cartListScreen = [](CartPanelActions) { return namedPlaceholder(QStringLiteral("Cart")); },
        .cartLineDrawer = [](CartItem item, std::function<void()>) { return namedPlaceholder(item.name.value_or(QString())); },
        .cartHistoryScreen = [](QString, std::function<void()>) { return namedPlaceholder(QStringLiteral("History")); },
        .cartPaymentsScreen = [](std::function<void()>) { return namedPlaceholder(QStringLiteral("Payments")); },
    };
}

}  // namespace brelvo
