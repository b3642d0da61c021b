/*
 * Gives the terminal drivers their common ground: checked vendor addresses, one way to send a
 * request, and helpers for JSON, failures and tracing. Requests take their TLS settings, client
 * and clock from the container, so overriding those providers changes the drivers without touching
 * them. The failure helpers work on a stored exception, which lets a driver leave its catch block
 * first and build its report afterwards.
 */
#include "terminal_support.h"

#include "build_stamp_values.h"
#include "base/clock_provider.h"
#include "core/clients/http_client_provider.h"
#include "utils/id_gen.h"
#include "utils/logging_providers.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

#include <stdexcept>

namespace brelvo {

namespace {

QString requireHttps(QString address, const char* vendor)
{
    const QUrl url(address);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw std::invalid_argument(std::string("the ") + vendor + " address must be https: " + address.toStdString());
    return address;
}

}  // namespace

// The checks run while the members are initialised, so no object can exist with an address that
// failed them.
TerminalBaseAddresses::TerminalBaseAddresses(QString windcave, QString verifone, QString smartpay)
    : m_windcave(requireHttps(std::move(windcave), "Windcave")),
      m_verifone(requireHttps(std::move(verifone), "Verifone")),
      m_smartpay(requireHttps(std::move(smartpay), "Smartpay"))
{
}

TerminalBaseAddresses TerminalBaseAddresses::built()
{
    return TerminalBaseAddresses(QStringLiteral(BRELVO_WINDCAVE_BASE_URL), QStringLiteral(BRELVO_VERIFONE_BASE_URL),
                                 QStringLiteral(BRELVO_SMARTPAY_BASE_URL));
}

namespace terminal {

// The base picks the client; the url is where the request goes, and the two may differ. Strings
// are taken by value because the coroutine can outlive the caller's temporaries. The container is
// a reference and must live until the task ends.
QCoro::Task<HttpResponse> send(ProviderContainer& container, QString base, QString url, const char* verb,
                               QByteArray body, const char* contentType, std::chrono::milliseconds timeout)
{
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(container.read(terminalTlsProvider));
    if (*contentType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(contentType));
    HttpClient& http = container.read(httpClientProvider(base));
    Clock& clock = container.read(clockProvider);
    co_return co_await http.send(std::move(request), QByteArray(verb), std::move(body), timeout, clock);
}

QString newReference()
{
    return idGen(24);
}

// The pointer must not be null, since rethrowing a null one is undefined. Besides the type, the
// text is searched without regard to case, so "TimeoutException after 15 s" counts too.
bool isTimeout(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException&) {
        return true;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()).toLower().contains(QLatin1String("timeoutexception"));
    } catch (...) {
        return false;
    }
}

// Needs a non-null pointer as well. Handlers are tried in order, so AppException stands first to
// have its user message win over the general what().
QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Only the outer braces decide whether there is a value: "{oops}" gives an empty object, not none.
std::optional<QJsonObject> referenceJson(const QString& reference)
{
    const QString text = reference.trimmed();
    if (!text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return std::nullopt;
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Missing, not text or number, and empty all look the same here; use optionalText where the
// difference matters.
QString textOf(const QJsonObject& map, const QString& key)
{
    return optionalText(map, key).value_or(QString());
}

std::optional<QString> optionalText(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (value.isString())
        return value.toString();
    // Vendors may send ids as numbers. With 17 digits 123456789012 stays "123456789012"; the
    // default precision of 6 would give "1.23457e+11".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    // Booleans, null, arrays and objects count as absent.
    return std::nullopt;
}

QString withSource(const QString& src, const QJsonObject& vendor)
{
    OrderedJsonObject map;
    map.insert(QStringLiteral("src"), src);
    for (auto it = vendor.begin(); it != vendor.end(); ++it)
        if (it.key() != QLatin1String("src"))
            map.insert(it.key(), it.value());
    return jsonText(map);
}

QString jsonText(const OrderedJsonObject& map)
{
    return QString::fromUtf8(map.toJson());
}

QString money(double amount)
{
    return QString::number(amount, 'f', 2);
}

void trace(ProviderContainer& container, const QString& line, const QString& secret)
{
    QString shown = line;
    // Guarded because replacing an empty string would insert the mask between all the characters.
    if (!secret.isEmpty())
        shown.replace(secret, QStringLiteral("***"));
    container.read(debugLoggerProvider).log(QStringLiteral("PaymentApi"), shown);
}

}  // namespace terminal

}  // namespace brelvo
