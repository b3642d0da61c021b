#include "features/print/services/receipt_email_service.h"

#include "core/session/app_config.h"
#include "core/session/aws_credential_provider.h"
#include "exceptions/app_exception.h"
#include "features/print/services/receipt_html_renderer.h"
#include "utils/ses_client.h"
#include "utils/string_extensions.h"

#include <QRegularExpression>

namespace brelvo {

namespace {

QString escapedMessage(QString message)
{
    return message.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

// What the page's body element holds; the whole page when it has none.
QString bodyInside(const QString& page)
{
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(page);
    return match.hasMatch() ? match.captured(1) : page;
}

}  // namespace

ReceiptEmailBodies ReceiptEmailService::render(const QString& message, const CapturePrinter& printer,
                                               const QString& siteName)
{
    const ReceiptHtmlRenderer renderer(printer);
    ReceiptEmailBodies bodies{renderer.toHtml(siteName), renderer.toPlainText()};
    if (message.isEmpty())
        return bodies;
    bodies.plain = message + QStringLiteral("\n\n") + bodies.plain;
    bodies.html = QStringLiteral("<!DOCTYPE html><html><body>\n<p style=\"font-family: Arial, sans-serif;\">")
                  + escapedMessage(message)
                  + QStringLiteral("</p>\n<hr style=\"border: none; border-top: 1px solid #ddd; margin: 16px 0;\">\n")
                  + bodyInside(bodies.html) + QStringLiteral("\n</body></html>");
    return bodies;
}

QString ReceiptEmailService::sender(const QString& siteName, const QString& address)
{
    const QString name = siteName + QStringLiteral(" via Brelvo");
    QString display;
    if (isPrintableAscii(name)) {
        QString escaped = name;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        display = QLatin1Char('"') + escaped + QLatin1Char('"');
    } else {
        display = mimeEncodedWord(name);
    }
    return display + QStringLiteral(" <") + address + QLatin1Char('>');
}

void ReceiptEmailService::requireOneAddress(const QString& to)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]"));
    if (to.contains(separators))
        throw AppException(QStringLiteral("Enter one e-mail address."));
}

QCoro::Task<void> ReceiptEmailService::deliver(QString html, QString plain, QString siteName, QString subject,
                                               QString to, CancellationToken cancel)
{
    requireOneAddress(to);
    const AppConfig config(m_credentials);
    const QString from = config.mailFrom();
    SesClient::CredentialsSource source;
    if (AwsCredentialProvider* credentials = m_credentials)
        source = [credentials]() { return credentials->retrieve(); };
    SesClient client(config.region(), std::move(source), m_endpoint, nullptr, m_clock);
    SesEmail email{sender(siteName, from), to, subject, plain, html};
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> sending = client.sendEmail(std::move(email), cancel);
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    client.close();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace brelvo
