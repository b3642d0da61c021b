/*
 * Sets up a CapturedDocumentScreen for one customer's statement and shows it as a page. The
 * statement service supplies both the capture and the print task, and no separately drawn paper is
 * given. The callbacks hold copies of the customer, so a later change to the record does not reach
 * an open preview.
 */
#include "features/print/ui/previews/statement_preview_screen.h"

#include "base/di/provider_container.h"
#include "features/print/services/documents/customer_statement_print_service.h"

namespace brelvo {

CapturedDocumentScreen* makeStatementPreviewScreen(ProviderContainer& container, Customer customer,
                                                   std::function<void()> onBack, QWidget* parent)
{
    // Held by reference in the capture and print callbacks, so the service has to outlive the
    // screen.
    CustomerStatementPrintService& statements = container.read(customerStatementServiceProvider);
    CapturedDocumentScreen::Inputs inputs{
        .title = QStringLiteral("Statement Preview"),
        .key = QStringLiteral("StatementPreviewScreen"),
        .capture = [&statements, customer]() { return statements.captureStatement(customer); },
        .print = [&statements, customer]() { return statements.printStatement(customer); },
        // The name part as it always was; the folder and the rest of the name keep it private.
        .pdfStem = QStringLiteral("brelvo_statement_") + CustomerStatementPrintService::fileNamePart(customer.name),
        .email = [&container, customer]() -> QCoro::Task<CapturedEmail> {
            // The store name is read when the e-mail is prepared, while the suggested address is
            // the one the customer had when the screen was built.
            const QString store = capturedStoreName(container);
            co_return CapturedEmail{.suggested = customer.email,
                                    .subject = QStringLiteral("Your Account Statement from ") + store,
                                    .message = QStringLiteral("Please find your account statement below."),
                                    .what = QStringLiteral("Statement"),
                                    .store = store};
        },
        .onBack = std::move(onBack)};
    return new CapturedDocumentScreen(container, std::move(inputs), parent);
}

QCoro::Task<void> showStatementPreview(QWidget* context, ProviderContainer& container, Customer customer)
{
    // The page hands over `onBack`, which the screen needs in order to close it.
    co_await showCapturedPage(context, QStringLiteral("statementPreview"),
                              [&container, customer = std::move(customer)](std::function<void()> onBack) -> QWidget* {
                                  return makeStatementPreviewScreen(container, customer, std::move(onBack));
                              });
}

}  // namespace brelvo
