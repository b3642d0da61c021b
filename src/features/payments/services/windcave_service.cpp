/*
 * Drives a Windcave terminal through XML documents posted to one address, and turns the XML
 * answers into reports. A payment or refund of a positive amount yields CONNECTING, posts the
 * transaction, and yields SENT or, when the first answer is already complete, what that answer
 * says. After SENT it posts status requests until a report other than PROCESSING comes, the
 * deadline passes or a failure ends it. The same kind of status request serves a later check, the
 * self test and pairing. A timeout announced in an answer is kept in the object and used for the
 * status requests that follow.
 */
#include "windcave_service.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/connectivity/offline_error.h"
#include "features/payments/services/terminal_support.h"
#include "utils/json_fields.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace brelvo {

namespace {

using namespace std::chrono_literals;

// The HIT service's return codes that mean a system error, with the sentence for staff.
std::optional<QString> returnCodeSentence(const QString& code)
{
    // handleHitResponse uses the missing value as a test: a code outside this table, such as "00",
    // goes on to the approved or declined decision. Adding a code here therefore turns completed
    // answers that carry it into ERROR reports. The lookup is case-sensitive.
    static const QHash<QString, QString> sentences{
        {"P5", "Station Name Error - PosDeviceId not matched"},
        {"P8", "Authentication error - Check HIT credentials"},
        {"P9", "Authentication error - Station ID mismatch"},
        {"PA", "Status request error"},
        {"PB", "SCRHIT Init Session Error"},
        {"PC", "Existing transaction in progress - please complete previous transaction"},
        {"PD", "SCRHIT Transmit Error - check terminal connectivity"},
        {"PE", "SCRHIT Transmit Error - check terminal connectivity"},
        {"PF", "SCRHIT Transmit Error - check terminal connectivity"},
        {"PJ", "Could not confirm this payment. Check the terminal receipt - if it printed APPROVED the payment went "
               "through."},
        {"PK", "Windcave has not switched on card payments from the till for this terminal. Contact Windcave to turn "
               "it on, or check the terminal's station number."},
        {"PL", "Invalid input parameter"},
        {"PM", "Transaction type not allowed"},
        {"PO", "Invalid Station ID"},
        {"TQ", "HIT Start Failed - check terminal connectivity"},
        {"XX", "Bad request - check XML format"},
    };
    const auto found = sentences.constFind(code);
    if (found == sentences.constEnd())
        return std::nullopt;
    return *found;
}

// What staff call a value of the request.
QString windcaveFieldName(const QString& field)
{
    static const QHash<QString, QString> names{
        {"user", "HIT user"},        {"key", "HIT key"},           {"Station", "station id"},
        {"TxnRef", "transaction reference"}, {"MRef", "merchant reference"}, {"Cur", "currency"},
    };
    // A field without an entry is shown under its element name, for example "Amount".
    return names.value(field, field);
}

// XML 1.0 holds no other control characters, not even as references: such a value is refused
// before anything is sent, rather than changed.
QString windcaveXmlValue(const QString& field, const QString& value)
{
    // Walks whole code points, because a QString holds characters above U+FFFF as two surrogates
    // in the range D800 to DFFF, which the test below refuses. U+1F600 is seen as one value and
    // passes through the last range. Tab, line feed and carriage return pass, U+000B is refused.
    for (const char32_t c : value.toUcs4()) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                             || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed)
            throw PaymentTerminalException(QStringLiteral("The %1 holds a control character the terminal cannot "
                                                          "take. Type it again in the terminal settings.")
                                               .arg(windcaveFieldName(field)));
    }
    return escapeWindcaveXml(value);
}

// Checks and escapes the values, the two attributes included, so callers hand in plain text;
// escaping it beforehand would do it twice. Element names go in as given and must be valid XML
// names. Children keep the order of the list. A refused character throws before there is a
// document to send.
QString documentOf(const QString& user, const QString& key, const QList<QPair<QString, QString>>& children)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scr action=\"doScrHIT\" user=\"")
                   + windcaveXmlValue(QStringLiteral("user"), user) + QStringLiteral("\" key=\"")
                   + windcaveXmlValue(QStringLiteral("key"), key) + QStringLiteral("\">\n");
    // The two-argument arg() fills both places in one pass, so text like "%1" inside a value is
    // not taken for a place to fill.
    for (const auto& [element, value] : children)
        text += QStringLiteral("  <%1>%2</%1>\n").arg(element, windcaveXmlValue(element, value));
    return text + QStringLiteral("</Scr>");
}

// The request document as the trace shows it: the key attribute masked.
QString maskedDocument(const QString& document)
{
    // Works on a copy, since the caller posts the original. The pattern ends at the next double
    // quote, so it counts on quotes inside the key having been escaped.
    QString shown = document;
    shown.replace(QRegularExpression(QStringLiteral("key=\"[^\"]*\"")), QStringLiteral("key=\"***\""));
    return shown;
}

