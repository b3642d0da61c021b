/*
 * Drives card payments, refunds, pairing and a self-test against Smartpay's cloud. A sale posts a
 * form, takes a polling address from the answer and reads that address until a report other than
 * PROCESSING arrives or the polls run out. Progress comes out as a stream of reports, the first of
 * them before any request goes out. Reports of a started sale carry the till's own marker, which
 * is also written into the JSON kept with the payment, so a later check can find the polling
 * address and name the same payment. Status answers pass through one mapping, shared by the sale
 * loop and the check.
 */
#include "smartpay_service.h"

#include "base/clock_provider.h"
#include "core/connectivity/offline_error.h"
#include "features/payments/services/terminal_support.h"
#include "utils/double_extensions.h"

#include <QJsonDocument>
#include <QUrl>

#include <cmath>

namespace brelvo {

namespace {

using namespace std::chrono_literals;

// Shared by the start of a sale and by a later check, so staff read the same words whenever no
// polling address is known for a payment.
const QString kSmartpayUnnamedStart =
    QStringLiteral("No answer naming the payment. Check the terminal before taking the card again.");

// Smartpay's form takes whole cents as text. Rounding matters because 19.99 * 100 is
// 1998.9999999999998 in a double: rounded it gives "1999", while a plain cast would give "1998".
QString cents(double amount)
{
    return QString::number(static_cast<qint64>(std::round(amount * 100)));
}

// Parses an answer, or the JSON kept from an earlier report. Throws TerminalAnswerException for
// anything but an object; readStatus and transaction catch that and report it, while check and
// selfTest let it reach their caller.
QJsonObject decodeSmartpay(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An array can be valid JSON and is still refused, because the callers look up members by
    // name.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TerminalAnswerException(QStringLiteral("FormatException: ") + error.errorString());
    return document.object();
}

// Builds a report under this driver's name. The reference is the till's marker during a sale, but
// Smartpay's own transactionId when the report comes from statusReport. The JSON is passed where
// the details are worth keeping and left out elsewhere.
PaymentApiResult smartpayReport(const QString& result, const QString& message, std::optional<QString> reference,
                                std::optional<QString> json = std::nullopt)
{
    return PaymentApiResult{SmartpayService::name, result,         message, std::nullopt,
                            std::move(reference),  std::move(json)};
}

// Tidies failure text for display: "Exception: Bad answer" becomes "Bad answer". Text without the
// prefix is only trimmed.
QString withoutExceptionPrefix(QString text)
{
    if (text.startsWith(QLatin1String("Exception:")))
        text.remove(0, 10);
    return text.trimmed();
}

// Why a polling address may not be followed; empty when it may.
QString pollingRefusal(const QString& address)
{
    if (QUrl(address).scheme() != QLatin1String("https"))
        return QStringLiteral("The terminal service gave a polling address that is not https: ") + address;
    return {};
}

}  // namespace

SmartpayService::SmartpayService(ProviderContainer& container, PaymentApiConfig config)
    : m_container(container), m_config(std::move(config))
{
}

// Encodes the fields common to Smartpay's requests, then those of the one request. The register id
// and business name are parameters, not read from m_config, because pairing runs with values that
// are not in the configuration yet.
QByteArray SmartpayService::form(const QList<QPair<QString, QString>>& extra, const QString& registerId,
                                 const QString& businessName) const
{
    QList<QPair<QString, QString>> fields{{"POSRegisterID", registerId},
                                          {"POSBusinessName", businessName},
                                          {"POSVendorName", vendorName},
                                          {"TransactionMode", "ASYNC"},
                                          {"SaleData", ""},
                                          {"PosNotificationCallbackUrl", ""}};
    fields.append(extra);
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Keys and values are encoded separately, so a business name such as "A&B" travels as
        // "A%26B" and cannot split into two fields.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Maps an answer in two stages: the outcome of a COMPLETED transaction, then everything else,
// which counts as still running unless it is delayed. The order of the tests decides when Result
// and TransactionResult are both filled. The result word also steers the sale loop, which goes on
// only for PROCESSING.
PaymentApiResult SmartpayService::statusReport(const QJsonObject& answer)
{
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    // This is Smartpay's id, not the till's marker. The sale loop and check put the marker in its
    // place where they have one.
    const std::optional<QString> reference = terminal::optionalText(answer, QStringLiteral("transactionId"));
    const QString state = terminal::textOf(answer, QStringLiteral("transactionStatus")).toUpper();
    const QString outcome = terminal::textOf(data, QStringLiteral("TransactionResult"));
    const QString result = terminal::textOf(data, QStringLiteral("Result"));
    const QString json = terminal::withSource(name, answer);
    // The state was put in upper case, so "Completed" matches as well. The outcome and result
    // texts are compared exactly as sent.
    if (state == QLatin1String("COMPLETED")) {
        if (outcome == QLatin1String("OK-ACCEPTED")) {
            PaymentApiResult paid =
                smartpayReport(QStringLiteral("SUCCESS"), QStringLiteral("ACCEPTED"), reference, json);
            bool isInteger = false;
            // The surcharge comes in cents: "150" becomes 1.5. A missing or non-integer value
            // fails the conversion and leaves surchargeAmount untouched, so a payment without a
            // surcharge is not given one of zero.
            const qint64 surcharge = terminal::textOf(data, QStringLiteral("AmountSurcharge")).toLongLong(&isInteger);
            if (isInteger)
                paid.surchargeAmount = surcharge / 100.0;
            return paid;
        }
        // The Result tests come before the rest of the outcomes, so a failure named there wins
        // over a CANCELLED in TransactionResult. FAILED-INTERFACE has its own text because staff
        // can act on a terminal that does not respond.
        if (result == QLatin1String("FAILED-INTERFACE"))
            return smartpayReport(QStringLiteral("FAILED"),
                                  QStringLiteral("No terminal response.\nIs terminal offline?"), reference);
        if (result == QLatin1String("FAILED"))
            return smartpayReport(QStringLiteral("FAILED"), QStringLiteral("The payment failed"), reference);
        if (outcome == QLatin1String("CANCELLED"))
            return smartpayReport(QStringLiteral("CANCELLED"), QStringLiteral("Payment cancelled"), reference);
        // Completed without saying how: the money may have moved, so the pending payment stays.
        if (outcome.isEmpty())
            return smartpayReport(QStringLiteral("UNKNOWN"),
                                  QStringLiteral("No result from the terminal. Check the terminal for payment status."),
                                  reference, json);
        // An outcome with no case of its own becomes the result word unchanged; only the message
        // loses the prefix. "OK-OTHER" gives the result "OK-OTHER" and the message "OTHER", and it
        // ends the polling.
        QString message = outcome;
        if (message.startsWith(QLatin1String("OK-")))
            message.remove(0, 3);
        return smartpayReport(outcome, message, reference);
    }
    // Reported as UNKNOWN rather than PROCESSING, so the sale loop stops here instead of using up
    // its polls, and the JSON goes along for a later check.
    if (outcome == QLatin1String("OK-DELAYED"))
        return smartpayReport(QStringLiteral("UNKNOWN"), QStringLiteral("Delayed, is device offline?"), reference,
                              json);
    // A state other than COMPLETED lands here, a missing one included, so such an answer means
    // another poll rather than a failure. The message takes the most specific text there is.
    const QString message = !result.isEmpty()    ? result
                            : !outcome.isEmpty() ? outcome
                                                 : QStringLiteral("Processing payment...");
    return smartpayReport(QStringLiteral("PROCESSING"), message, reference);
}

// Reads the polling address once. Failed requests and unusable answers come back as an ERROR
// outcome instead of an exception; the two flags tell the sale loop which of them mean waiting
// longer or a lost connection.
QCoro::Task<SmartpayService::PollOutcome> SmartpayService::readStatus(QString pollingUrl,
                                                                      std::optional<QString> reference)
{
    if (const QString refusal = pollingRefusal(pollingUrl); !refusal.isEmpty()) {
        terminal::trace(m_container, QStringLiteral("> SMARTPAY | POLLING REFUSED | ") + refusal);
        co_return PollOutcome{false, false, smartpayReport(QStringLiteral("ERROR"), refusal, reference)};
    }
    const QString base = m_container.read(terminalBaseAddressesProvider).smartpay();
    if (QUrl(pollingUrl).host() != QUrl(base).host())
        terminal::trace(m_container, QStringLiteral("> SMARTPAY | POLLING ANOTHER HOST | ") + pollingUrl);
    std::exception_ptr failure;
    try {
        const HttpResponse response =
            co_await terminal::send(m_container, base, pollingUrl, "GET", QByteArray(), "", requestTimeout);
        terminal::trace(
            m_container,
            QStringLiteral("> SMARTPAY | STATUS | %1 %2").arg(response.status).arg(QString::fromUtf8(response.body)));
        // Being told to slow down says nothing about the payment, so it has a flag of its own: the
        // sale loop waits and tries again, while check returns the ERROR report as it is.
        if (response.status == 429)
            co_return PollOutcome{true, false,
                                  smartpayReport(QStringLiteral("ERROR"), QStringLiteral("too-many-attempts"),
                                                 reference)};
        // These throws stay inside the function: the handler below catches them, and they leave as
        // ERROR reports with neither flag set.
        if (response.status == 401)
            throw TerminalAnswerException(QStringLiteral("EXPIRED"));
        if (response.status != 200)
            throw TerminalAnswerException(QStringLiteral("Failed to wait for payment: ")
                                          + QString::fromUtf8(response.reason));
        co_return PollOutcome{false, false, statusReport(decodeSmartpay(response.body))};
    } catch (...) {
        failure = std::current_exception();
    }
    // A time-out or a broken line leaves the payment's outcome open. The flag lets the sale loop
    // report UNKNOWN for it instead of passing on the ERROR.
    const bool lost = terminal::isTimeout(failure) || isConnectionError(failure);
    co_return PollOutcome{false, lost,
                          smartpayReport(QStringLiteral("ERROR"),
                                         isConnectionError(failure)
                                             ? QStringLiteral("No internet connection")
                                             : withoutExceptionPrefix(terminal::failureText(failure)),
                                         reference)};
}

// The amount is the whole charge with the cash part included; transaction picks the purchase type
// from the two.
PaymentReports SmartpayService::pay(double amount, std::optional<double> cashAmount)
{
    return transaction(false, amount, cashAmount);
}

// The amount is given as a positive number, as for a sale; only the transaction type makes it a
// refund.
PaymentReports SmartpayService::refund(double amount)
{
    return transaction(true, amount, std::nullopt);
}

// Runs a sale or refund as a stream: CONNECTING, then SENT, then a report per usable poll, until
// one is final. INVALID comes alone and before any marker exists, so a refused amount leaves
// nothing pending. Failures of the start request and of the polls become reports too.
PaymentReports SmartpayService::transaction(bool refund, double amount, std::optional<double> cashAmount)
{
    if (amount <= 0) {
        {
            PaymentApiResult yielded =
                smartpayReport(QStringLiteral("INVALID"), QStringLiteral("Invalid amount: ") + QString::number(amount),
                               std::nullopt);
            co_yield yielded;
        }
        co_return;
    }
    // A cash amount that the rounding would change is refused rather than adjusted, so the till
    // and the terminal cannot disagree about the cash to hand out.
    if (cashAmount && *cashAmount != roundToPrecision10(*cashAmount)) {
        {
            PaymentApiResult yielded =
                smartpayReport(QStringLiteral("INVALID"),
                               QStringLiteral("Invalid CASH amount: ") + QString::number(*cashAmount), std::nullopt);
            co_yield yielded;
        }
        co_return;
    }
    // The payment is kept pending under a reference of the till's own before the start request
    // goes: the panel writes the record from this first report before it asks for the next, so a
    // crash, a cut line or a refusal after the request went out leaves a payment to check, and
    // the record holds the cart's further card tenders until staff have.
    const QString marker = terminal::newReference();
    // Poll reports made by statusReport carry Smartpay's transactionId. Putting the marker back
    // keeps them tied to the record written from the first report.
    const auto ours = [&marker](PaymentApiResult report) {
        report.pendingTxnId = marker;
        return report;
    };
    {
        PaymentApiResult yielded =
            smartpayReport(QStringLiteral("CONNECTING"), QStringLiteral("Connecting..."), marker,
                           terminal::withSource(name, QJsonObject{{QStringLiteral("tillReference"), marker}}));
        co_yield yielded;
    }

    // TransactionType must stay the first entry, because the cash branch below rewrites it by
    // index.
    QList<QPair<QString, QString>> fields{{"TransactionType", refund ? "Card.Refund" : "Card.Purchase"},
                                          {"AmountTotal", cents(amount)}};
    if (cashAmount && *cashAmount > 0) {
        fields.append({QStringLiteral("AmountCash"), cents(*cashAmount)});
        // The total includes the cash. With 50 in all and 20 in cash the form has AmountTotal
        // 5000, AmountCash 2000 and Card.PurchasePlusCash; with 20 and 20 nothing is bought, so it
        // is Card.CashAdvance.
        fields[0].second =
            amount == *cashAmount ? QStringLiteral("Card.CashAdvance") : QStringLiteral("Card.PurchasePlusCash");
    }
    const QString base = m_container.read(terminalBaseAddressesProvider).smartpay();
    QString pollingUrl;
    std::exception_ptr failure;
    std::optional<PaymentApiResult> sent;
    std::optional<QJsonObject> unnamedAnswer;   // an answer that names no transaction
    try {
        const QByteArray body =
            form(fields, m_config.connectionId.value_or(QString()), m_config.merchantName.value_or(QString()));
        terminal::trace(m_container, QStringLiteral("> SMARTPAY | TRANSACTION | ") + QString::fromUtf8(body));
        const QString url = base + QStringLiteral("/Transaction");
        const HttpResponse response = co_await terminal::send(m_container, base, url, "POST", body,
                                                              "application/x-www-form-urlencoded", requestTimeout);
        terminal::trace(m_container, QStringLiteral("> SMARTPAY | TRANSACTION RESPONSE | %1 %2")
                                         .arg(response.status)
                                         .arg(QString::fromUtf8(response.body)));
        if (response.status != 200)
            throw TerminalAnswerException(QStringLiteral("Exception: Failed to process payment: ")
                                          + QString::fromUtf8(response.reason));
        QJsonObject answer = decodeSmartpay(response.body);
        // Written into the answer before it is kept, so check can read the marker and the polling
        // address from the same JSON.
        answer.insert(QStringLiteral("tillReference"), marker);
        const std::optional<QString> transactionId = terminal::optionalText(answer, QStringLiteral("transactionId"));
        pollingUrl = terminal::textOf(answer.value(QStringLiteral("data")).toObject(), QStringLiteral("PollingUrl"));
        // The record takes this answer in place of the first: a check after a crash polls it.
        if (transactionId && !transactionId->isEmpty())
            sent = smartpayReport(QStringLiteral("SENT"), QStringLiteral("Connected..."), marker,
                                  terminal::withSource(name, answer));
        else
            unnamedAnswer = answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // The order of the tests matters: with an unnamed answer nothing was thrown, failure is null,
    // and isTimeout must not be given a null pointer. Without one, a missing SENT report means the
    // catch block has filled failure.
    if (!sent && (unnamedAnswer || terminal::isTimeout(failure))) {
        // The terminal may be taking the card.
        QJsonObject kept{{QStringLiteral("tillReference"), marker}};
        // The answer is kept as text under a key of its own, not merged. A later check therefore
        // finds no "data" at the top level and reports UNKNOWN instead of polling.
        if (unnamedAnswer)
            kept.insert(QStringLiteral("answer"), terminal::withSource(name, *unnamedAnswer));
        {
            PaymentApiResult yielded = smartpayReport(QStringLiteral("UNKNOWN"), kSmartpayUnnamedStart, marker,
                                                      terminal::withSource(name, kept));
            co_yield yielded;
        }
        co_return;
    }
    if (!sent) {
        // An error after the request went out, or that may have: the payment stays pending.
        const bool offline = terminal::isTimeout(failure) || isConnectionError(failure);
        {
            PaymentApiResult yielded =
                smartpayReport(QStringLiteral("ERROR"),
                               offline ? QStringLiteral("No internet connection") : terminal::failureText(failure),
                               marker);
            co_yield yielded;
        }
        co_return;
    }
    {
        PaymentApiResult yielded = *sent;
        co_yield yielded;
    }

    Clock& clock = m_container.read(clockProvider);
    std::chrono::milliseconds wait = 2000ms;
    // Each round sleeps first, since an answer right after the start is unlikely to be final.
    // Twenty polls at 2 seconds make 40 seconds of waiting plus the requests. A 429 uses up a poll
    // and adds 100 ms to later waits, so twenty of them in a row make 59 seconds.
    for (int poll = 0; poll < maxPolls; ++poll) {
        co_await clock.sleep(wait);
        const PollOutcome outcome = co_await readStatus(pollingUrl, marker);
        if (outcome.tooManyAttempts) {
            wait += 100ms;
            continue;
        }
        // Replaces the ERROR from readStatus: the terminal may still finish the payment while the
        // till cannot see it.
        if (outcome.connectionLost) {
            {
                PaymentApiResult yielded =
                    smartpayReport(QStringLiteral("UNKNOWN"),
                                   QStringLiteral("Connection lost. Check the terminal for payment status."),
                                   marker);
                co_yield yielded;
            }
            co_return;
        }
        // Any result other than PROCESSING is the last report of the stream, ERROR and UNKNOWN
        // included.
        const bool running = outcome.result.result == QLatin1String("PROCESSING");
        {
            PaymentApiResult yielded = ours(outcome.result);
            co_yield yielded;
        }
        if (!running)
            co_return;
    }
    {
        // Reached when the polls ran out with each of them still PROCESSING or answered by 429, so
        // no outcome can be claimed.
        PaymentApiResult yielded =
            smartpayReport(QStringLiteral("UNKNOWN"), QStringLiteral("Delayed, status unknown"), marker);
        co_yield yielded;
    }
}

// Reads a pending payment once, without a loop, so PROCESSING is a possible answer. The reference
// is either a bare polling address or the JSON kept from a report.
QCoro::Task<PaymentApiResult> SmartpayService::check(QString reference)
{
    QString pollingUrl;
    std::optional<QString> tillReference;
    // A bare address carries no marker, so the report then keeps the reference readStatus gave it.
    if (reference.startsWith(QLatin1String("http"))) {
        pollingUrl = reference;
    } else {
        // JSON from a SENT report has both the polling address and the marker. JSON from
        // CONNECTING has only the marker, and is answered below without a request.
        const QJsonObject stored = decodeSmartpay(reference.toUtf8());
        pollingUrl = terminal::textOf(stored.value(QStringLiteral("data")).toObject(), QStringLiteral("PollingUrl"));
        tillReference = terminal::optionalText(stored, QStringLiteral("tillReference"));
        // Kept before Smartpay named the transaction: only the terminal can say what happened.
        if (tillReference && pollingUrl.isEmpty())
            co_return smartpayReport(QStringLiteral("UNKNOWN"), kSmartpayUnnamedStart, tillReference, reference);
    }
    PollOutcome outcome = co_await readStatus(pollingUrl, tillReference);
    // The record is kept under the till's reference: the outcome must name it to settle it.
    if (tillReference)
        outcome.result.pendingTxnId = tillReference;
    co_return outcome.result;
}

// Asks for the terminal's status through the same address as a sale, with no amount. A failed
// request or an answer that is not a JSON object throws; a terminal that cannot be reached is a
// normal result with false.
QCoro::Task<TerminalSelfTest> SmartpayService::selfTest()
{
    const QString base = m_container.read(terminalBaseAddressesProvider).smartpay();
    const QString url = base + QStringLiteral("/Transaction");
    const QByteArray body = form({qMakePair(QStringLiteral("TransactionType"), QStringLiteral("Terminal.GetStatus"))},
                                 m_config.connectionId.value_or(QString()), m_config.merchantName.value_or(QString()));
    const HttpResponse response = co_await terminal::send(m_container, base, url, "POST", body,
                                                          "application/x-www-form-urlencoded", untimedLimit);
    // Tested before the body is parsed, so a 404 with an HTML page still gives this message rather
    // than a parsing failure.
    if (response.status == 404)
        throw PaymentTerminalException(QStringLiteral("not found"));
    const QJsonObject answer = decodeSmartpay(response.body);
    const QString summary =
        QStringLiteral("Smartpay %1: %2").arg(response.status).arg(QString::fromUtf8(response.body));
    // A busy device was reached, which is all this test asks, so this one kind of 429 counts as
    // success. Other 429 answers do not.
    const bool busy =
        response.status == 429
        && terminal::textOf(answer, QStringLiteral("error")).toLower().contains(QLatin1String("device is busy"));
    if (response.status == 200 || busy)
        co_return TerminalSelfTest{true, QStringLiteral("Smartpay can reach this terminal."), summary};
    co_return TerminalSelfTest{false,
                               QStringLiteral("Smartpay could not reach this terminal. Check it is on and has signal."),
                               summary};
}

// Ties the terminal showing the pairing code to this register. The merchant id is not used.
// Failures are thrown as PaymentTerminalException, and a configuration is returned only after an
// explicit "success".
QCoro::Task<PaymentApiConfig> SmartpayService::pair(QString connectionId, std::optional<QString>, QString merchantName,
                                                    QString pairingCode, QString registerName)
{
    const QString base = m_container.read(terminalBaseAddressesProvider).smartpay();
    // The code is typed text placed in the path, so it is encoded: a "/" in it becomes "%2F"
    // instead of starting another path segment.
    const QString url = base + QStringLiteral("/Pairing/") + QString::fromUtf8(QUrl::toPercentEncoding(pairingCode));
    const QByteArray body =
        form({qMakePair(QStringLiteral("POSRegisterName"), registerName)}, connectionId, merchantName);
    const HttpResponse response =
        co_await terminal::send(m_container, base, url, "PUT", body, "application/x-www-form-urlencoded", untimedLimit);
    // Parsed leniently, unlike elsewhere: a body that is not JSON gives an empty object, so a 400
    // with plain text can still show that text below.
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    if (response.status == 400) {
        const QString error = terminal::textOf(answer, QStringLiteral("error"));
        throw PaymentTerminalException(error.isEmpty() ? QString::fromUtf8(response.body) : error);
    }
    if (response.status == 200) {
        if (terminal::textOf(answer, QStringLiteral("result")) == QLatin1String("success"))
            co_return PaymentApiConfig::paired(name, std::nullopt, connectionId, std::nullopt, merchantName);
        throw PaymentTerminalException(QStringLiteral("Unknown excption"));
    }
    throw PaymentTerminalException(QStringLiteral("Pairing request failed: ") + QString::fromUtf8(response.reason));
}

// Takes JSON shaped like a status answer, with the receipt under "data". Empty when either level
// is missing.
QString SmartpayService::pullReceipt(const QJsonObject& apiData)
{
    return terminal::textOf(apiData.value(QStringLiteral("data")).toObject(), QStringLiteral("Receipt"));
}

}  // namespace brelvo
