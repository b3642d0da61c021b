#include "features/print/services/email/receipt_email_service.h"

#include "exceptions/app_exception.h"
#include "features/print/services/email/receipt_html_renderer.h"
#include "utils/string_extensions.h"

#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

// An encoded word is at most 75 characters; a quoted word of the name no longer than that.
constexpr int kMaxEncodedWord = 72;

// The length of `text` as one UTF-8 encoded word in base64.
qsizetype encodedWordLength(const QString& text)
{
    return QStringLiteral("=?UTF-8?B??=").size() + (text.toUtf8().size() + 2) / 3 * 4;
}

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
    // A line break in a name could start a header of its own; no control character belongs in it,
    // and a tab or any other blank reads as one space.
    QString name;
    for (const QChar c : siteName + QStringLiteral(" via Brelvo")) {
        if (c.isSpace())
            name += QLatin1Char(' ');
        else if (!(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)))
            name += c;
    }
    name = name.simplified();
    QStringList pieces;
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QStringList quoted = (QLatin1Char('"') + escaped + QLatin1Char('"')).split(QLatin1Char(' '));
    const bool eachFitsAWord = std::all_of(quoted.cbegin(), quoted.cend(),
                                           [](const QString& piece) { return piece.size() <= kMaxEncodedWord; });
    // Text that reads like an encoded word is encoded too: some readers decode one even inside
    // quotes, and would show another name.
    if (isPrintableAscii(name) && !name.contains(QStringLiteral("=?")) && eachFitsAWord) {
        pieces.append(quoted.join(QLatin1Char(' ')));
    } else {
        // Plain words stay as they are and the rest become encoded words, a run of them together,
        // so the blanks between read back the same in every reader: whole words share an encoded
        // word where they fit, the blank after one inside it, and only a word too long for one is
        // split, between its characters.
        QStringList run;
        const auto encodeRun = [&] {
            QString together;
            for (qsizetype i = 0; i < run.size(); ++i) {
                const QString word = run[i] + (i + 1 < run.size() ? QStringLiteral(" ") : QString());
                if (!together.isEmpty() && encodedWordLength(together + word) > kMaxEncodedWord) {
                    pieces += mimeEncodedWords(together, kMaxEncodedWord);
                    together.clear();
                }
                together += word;
            }
            if (!together.isEmpty())
                pieces += mimeEncodedWords(together, kMaxEncodedWord);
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
    // One line: SES takes the sender as a field of its request and folds the header itself.
    return pieces.join(QLatin1Char(' '));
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
