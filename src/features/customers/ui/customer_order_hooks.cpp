/*
 * Supplies the default order panels, which only say that orders can't be opened here: reading one
 * throws, and each view is a label with the same sentence.
 */
#include "features/customers/ui/customer_order_hooks.h"

#include "exceptions/app_exception.h"

#include <QLabel>

namespace brelvo {

namespace {
const QString kNotHere = QStringLiteral("This is not available on this till yet.");

QWidget* notHere()
{
    auto* label = new QLabel(kNotHere);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
}  // namespace

CustomerOrderPanels CustomerOrderPanels::defaults()
{
    return CustomerOrderPanels{
        .fetchOrder = [](QString) -> QCoro::Task<std::optional<Cart>> {
            throw AppException(kNotHere);
            // Not reached, but it makes the lambda a coroutine, so the exception travels in the
            // task and appears when that is awaited.
            co_return std::nullopt;
        },
        .cartView = [](Cart, auto, auto) { return notHere(); },
        .lineView = [](CartItem, std::function<void()>) { return notHere(); },
        .historyView = [](QString, std::function<void()>) { return notHere(); },
    };
}

}  // namespace brelvo
