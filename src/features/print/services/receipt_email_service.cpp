#include "features/print/services/receipt_email_service.h"

#include "exceptions/app_exception.h"
#include "features/print/services/receipt_html_renderer.h"
#include "utils/string_extensions.h"

#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

// An encoded word (at most 75 characters), and a plain word, fits a folded line with room left.
constexpr int kMaxEncodedWord = 72;
constexpr int kMaxHeaderLine = 78;

// A word a display name may hold as it is (RFC 5322 atext), and that no reader takes for an
// encoded word.
bool isMailAtom(const QString& word)
{
    static const QRegularExpression atom(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+$"));
    return atom.match(word).hasMatch() && !word.contains(QStringLiteral("=?"));
}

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
    // A line break in a name could start a header of its own; no control character belongs in it.
    const QString name = withoutControlCharacters(siteName + QStringLiteral(" via Brelvo"));
    QStringList pieces;
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QStringList quoted = (QLatin1Char('"') + escaped + QLatin1Char('"')).split(QLatin1Char(' '));
    const bool eachFitsALine = std::all_of(quoted.cbegin(), quoted.cend(),
                                           [](const QString& piece) { return piece.size() <= kMaxEncodedWord; });
    // Text that reads like an encoded word is encoded too: some readers decode one even inside
    // quotes, and would show another name.
    if (isPrintableAscii(name) && !name.contains(QStringLiteral("=?")) && eachFitsALine) {
        pieces = quoted;
    } else {
        // Plain words stay as they are and the rest become encoded words, a run of them together,
        // so the blanks between read back the same in every reader.
        QStringList run;
        const auto encodeRun = [&] {
            if (!run.isEmpty())
                pieces += mimeEncodedWords(run.join(QLatin1Char(' ')), kMaxEncodedWord);
            run.clear();
        };
        for (const QString& word : name.split(QLatin1Char(' '))) {
            if (isMailAtom(word) && word.size() <= kMaxEncodedWord) {
                encodeRun();
                pieces.append(word);
            } else {
                run.append(word);
            }
        }
        encodeRun();
    }
    pieces.append(QLatin1Char('<') + address + QLatin1Char('>'));
    // Folded at blanks, inside the quotes too, so that no line of the header, "From: " included,
    // passes 78 characters; unfolding gives the same text back.
    QString folded;
    qsizetype lineLength = QStringLiteral("From: ").size();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0 && lineLength + 1 + pieces[i].size() > kMaxHeaderLine) {
            folded += QStringLiteral("\r\n");
            lineLength = 0;
        }
        if (i > 0) {
            folded += QLatin1Char(' ');
            ++lineLength;
        }
        folded += pieces[i];
        lineLength += pieces[i].size();
    }
    return folded;
}

void ReceiptEmailService::requireOneAddress(const QString& to)
{
    // A control character could start a second header line as well as a list.
    static const QRegularExpression separators(QStringLiteral("[,;\\s\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]"));
    if (to.contains(separators))
        throw AppException(QStringLiteral("Enter one e-mail address."));
}

QCoro::Task<void> ReceiptEmailService::deliver(QString html, QString plain, QString siteName, QString subject,
                                               QString to, CancellationToken cancel)
{
    requireOneAddress(to);
    const QString from = m_mail.from();
    const std::unique_ptr<SesClient> client = m_mail.open();
    SesEmail email{sender(siteName, from), to, subject, plain, html};
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> sending = client->sendEmail(std::move(email), cancel);
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace brelvo