// Missing values are written as null instead of being left out, so a reader of the JSON finds the
// same keys after each answer. A missing button gives null for both of its keys; a button without
// a label still shows its enabled flag.
void putDisplay(OrderedJsonObject& map, const WindcaveHitResult& answer)
{
    map.insert(QStringLiteral("StatusId"), jsonOrNull(answer.statusId));
    map.insert(QStringLiteral("TxnStatusId"), jsonOrNull(answer.txnStatusId));
    map.insert(QStringLiteral("Complete"), jsonOrNull(answer.complete));
    map.insert(QStringLiteral("DL1"), jsonOrNull(answer.displayLine1));
    map.insert(QStringLiteral("DL2"), jsonOrNull(answer.displayLine2));
    const auto button = [&](const std::optional<WindcaveButton>& b, const char* enabled, const char* label) {
        map.insert(QLatin1String(enabled), b ? QJsonValue(b->enabled) : QJsonValue(QJsonValue::Null));
        map.insert(QLatin1String(label), b ? jsonOrNull(b->label) : QJsonValue(QJsonValue::Null));
    };
    button(answer.button1, "Button1Enabled", "Button1Label");
    button(answer.button2, "Button2Enabled", "Button2Label");
}

// Common start of the JSON kept with a report. check takes transactionId back from it, which is
// how a stored payment is looked up later.
OrderedJsonObject startMap(const QString& reference)
{
    OrderedJsonObject map;
    map.insert(QStringLiteral("src"), WindcaveService::name);
    map.insert(QStringLiteral("transactionId"), reference);
    return map;
}

// Used for the trace: "null" without a button, otherwise the flag and the label, such as
// "true/YES".
QString buttonText(const std::optional<WindcaveButton>& button)
{
    if (!button)
        return QStringLiteral("null");
    return (button->enabled ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('/')
           + button->label.value_or(QString());
}

}  // namespace

// The login and station are read from m_config, since config is already moved from. Members are
// initialised in the order the class declares them, so m_config has to be declared before m_user,
// m_key and m_station.
WindcaveService::WindcaveService(ProviderContainer& container, PaymentApiConfig config)
    : m_container(container),
      m_config(std::move(config)),
      m_user(m_config.configText(QStringLiteral("hitUserId"))),
      m_key(m_config.configText(QStringLiteral("hitKey"))),
      m_station(m_config.configText(QStringLiteral("stationId")))
{
}

// amount is the whole sum, cash included, and is split here: 120 with 20 cash out sends Amount
// 100.00 and AmountCash 20.00. Without cash out, or with 0, Amount is the full sum and AmountCash
// is left out. The reference goes in twice, as MRef and as TxnRef, the element that status and
// button requests repeat.
QString WindcaveService::transactionDocument(const QString& user, const QString& key, const QString& txnType,
                                             double amount, std::optional<double> cashAmount, const QString& currency,
                                             const QString& station, const QString& reference)
{
    const bool cashOut = cashAmount && *cashAmount > 0;
    QList<QPair<QString, QString>> children;
    children.append({QStringLiteral("Amount"), terminal::money(cashOut ? amount - *cashAmount : amount)});
    if (cashOut)
        children.append({QStringLiteral("AmountCash"), terminal::money(*cashAmount)});
    children.append({{"Cur", currency},
                     {"TxnType", txnType},
                     {"Station", station},
                     {"TxnRef", reference},
                     {"DeviceId", "POS"},
                     {"PosName", "Brelvo"},
                     {"PosVersion", "1.0"},
                     {"VendorId", "Brelvo"},
                     {"MRef", reference}});
    return documentOf(user, key, children);
}

// Carries no amount: station and reference name the transaction. Pairing and the self test send it
// with a new reference, to see how the service answers the login and the station.
QString WindcaveService::statusDocument(const QString& user, const QString& key, const QString& station,
                                        const QString& reference)
{
    return documentOf(user, key, {{"TxnType", "Status"}, {"Station", station}, {"TxnRef", reference}});
}

QString WindcaveService::buttonDocument(const QString& user, const QString& key, const QString& station,
                                        const QString& buttonName, const QString& buttonValue, const QString& reference)
{
    return documentOf(user, key,
                      {{"Station", station},
                       {"TxnType", "UI"},
                       {"UiType", "Bn"},
                       {"Name", buttonName},
                       {"Val", buttonValue},
                       {"TxnRef", reference}});
}

std::chrono::seconds WindcaveService::statusTimeout() const
{
    if (!m_announcedTimeout)
        return 30s;
    // Allows five seconds more than announced, within 30 to 90: an announced 20 gives 25 and so
    // 30, 60 gives 65, 100 gives 105 and so 90.
    return std::chrono::seconds(std::clamp(*m_announcedTimeout + 5, 30, 90));
}

QString WindcaveService::url() const
{
    return m_container.read(terminalBaseAddressesProvider).windcave() + QStringLiteral("/pos.aspx");
}

