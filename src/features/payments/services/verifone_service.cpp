/*
 * Runs each card payment or refund as a single HTTP request to Verifone's cloud, and asks the
 * partner API about pairing and earlier transactions. A valid payment first yields a PROCESSING
 * report that carries a new reference, then sends the request, then yields one last report. Both
 * the payment and a later check turn the cloud's JSON into a report through the same mapping, so a
 * change there affects both. The reference goes into the first report, the request body and the
 * timeout and failure reports, so a check can ask about it later.
 */
#include "verifone_service.h"

#include "core/clients/partner_api_client.h"
#include "core/connectivity/offline_error.h"
#include "features/payments/services/terminal_support.h"

#include <QJsonDocument>

namespace brelvo {

namespace {

QJsonObject decodeVerifone(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TerminalAnswerException(QStringLiteral("Failed to parse response"));
    return document.object();
}

// Accepts the surcharge as a JSON number or as numeric text: 1.5 and "1.5" both give 1.5. A
// missing field, null or text such as "n/a" gives nullopt, which keeps an unstated surcharge apart
// from one of 0.
std::optional<double> surchargeOf(const QJsonObject& answer)
{
    const QJsonValue value = answer.value(QStringLiteral("surcharge_amount"));
    bool ok = false;
    const double amount = value.isDouble() ? value.toDouble() : value.toString().toDouble(&ok);
    if (value.isDouble() || ok)
        return amount;
    return std::nullopt;
}

PaymentApiResult verifoneReport(const QString& result, const QString& message, std::optional<QString> reference,
                                std::optional<double> surcharge = std::nullopt,
                                std::optional<QString> json = std::nullopt)
{
    return PaymentApiResult{VerifoneService::name, result, message, surcharge, std::move(reference), std::move(json)};
}

}  // namespace

VerifoneService::VerifoneService(ProviderContainer& container, PaymentApiConfig config)
    : m_container(container), m_config(std::move(config))
{
}

// Tests the HTTP status first, then the answers that need wording of their own, and passes the
// rest on with the cloud's result word. The order matters, because the last return would accept
// the earlier cases too. The PROCESSING and NOCONNECTION reports leave out the surcharge and the
// JSON.
PaymentApiResult VerifoneService::handlePayResponse(int status, const QByteArray& body, std::optional<QString> txRef)
{
    // Parsing comes before the status test, so a 404 or 500 whose body is no JSON object throws
    // here; pay, refund and check catch that and report ERROR.
    const QJsonObject answer = decodeVerifone(body);
    const std::optional<QString> result = terminal::optionalText(answer, QStringLiteral("result"));
    const std::optional<QString> finalMessage = terminal::optionalText(answer, QStringLiteral("final_message"));
    // txRef goes back as it came: transaction passes nullopt for a 404, while check passes the
    // reference it asked about, so only the check's report still names one.
    if (status == 404)
        return verifoneReport(QStringLiteral("NOTFOUND"), QStringLiteral("Transaction not found"), txRef);
    // Other failures keep the cloud's own words where it gave them: a 500 with result "FAILED"
    // reports FAILED, one without either field reports ERROR with the message "?".
    if (status != 200)
        return verifoneReport(result.value_or(QStringLiteral("ERROR")), finalMessage.value_or(QStringLiteral("?")),
                              txRef);
    // An answer that names no reference settles the one the till sent and stored as pending.
    std::optional<QString> reference = terminal::optionalText(answer, QStringLiteral("reference_id"));
    if (!reference)
        reference = txRef;
    const QString json = terminal::withSource(name, answer);
    // Both fields have to match, and an empty optional matches no string. PENDING with another
    // message goes on to the last return and is reported as PENDING with that message.
    if (result == QStringLiteral("PENDING") && finalMessage == QStringLiteral("SYSTEM ERROR"))
        return verifoneReport(QStringLiteral("PROCESSING"), QStringLiteral("Still processing..."), reference);
    if (result == QStringLiteral("NOCONNECTION"))
        return verifoneReport(QStringLiteral("NOCONNECTION"),
                              QStringLiteral("No terminal response.\nIs terminal offline?"), reference);
    if (result == QStringLiteral("SUCCESS"))
        return verifoneReport(QStringLiteral("SUCCESS"), finalMessage.value_or(QStringLiteral("?")), reference,
                              surchargeOf(answer), json);
    // No outcome in the answer: the money may have moved, so the pending payment must stay.
    if (result == QStringLiteral("UNKNOWN"))
        return verifoneReport(QStringLiteral("UNKNOWN"), QStringLiteral("No result found, check on terminal"),
                              reference, surchargeOf(answer), json);
    // Passes on any other result word unchanged, for example DECLINED with its final message.
    // Without a result the label is UNKNOWN, but the cloud's message is kept if there is one.
    return verifoneReport(result.value_or(QStringLiteral("UNKNOWN")), finalMessage.value_or(QStringLiteral("UNKNOWN")),
                          reference, surchargeOf(answer), json);
}

PaymentReports VerifoneService::pay(double amount, std::optional<double> cashAmount)
{
    return transaction(false, amount, cashAmount);
}

PaymentReports VerifoneService::refund(double amount)
{
    return transaction(true, amount, std::nullopt);
}

PaymentReports VerifoneService::transaction(bool refund, double amount, std::optional<double> cashAmount)
{
    // The negated comparison also refuses NaN, along with zero and negative amounts; amount <= 0
    // would be false for NaN and let it through.
    if (!(amount > 0)) {
        {
            PaymentApiResult yielded =
                verifoneReport(QStringLiteral("INVALID"), QStringLiteral("Invalid amount"), std::nullopt);
            co_yield yielded;
        }
        co_return;
    }
    const QString reference = terminal::newReference();
    // No cash out is sent as null, not as 0: a cashAmount of 0 and a missing one both give null,
    // 20 gives 20.
    const QJsonValue cash = cashAmount && *cashAmount != 0 ? QJsonValue(*cashAmount) : QJsonValue(QJsonValue::Null);
    OrderedJsonObject processing;
    processing.insert(QStringLiteral("src"), name);
    processing.insert(QStringLiteral("txn_type"), refund ? QStringLiteral("REFUND") : QStringLiteral("PURCHASE"));
    processing.insert(QStringLiteral("result"), QStringLiteral("PENDING"));
    processing.insert(QStringLiteral("final_message"), QStringLiteral("Processing payment"));
    processing.insert(QStringLiteral("reference_id"), reference);
    processing.insert(QStringLiteral("total_amount"), amount);
    processing.insert(QStringLiteral("cash_amount"), cash);
    {
        // This report goes out before the request, so the caller already holds the reference if
        // the request then times out or fails. check reads reference_id back from this JSON;
        // renaming the key here alone would break the lookup of a stored payment.
        PaymentApiResult yielded = verifoneReport(QStringLiteral("PROCESSING"), QStringLiteral("Processing payment..."),
                                                  reference, std::nullopt, terminal::jsonText(processing));
        co_yield yielded;
    }

    OrderedJsonObject body;
    body.insert(QStringLiteral("reference_id"), reference);
    body.insert(QStringLiteral("merchant_id"), m_config.merchantId ? QJsonValue(*m_config.merchantId) : QJsonValue());
    body.insert(QStringLiteral("register_id"),
                m_config.connectionId ? QJsonValue(*m_config.connectionId) : QJsonValue());
    if (refund) {
        body.insert(QStringLiteral("refund_amount"), amount);
    } else {
        body.insert(QStringLiteral("total_amount"), amount);
        body.insert(QStringLiteral("cash_amount"), cash);
    }
    body.insert(QStringLiteral("mm_account_index"), QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("pos_prints_receipt"), true);
    const QString base = m_container.read(terminalBaseAddressesProvider).verifone();
    const QString url = base + (refund ? QStringLiteral("/refund/brelvo") : QStringLiteral("/purchase/brelvo"));
    terminal::trace(m_container, QStringLiteral("> VERIFONE %1 | TxRef: %2 | Amount: $%3")
                                     .arg(refund ? QStringLiteral("REFUND") : QStringLiteral("PURCHASE"), reference,
                                          terminal::money(amount)));
    std::optional<PaymentApiResult> outcome;
    // C++ allows neither co_await nor co_yield inside a catch handler, so the exception is kept
    // here and turned into a report after the try block.
    std::exception_ptr failure;
    try {
        const HttpResponse response =
            co_await terminal::send(m_container, base, url, "POST", body.toJson(), "application/json", paymentLimit);
        terminal::trace(
            m_container,
            QStringLiteral("> VERIFONE RES: %1 %2").arg(response.status).arg(QString::fromUtf8(response.body)));
        // A payment the cloud does not know holds no reference.
        outcome = handlePayResponse(response.status, response.body,
                                    response.status == 404 ? std::nullopt : std::optional<QString>(reference));
    } catch (...) {
        failure = std::current_exception();
    }
    if (outcome) {
        {
            PaymentApiResult yielded = *outcome;
            co_yield yielded;
        }
        co_return;
    }
    // Asked before the connection test. A timeout leaves open whether the terminal took the money,
    // so it has a result of its own and keeps the reference for a later check.
    if (terminal::isTimeout(failure)) {
        {
            PaymentApiResult yielded =
                verifoneReport(QStringLiteral("TIMEOUT"), QStringLiteral("Timed out. Check for pending payment"),
                               reference);
            co_yield yielded;
        }
        co_return;
    }
    {
        PaymentApiResult yielded =
            verifoneReport(QStringLiteral("ERROR"),
                           isConnectionError(failure) ? QStringLiteral("No internet connection")
                                                                  : terminal::failureText(failure),
                           reference);
        co_yield yielded;
    }
}

// Accepts a bare reference or the JSON of an earlier report, from which reference_id is taken. The
// parameter is passed by value because the coroutine can suspend: the copy lives in its frame,
// while a reference parameter could dangle once the caller's string is gone.
QCoro::Task<PaymentApiResult> VerifoneService::check(QString reference)
{
    QString txRef = reference;
    if (const auto json = terminal::referenceJson(reference))
        txRef = terminal::textOf(*json, QStringLiteral("reference_id"));
    std::exception_ptr failure;
    try {
        OrderedJsonObject body;
        body.insert(QStringLiteral("referenceId"), txRef);
        const QString path = QStringLiteral("/verifone/txnstatus");
        const HttpResponse response =
            co_await m_container.read(partnerApiClientProvider).post(path, body.toJson(), partnerLimit);
        terminal::trace(m_container, QStringLiteral("> VERIFONE STATUS | TxRef: %1 | Status: %2 %3")
                                         .arg(txRef)
                                         .arg(response.status)
                                         .arg(QString::fromUtf8(response.body)));
        co_return handlePayResponse(response.status, response.body, txRef);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return verifoneReport(QStringLiteral("ERROR"),
                             isConnectionError(failure) ? QStringLiteral("No internet connection")
                                                                    : terminal::failureText(failure),
                             txRef);
}

// Compares the register named in the answer with the configured one. Unlike check it catches
// nothing: request failures, the two refusals below and an unreadable body all reach the caller as
// exceptions.
QCoro::Task<TerminalSelfTest> VerifoneService::selfTest()
{
    const QString connectionId = m_config.connectionId.value_or(QString());
    OrderedJsonObject body;
    body.insert(QStringLiteral("connectionId"), connectionId);
    const QString path = QStringLiteral("/verifone/checkpair");
    const HttpResponse response =
        co_await m_container.read(partnerApiClientProvider).post(path, body.toJson(), partnerLimit);
    if (response.status == 404)
        throw PaymentTerminalException(QStringLiteral("not found"));
    if (response.status == 401)
        throw PaymentTerminalException(QStringLiteral("url unauthorized"));
    const QJsonObject answer = decodeVerifone(response.body);
    // An empty optional equals no string, not even an empty one, so a register_id that comes back
    // as nullopt counts as not paired.
    const bool paired = terminal::optionalText(answer, QStringLiteral("register_id")) == connectionId;
    co_return TerminalSelfTest{paired,
                               paired
                                   ? QStringLiteral("Verifone says this terminal is paired with this register.")
                                   : QStringLiteral(
                                       "Verifone says this terminal is not paired with this register. Pair it again."),
                               QStringLiteral("Verifone: ") + QString::fromUtf8(response.body)};
}

// Returns a new configuration and leaves m_config as it is, so this object goes on with its old
// settings. The unnamed last parameter is not used here.
QCoro::Task<PaymentApiConfig> VerifoneService::pair(QString connectionId, std::optional<QString> merchantId,
                                                    QString merchantName, QString pairingCode, QString)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("serial_no"), pairingCode);
    body.insert(QStringLiteral("register_id"), connectionId);
    if (merchantId && !merchantId->isEmpty())
        body.insert(QStringLiteral("merchant_id"), *merchantId);
    body.insert(QStringLiteral("merchant_name"), merchantName);
    terminal::trace(m_container, QStringLiteral("> VERIFONE PAIR: data: ") + QString::fromUtf8(body.toJson()));
    QString failure;
    try {
        const QString path = QStringLiteral("/verifone/pair");
        const HttpResponse response =
            co_await m_container.read(partnerApiClientProvider).post(path, body.toJson(), partnerLimit);
        terminal::trace(
            m_container,
            QStringLiteral("> VERIFONE RES: %1 %2").arg(response.status).arg(QString::fromUtf8(response.body)));
        if (response.status == 401)
            throw PaymentTerminalException(QStringLiteral("Request not authorized, notify Brelvo admin"));
        // More lenient than decodeVerifone: a body that is not a JSON object becomes an empty
        // object instead of an exception, so the status tests below still choose the message.
        const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
        const QString result = terminal::textOf(answer, QStringLiteral("result"));
        const std::optional<QString> finalMessage = terminal::optionalText(answer, QStringLiteral("final_message"));
        if (response.status == 200) {
            if (result == QLatin1String("TERMINAL_NOT_AVAILABLE"))
                throw PaymentTerminalException(
                    QStringLiteral(
                        "Verifone cannot find terminal with serial number: \"%1\"\nCheck that terminal is online.")
                        .arg(pairingCode));
            if (result != QLatin1String("SUCCESS"))
                throw PaymentTerminalException(QStringLiteral("Unknown exception: ")
                                               + finalMessage.value_or(QString()));
            co_return PaymentApiConfig::paired(name, pairingCode, connectionId, merchantId, merchantName);
        }
        throw PaymentTerminalException(finalMessage ? QStringLiteral("Pairing request failed: ") + *finalMessage
                                                    : QStringLiteral("Unknown error (status %1)").arg(response.status));
    } catch (const PaymentTerminalException&) {
        // This exception already holds its sentence, so it has to get past the catch-all below,
        // which would run it through failureText.
        throw;
    } catch (...) {
        failure = terminal::failureText(std::current_exception());
    }
    throw PaymentTerminalException(failure);
}

QString VerifoneService::pullReceipt(const QJsonObject& apiData)
{
    return terminal::textOf(apiData, QStringLiteral("receipt"));
}

}  // namespace brelvo
