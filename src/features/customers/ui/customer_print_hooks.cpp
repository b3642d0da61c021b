/*
 * Supplies the default print hooks, which print nothing. The three previews show a snack bar on
 * the given widget and complete normally, while the three print calls throw the same sentence, so
 * a caller can't take them for a finished print.
 */
#include "features/customers/ui/customer_print_hooks.h"

#include "common_widgets/snack_bar.h"
#include "exceptions/app_exception.h"

#include <QWidget>

namespace brelvo {

namespace {
const QString kPrintNotHere = QStringLiteral("This is not available on this till yet.");
}  // namespace

CustomerPrintHooks CustomerPrintHooks::defaults()
{
    return CustomerPrintHooks{
        .showStatementPreview = [](QWidget* context, Customer) -> QCoro::Task<void> {
            // Without a widget there is nowhere to show the message, and the task simply
            // completes.
            if (context)
                SnackBar::showOn(context, kPrintNotHere);
            co_return;
        },
        .printStatement = [](Customer) -> QCoro::Task<QString> {
            throw AppException(kPrintNotHere);
            // Not reached; it makes the lambda a coroutine, so the exception is delivered through
            // the task.
            co_return QString();
        },
        .showVoucherPrintPreview = [](QWidget* context, Voucher) -> QCoro::Task<void> {
            if (context)
                SnackBar::showOn(context, kPrintNotHere);
            co_return;
        },
        .printVoucher = [](Voucher) -> QCoro::Task<void> {
            throw AppException(kPrintNotHere);
            co_return;
        },
        .printVouchers = [](QList<Voucher>, VoucherProgress) -> QCoro::Task<void> {
            // Thrown before any voucher is handled, so the progress callback is not called.
            throw AppException(kPrintNotHere);
            co_return;
        },
        .showLaybyPrintPreview = [](QWidget* context, Layby) -> QCoro::Task<void> {
            if (context)
                SnackBar::showOn(context, kPrintNotHere);
            co_return;
        },
    };
}

}  // namespace brelvo