QString WindcaveService::currency() const
{
    const AsyncValue<std::optional<Site>>& site = m_container.read(currentSiteProvider);
    // Three things can be absent in turn: a loaded value, a site in it and the site's country. The
    // tests must keep this order, because each one dereferences what the one before it found. If
    // one is absent, the currency of Country::nz is used.
    if (const std::optional<Site>* value = site.latestValue(); value && *value && (*value)->settings.country)
        return (*value)->settings.country->currency;
    return Country::nz.currency;
}

void WindcaveService::trace(const QString& line) const
{
    // Hands the key to terminal::trace with each line. The methods of this class trace through
    // here, so none of them has to pass it.
    terminal::trace(m_container, line, m_key);
}

// document is passed by value so that it lives in the coroutine frame while the request is under
// way. The caller picks the limit: startTimeout to start a payment, press a button, test or pair,
// statusTimeout() for status requests.
QCoro::Task<HttpResponse> WindcaveService::post(QString document, std::chrono::milliseconds timeout)
{
    const QString base = m_container.read(terminalBaseAddressesProvider).windcave();
    const QString address = url();
    co_return co_await terminal::send(m_container, base, address, "POST", document.toUtf8(), "application/xml",
                                      timeout);
}

// Leaves the surcharge unset; the approved path in handleHitResponse fills it in afterwards.
PaymentApiResult WindcaveService::report(const QString& result, const QString& message, const QString& reference,
                                         std::optional<QString> json) const
{
    return PaymentApiResult{name, result, message, std::nullopt, reference, std::move(json)};
}

// Sorts an answer into three groups: complete with a result, which is success, failure or a system
// error; a return code with a capital letter, which is a system error; and the rest, which counts
// as still running. Status answers and a start answer that is already complete both come through
// here.
PaymentApiResult WindcaveService::handleHitResponse(const QString& text, const QString& reference)
{
    const WindcaveHitResult answer = WindcaveHitResult::fromXml(text);
    // An answer without a timeout, or with 0, keeps the one announced earlier.
    if (answer.timeoutSeconds && *answer.timeoutSeconds > 0)
        m_announcedTimeout = answer.timeoutSeconds;
    // complete is compared as an optional, and an empty one is not equal to 1, so an answer that
    // does not state it counts as unfinished.
    if (answer.complete == 1 && answer.result) {
        const WindcaveHitResultDetail& detail = *answer.result;
        OrderedJsonObject map = startMap(reference);
        map.insert(QStringLiteral("Approved"), jsonOrNull(detail.approved));
        map.insert(QStringLiteral("ResponseCode"), jsonOrNull(detail.responseCode));
        map.insert(QStringLiteral("ResponseText"), jsonOrNull(detail.responseText));
        map.insert(QStringLiteral("AuthCode"), jsonOrNull(detail.authCode));
        map.insert(QStringLiteral("CardNumber"), jsonOrNull(detail.cardNumber));
        map.insert(QStringLiteral("CardType"), jsonOrNull(detail.cardType));
        // The amounts go into the JSON as answered, in cents. The division by 100 further down
        // applies only to the report's surcharge and the trace.
        map.insert(QStringLiteral("AmountAuthorised"), jsonOrNull(detail.amountAuthorised));
        map.insert(QStringLiteral("AmountSurcharge"), jsonOrNull(detail.amountSurcharge));
        map.insert(QStringLiteral("AmountTip"), jsonOrNull(detail.amountTip));
        map.insert(QStringLiteral("AmountCash"), jsonOrNull(detail.amountCash));
        map.insert(QStringLiteral("DpsTxnRef"), jsonOrNull(detail.dpsTxnRef));
        map.insert(QStringLiteral("STAN"), jsonOrNull(detail.stan));
        map.insert(QStringLiteral("RRN"), jsonOrNull(detail.rrn));
        map.insert(QStringLiteral("DpsBillingId"), jsonOrNull(detail.billingId));
        map.insert(QStringLiteral("AutoSig"), jsonOrNull(detail.autoSig));
        // pullReceipt reads Receipt and ReceiptWidth from this JSON, so the keys must match there.
        map.insert(QStringLiteral("Receipt"), jsonOrNull(answer.receipt));
        map.insert(QStringLiteral("ReceiptWidth"), jsonOrNull(answer.receiptWidth));
        map.insert(QStringLiteral("raw"), text);
        const QString json = terminal::jsonText(map);
        const QString code = detail.responseCode.value_or(QString());
        const QString responseText = detail.responseText.value_or(QString());
        if (detail.autoSig)
            trace(QStringLiteral("> WINDCAVE | SIGNATURE INFO | TxRef: %1 | AutoSig: %2 (%3)")
                      .arg(reference)
                      .arg(*detail.autoSig)
                      .arg(*detail.autoSig == 1 ? QStringLiteral("auto-accepted")
                                                : QStringLiteral("manual or not required")));
        // Tested before approval: a completed answer with code PJ is reported as ERROR with its
        // sentence, even if Approved is 1. It must not end as FAILED either, since PJ means the
        // payment could not be confirmed, not that it was declined.
        if (const std::optional<QString> sentence = returnCodeSentence(code)) {
            trace(QStringLiteral("> WINDCAVE | PAYMENT UNCONFIRMED | TxRef: %1 | RC: %2 | RT: %3 | Message: %4")
                      .arg(reference, code, responseText, *sentence));
            return report(QStringLiteral("ERROR"), *sentence, reference, json);
        }
        // Cents to money text: 1250 gives 12.50. The text stays empty when the answer has no
        // authorised amount, and the trace of an approval then shows N/A.
        const QString authorised =
            detail.amountAuthorised ? terminal::money(*detail.amountAuthorised / 100.0) : QString();
        if (detail.approved == 1) {
            PaymentApiResult approved =
                report(QStringLiteral("SUCCESS"), detail.responseText.value_or(QStringLiteral("Approved")), reference,
                       json);
            // A surcharge of 0 is recorded as 0.0, while a missing one stays unset; 150 cents
            // become 1.5. The trace line is written only above 0.
            if (detail.amountSurcharge) {
                approved.surchargeAmount = *detail.amountSurcharge / 100.0;
                if (*detail.amountSurcharge > 0)
                    trace(QStringLiteral("> WINDCAVE | SURCHARGE APPLIED | TxRef: %1 | Surcharge: $%2 | Total: $%3")
                              .arg(reference, terminal::money(*approved.surchargeAmount), authorised));
            }
            trace(QStringLiteral("> WINDCAVE | PAYMENT APPROVED | TxRef: %1 | AuthCode: %2 | Amount: %3")
                      .arg(reference, detail.authCode.value_or(QString()),
                           authorised.isEmpty() ? QStringLiteral("N/A") : QStringLiteral("$") + authorised));
            return approved;
        }
        // Approval has to be stated: a value other than 1 and a missing one both end as FAILED.
        // This test only adds a trace line for the missing one.
        if (!detail.approved)
            trace(QStringLiteral("> WINDCAVE | AP ABSENT | TxRef: %1 | RC: %2 | RT: %3 | Treating as declined")
                      .arg(reference, code, responseText));
        trace(QStringLiteral("> WINDCAVE | PAYMENT DECLINED | TxRef: %1 | ResponseCode: %2 | Reason: %3")
                  .arg(reference, code, responseText));
        return report(QStringLiteral("FAILED"), detail.responseText.value_or(QStringLiteral("Transaction declined")),
                      reference, json);
    }
    const QString returnCode = answer.returnCode.value_or(QString());
    // One capital letter anywhere in the code is enough for an error; an empty or purely numeric
    // code such as "00" goes on as progress. A code outside the table, say Q7, is reported as
    // "Error: Q7".
    if (returnCode.contains(QRegularExpression(QStringLiteral("[A-Z]")))) {
        const QString sentence = returnCodeSentence(returnCode).value_or(QStringLiteral("Error: ") + returnCode);
        trace(QStringLiteral("> WINDCAVE | SYSTEM ERROR | TxRef: %1 | Code: %2 | Message: %3")
                  .arg(reference, returnCode, sentence));
        OrderedJsonObject map = startMap(reference);
        map.insert(QStringLiteral("ReCo"), returnCode);
        map.insert(QStringLiteral("raw"), text);
        return report(QStringLiteral("ERROR"), sentence, reference, terminal::jsonText(map));
    }
    const QString message = answer.terminalMessage();
    trace(QStringLiteral("> WINDCAVE | STATUS UPDATE | TxRef: %1 | StatusId: %2 | DL1: \"%3\" | DL2: \"%4\" | "
                         "Message: \"%5\" | B1: %6 | B2: %7")
              .arg(reference, answer.statusId ? QString::number(*answer.statusId) : QStringLiteral("null"),
                   answer.displayLine1.value_or(QString()), answer.displayLine2.value_or(QString()), message,
                   buttonText(answer.button1), buttonText(answer.button2)));
    // PROCESSING is the one result that keeps the polling loop in transaction going, so a status
    // answer mapped here leads to another request while the deadline allows. The JSON holds the
    // display lines and both buttons of this answer.
    OrderedJsonObject map = startMap(reference);
    putDisplay(map, answer);
    map.insert(QStringLiteral("raw"), text);
    return report(QStringLiteral("PROCESSING"), message, reference, terminal::jsonText(map));
}

PaymentReports WindcaveService::pay(double amount, std::optional<double> cashAmount)
{
    return transaction(QStringLiteral("Purchase"), amount, cashAmount);
}

PaymentReports WindcaveService::refund(double amount)
{
    return transaction(QStringLiteral("Refund"), amount, std::nullopt);
}

// The stages share last and failure: the start fills one of them, polling runs only after SENT,
// and whatever ends up in failure becomes the closing TIMEOUT or ERROR report. txnType is passed
// by value because the coroutine still needs it after it has suspended.
PaymentReports WindcaveService::transaction(QString txnType, double amount, std::optional<double> cashAmount)
{
    if (amount <= 0) {
        {
            PaymentApiResult yielded = PaymentApiResult{name, QStringLiteral("INVALID"),
                                                        QStringLiteral("Invalid amount: ") + QString::number(amount)};
            co_yield yielded;
        }
        co_return;
    }
    const QString reference = terminal::newReference();
    const QString station = m_station;
    OrderedJsonObject connecting = startMap(reference);
    // check prefers this stationId to the configured one, so a payment stored with this JSON is
    // asked about at the station it was started on, even if the settings have changed since.
    connecting.insert(QStringLiteral("stationId"), station);
    {
        PaymentApiResult yielded = report(QStringLiteral("CONNECTING"), QStringLiteral("Connecting..."), reference,
                                          terminal::jsonText(connecting));
        co_yield yielded;
    }

    const bool cashOut = cashAmount && *cashAmount > 0;
    trace(QStringLiteral("> WINDCAVE | %1 START | TxRef: %2 | Amount: $%3%4")
              .arg(txnType.toUpper(), reference, terminal::money(amount),
                   cashAmount ? QStringLiteral(" + Cashout: $") + terminal::money(*cashAmount) : QString()));
    Clock& clock = m_container.read(clockProvider);
    std::optional<PaymentApiResult> last;
    std::exception_ptr failure;
    try {
        // Built inside the try, so a setting with a forbidden control character ends as an ERROR
        // report and not as an exception in the caller.
        const QString document =
            transactionDocument(m_user, m_key, txnType, amount, cashAmount, currency(), station, reference);
        trace(QStringLiteral("> WINDCAVE | TX REQUEST | TxRef: %1 | Amount: %2%3")
                  .arg(reference, terminal::money(cashOut ? amount - *cashAmount : amount),
                       cashOut ? QStringLiteral(" + Cashout") : QString()));
        trace(QStringLiteral("> WINDCAVE | XML REQUEST:\n") + maskedDocument(document));
        const HttpResponse started = co_await post(document, startTimeout);
        trace(QStringLiteral("> WINDCAVE | TX RESPONSE | Status: %1 | TxRef: %2").arg(started.status).arg(reference));
        if (started.status != 200)
            throw TerminalAnswerException(QStringLiteral("Exception: Failed to initiate payment: ")
                                          + QString::fromUtf8(started.reason));
        const QString text = QString::fromUtf8(started.body);
        trace(QStringLiteral("> WINDCAVE | XML RESPONSE:\n") + text);
        trace(QStringLiteral("> WINDCAVE | PAYMENT INITIATED | TxRef: %1").arg(reference));
        const WindcaveHitResult answer = WindcaveHitResult::fromXml(text);
        // A start answer that is already complete is mapped at once and polling is skipped. In the
        // other branch a 200 with an unreadable body still counts as sent: the transaction may be
        // running, and the status requests can find out.
        if (answer.readable && answer.complete == 1) {
            last = handleHitResponse(text, reference);
        } else {
            // handleHitResponse is not called in this branch, so the announced timeout has to be
            // stored here; otherwise the first status request would not know of it.
            if (answer.readable && answer.timeoutSeconds && *answer.timeoutSeconds > 0)
                m_announcedTimeout = answer.timeoutSeconds;
            OrderedJsonObject sent = startMap(reference);
            if (answer.readable)
                putDisplay(sent, answer);
            sent.insert(QStringLiteral("stationId"), station);
            sent.insert(QStringLiteral("status"), QStringLiteral("INITIATED"));
            sent.insert(QStringLiteral("response"), text);
            last = report(QStringLiteral("SENT"),
                          answer.readable ? answer.terminalMessage() : QStringLiteral("Connected..."), reference,
                          terminal::jsonText(sent));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && last) {
        const bool finished = last->result != QLatin1String("SENT");
        {
            PaymentApiResult yielded = *last;
            co_yield yielded;
        }
        if (finished)
            co_return;
        // Counted from here, after SENT has been yielded, and in microseconds to match the clock.
        // It is tested before each wait, so a status request already under way can run past it.
        const qint64 deadline = clock.nowMicros() + std::chrono::microseconds(pollDeadline).count();
        std::chrono::milliseconds wait = 2000ms;
        while (!failure) {
            // Giving up does not settle the payment: the UNKNOWN report keeps the reference, so
            // check can ask again.
            if (clock.nowMicros() >= deadline) {
                {
                    PaymentApiResult yielded =
                        report(QStringLiteral("UNKNOWN"), QStringLiteral("Delayed, status unknown"), reference);
                    co_yield yielded;
                }
                co_return;
            }
            co_await clock.sleep(wait);
            std::optional<StatusOutcome> outcome;
            try {
                outcome = co_await statusCheck(reference, station);
            } catch (...) {
                failure = std::current_exception();
                break;
            }
            if (outcome->tooManyAttempts) {
                // A 429 slows the polling without a report: the wait goes from 2000 ms to 2200,
                // 2400 and so on, and reaches its limit of 5000 after 15 of them. It does not
                // shrink again. continue leads back to the deadline test, so repeated refusals
                // still come to an end.
                wait = std::clamp(wait + 200ms, std::chrono::milliseconds(2000ms), std::chrono::milliseconds(5000ms));
                continue;
            }
            // Any other result ends the loop, ERROR and NOTFOUND included. A status request that
            // timed out comes back as PROCESSING and so leads to another try.
            const bool running = outcome->result.result == QLatin1String("PROCESSING");
            {
                PaymentApiResult yielded = outcome->result;
                co_yield yielded;
            }
            if (!running)
                co_return;
        }
    }
    if (!failure)
        co_return;
    QString result = QStringLiteral("ERROR");
    QString message = terminal::failureText(failure);
    // A timeout says only that no answer came in time. The terminal may have taken the payment, so
    // the message points to the pending payment instead of naming an error.
    if (terminal::isTimeout(failure)) {
        result = QStringLiteral("TIMEOUT");
        message = QStringLiteral("Timed out. Check for pending payment");
    } else if (isConnectionError(failure)) {
        message = QStringLiteral("No internet connection");
    }
    trace(QStringLiteral("> WINDCAVE | PAYMENT %1 | TxRef: %2 | Error: %3").arg(result, reference, message));
    {
        PaymentApiResult yielded = report(result, message, reference);
        co_yield yielded;
    }
}

// Sends one status request; failures of the request are caught and mapped to reports instead of
// being thrown. The flag in StatusOutcome is true for HTTP 429 alone.
QCoro::Task<WindcaveService::StatusOutcome> WindcaveService::statusCheck(QString reference, QString station)
{
    std::exception_ptr failure;
    try {
        const QString document = statusDocument(m_user, m_key, station, reference);
        const HttpResponse response = co_await post(document, statusTimeout());
        trace(QStringLiteral("> WINDCAVE | STATUS RESPONSE | Status: %1 | TxRef: %2")
                  .arg(response.status)
                  .arg(reference));
        const QString text = QString::fromUtf8(response.body);
        trace(QStringLiteral("> WINDCAVE | XML RESPONSE:\n") + text);
        switch (response.status) {
        case 200: co_return StatusOutcome{false, handleHitResponse(text, reference)};
        case 404:
            co_return StatusOutcome{false, report(QStringLiteral("NOTFOUND"), QStringLiteral("Transaction not found"),
                                                  reference)};
        // The polling loop acts on the flag and drops this report; check ignores the flag and
        // returns the report.
        case 429:
            co_return StatusOutcome{true, report(QStringLiteral("ERROR"),
                                                 QStringLiteral("Exception: too-many-attempts"), reference)};
        default:
            co_return StatusOutcome{false, report(QStringLiteral("ERROR"),
                                                  QStringLiteral("Exception: HTTP %1: %2")
                                                      .arg(response.status)
                                                      .arg(QString::fromUtf8(response.reason)),
                                                  reference)};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // No answer in time does not end a payment: PROCESSING keeps the polling loop running until
    // its deadline. The other failures become ERROR, which stops it.
    if (terminal::isTimeout(failure))
        co_return StatusOutcome{false, report(QStringLiteral("PROCESSING"),
                                              QStringLiteral("Waiting for terminal response..."), reference)};
    if (isConnectionError(failure))
        co_return StatusOutcome{false,
                                report(QStringLiteral("ERROR"), QStringLiteral("No internet connection"), reference)};
    co_return StatusOutcome{false, report(QStringLiteral("ERROR"), terminal::failureText(failure), reference)};
}

QCoro::Task<PaymentApiResult> WindcaveService::check(QString reference)
{
    QString txnRef = reference;
    QString station = m_station;
    // For stored JSON the transactionId is used, or MerchantReference if that is empty, and a
    // stored stationId takes the place of the configured one. A bare reference is asked about as
    // it is, at the configured station.
    if (const auto json = terminal::referenceJson(reference)) {
        txnRef = terminal::textOf(*json, QStringLiteral("transactionId"));
        if (txnRef.isEmpty())
            txnRef = terminal::textOf(*json, QStringLiteral("MerchantReference"));
        if (const auto stored = terminal::optionalText(*json, QStringLiteral("stationId")))
            station = *stored;
    }
    const StatusOutcome outcome = co_await statusCheck(txnRef, station);
    co_return outcome.result;
}

// The report tells only whether the choice was delivered; the outcome of the payment still comes
// from the polling in transaction. The answer's body is traced and not parsed, so HTTP 200 is
// enough for PROCESSING. Failures of the request become ERROR reports.
QCoro::Task<PaymentApiResult> WindcaveService::pressUiButton(QString transactionId, QString buttonName,
                                                             QString buttonValue)
{
    trace(QStringLiteral("> WINDCAVE | UI BUTTON PRESS REQUEST | TxRef: %1 | Name: %2 | Val: %3")
              .arg(transactionId, buttonName, buttonValue));
    const QString document = buttonDocument(m_user, m_key, m_station, buttonName, buttonValue, transactionId);
    trace(QStringLiteral("> WINDCAVE | UI BUTTON PRESS XML:\n") + maskedDocument(document));
    QString failureMessage;
    try {
        const HttpResponse response = co_await post(document, startTimeout);
        trace(QStringLiteral("> WINDCAVE | UI BUTTON PRESS RESPONSE | Status: %1").arg(response.status));
        trace(QStringLiteral("> WINDCAVE | UI BUTTON PRESS XML RESPONSE:\n") + QString::fromUtf8(response.body));
        if (response.status == 200)
            co_return report(QStringLiteral("PROCESSING"), QStringLiteral("Selection sent..."), transactionId);
        trace(QStringLiteral("> WINDCAVE | UI BUTTON PRESS FAILED | HTTP %1: %2")
                  .arg(response.status)
                  .arg(QString::fromUtf8(response.reason)));
        co_return report(QStringLiteral("ERROR"), QStringLiteral("Button press failed: HTTP %1").arg(response.status),
                         transactionId);
    } catch (...) {
        failureMessage = terminal::failureText(std::current_exception());
    }
    trace(QStringLiteral("> WINDCAVE | UI BUTTON PRESS ERROR | TxRef: %1 | Error: %2")
              .arg(transactionId, failureMessage));
    co_return report(QStringLiteral("ERROR"), QStringLiteral("Button press request failed: ") + failureMessage,
                     transactionId);
}

// HTTP refusals and request failures are thrown; what the service says in a 200 answer comes back
// as a TerminalSelfTest.
QCoro::Task<TerminalSelfTest> WindcaveService::selfTest()
{
    // Asks about a reference made just now, which no payment has used. There is nothing to
    // confirm, so PJ, an error for a payment, is here the answer that shows a working login and
    // station.
    const QString document = statusDocument(m_user, m_key, m_station, terminal::newReference());
    const HttpResponse response = co_await post(document, startTimeout);
    if (response.status == 404)
        throw PaymentTerminalException(QStringLiteral("not found"));
    if (response.status == 401)
        throw PaymentTerminalException(QStringLiteral("unauthorized"));
    if (response.status != 200)
        throw PaymentTerminalException(QStringLiteral("Windcave answered %1").arg(response.status));
    const WindcaveHitResult answer = WindcaveHitResult::fromXml(QString::fromUtf8(response.body));
    const auto detail = answer.result.value_or(WindcaveHitResultDetail{});
    // The code and text inside the result come first; the outer return code and the first display
    // line stand in for them. Code P8 with text DENIED makes the summary "Windcave P8: DENIED",
    // and neither makes it "Windcave ?".
    const QString code = detail.responseCode ? *detail.responseCode : answer.returnCode.value_or(QString());
    const QString text = detail.responseText ? *detail.responseText : answer.displayLine1.value_or(QString());
    const QString summary = QStringLiteral("Windcave ") + (code.isEmpty() ? QStringLiteral("?") : code)
                            + (text.isEmpty() ? QString() : QStringLiteral(": ") + text);
    if (code == QLatin1String("PJ"))
        co_return TerminalSelfTest{true,
                                   QStringLiteral(
                                       "Windcave accepts this terminal's login and station number. Check the "
                                       "terminal itself is on and shows it is ready."),
                                   summary};
    if (code == QLatin1String("P5") || code == QLatin1String("P9") || code == QLatin1String("PO"))
        co_return TerminalSelfTest{false,
                                   QStringLiteral(
                                       "Windcave does not know this station number. Check the station number "
                                       "in this terminal's settings."),
                                   summary};
    if (code == QLatin1String("PH") || code == QLatin1String("P8"))
        co_return TerminalSelfTest{false,
                                   QStringLiteral("Windcave did not accept the login. Check the user and key Windcave "
                                                  "gave you, in this terminal's settings."),
                                   summary};
    // Codes not handled above use the sentence from the table. One without a sentence, say Q7 with
    // no text, reads "Windcave said no: Windcave Q7."
    co_return TerminalSelfTest{false,
                               returnCodeSentence(code).value_or(QStringLiteral("Windcave said no: ") + summary
                                                                 + QLatin1Char('.')),
                               summary};
}

// pairingCode is the station number here. Pairing sends a status request for a made-up reference
// with the configured login and judges the answer. m_station stays as it is; the station goes into
// the returned configuration. The unnamed last parameter is not used.
QCoro::Task<PaymentApiConfig> WindcaveService::pair(QString connectionId, std::optional<QString> merchantId,
                                                    QString merchantName, QString pairingCode, QString)
{
    const QString station = pairingCode;
    // Dividing microseconds by 1000 gives milliseconds, so a clock at 5000000 makes PAIR_5000.
    const QString reference =
        QStringLiteral("PAIR_") + QString::number(m_container.read(clockProvider).nowMicros() / 1000);
    trace(QStringLiteral("> WINDCAVE | PAIRING REQUEST | Station: %1 | URL: %2").arg(station, url()));
    const QString document = statusDocument(m_user, m_key, station, reference);
    trace(QStringLiteral("> WINDCAVE | PAIRING XML REQUEST:\n") + maskedDocument(document));
    QString refusal;
    try {
        const HttpResponse response = co_await post(document, startTimeout);
        const QString text = QString::fromUtf8(response.body);
        trace(QStringLiteral("> WINDCAVE | PAIRING RESPONSE | Status: %1 | Station: %2")
                  .arg(response.status)
                  .arg(station));
        trace(QStringLiteral("> WINDCAVE | PAIRING XML RESPONSE:\n") + text);
        // Traces the technical reason and returns the exception with the sentence for staff, so a
        // refusal is one throw statement and cannot go untraced.
        const auto refuse = [&](const QString& line, const QString& sentence) {
            trace(QStringLiteral("> WINDCAVE | PAIRING FAILED | ") + line);
            return PaymentTerminalException(sentence);
        };
        if (response.status != 200)
            throw refuse(QStringLiteral("HTTP %1: %2").arg(response.status).arg(QString::fromUtf8(response.reason)),
                         QStringLiteral("Pairing request failed: ") + QString::fromUtf8(response.reason));
        // Looked for in the raw text before parsing, so it is found on whichever element the
        // attribute stands.
        if (text.contains(QLatin1String("Code=\"XX\"")))
            throw refuse(QStringLiteral("Error: XX - Bad XML format"),
                         QStringLiteral("Invalid request format - check HIT configuration"));
        const WindcaveHitResult answer = WindcaveHitResult::fromXml(text);
        const QString returnCode = answer.returnCode.value_or(QString());
        // The next three tests look at the outer return code; the code inside the result is judged
        // further down.
        if (returnCode == QLatin1String("P8"))
            throw refuse(QStringLiteral("Error: P8 - Authentication error"),
                         QStringLiteral("Authentication error - Invalid HIT User ID or Key"));
        if (returnCode == QLatin1String("P9"))
            throw refuse(QStringLiteral("Error: P9 - Station ID mismatch"),
                         QStringLiteral("Station ID mismatch - Check terminal StationID"));
        if (returnCode == QLatin1String("PO"))
            throw refuse(QStringLiteral("Error: PO - Invalid Station ID"),
                         QStringLiteral("Invalid Station ID - Check terminal serial number"));
        const std::optional<QString> code = answer.result ? answer.result->responseCode : std::nullopt;
        // PJ is the expected reply to the made-up reference. 00 or no response code also lets
        // pairing go on; other codes refuse it with the answer's own text.
        const bool validated = code == QStringLiteral("PJ");
        if (!validated && code && *code != QLatin1String("00")) {
            // A set code was taken from answer.result, so the result is there to be read.
            const QString why = answer.result->responseText.value_or(QStringLiteral("Unknown error"));
            throw refuse(QStringLiteral("Error: %1 - %2").arg(*code, why), QStringLiteral("Pairing failed: ") + why);
        }
        trace(QStringLiteral("> WINDCAVE | PAIRING SUCCESS | Station: %1%2")
                  .arg(station, validated ? QStringLiteral(" | Credentials validated") : QString()));
        co_return PaymentApiConfig::paired(name, station, connectionId, merchantId, merchantName);
    } catch (const PaymentTerminalException&) {
        // The refusals above are already traced and worded, so they skip the catch-all, after
        // which they would be traced a second time.
        throw;
    } catch (...) {
        refusal = terminal::failureText(std::current_exception());
    }
    trace(QStringLiteral("> WINDCAVE | PAIRING ERROR | Exception: ") + refusal);
    throw PaymentTerminalException(refusal);
}

// Breaks the receipt into lines of ReceiptWidth characters and centres them in 48 columns. With
// width 40, a line of 90 characters becomes 40, 40 and 10, each with 4 spaces in front. Without a
// usable width the text is returned as it is, without the newlines added at the end.
QString WindcaveService::pullReceipt(const QJsonObject& apiData)
{
    QString receipt = terminal::textOf(apiData, QStringLiteral("Receipt"));
    if (receipt.isEmpty())
        receipt = terminal::textOf(apiData, QStringLiteral("MerchantReceipt"));
    if (receipt.isEmpty())
        return {};
    const QJsonValue widthValue = apiData.value(QStringLiteral("ReceiptWidth"));
    // toInt() gives 0 for a number with a fraction, so 32.5 fails the comparison. A fraction, text
    // or a missing width all end as 0 and skip the layout.
    const int width = widthValue.isDouble() && widthValue.toDouble() == widthValue.toInt() ? widthValue.toInt() : 0;
    if (width <= 0)
        return receipt;
    QStringList lines;
    for (const QString& line : receipt.split(QLatin1Char('\n'))) {
        // The loop below adds nothing for an empty line, so blank lines have to be kept here.
        if (line.isEmpty())
            lines << line;
        for (qsizetype at = 0; at < line.size(); at += width)
            lines << line.mid(at, width);
    }
    // Integer division: width 47 gives 0 and width 60 gives -6, and neither gets a margin. From 1
    // up the spaces go in front of each line, blank ones included.
    const int margin = (48 - width) / 2;
    if (margin >= 1)
        for (QString& line : lines)
            line.prepend(QString(margin, QLatin1Char(' ')));
    return QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace brelvo
