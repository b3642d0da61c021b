#pragma once

// What the terminal drivers share: the vendors' base addresses, the TLS settings of their
// requests, one way to send, the transaction reference, failure texts and the trace.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "utils/http_client.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace brelvo {

// The vendors' services. Fixed by the build (BRELVO_WINDCAVE_BASE_URL, BRELVO_VERIFONE_BASE_URL,
// BRELVO_SMARTPAY_BASE_URL); tests and development override the provider with addresses of
// their own, which must be https as well.
class TerminalBaseAddresses {
public:
    // Throws std::invalid_argument naming the address that is not https.
    TerminalBaseAddresses(QString windcave, QString verifone, QString smartpay);
    static TerminalBaseAddresses built();

    const QString& windcave() const { return m_windcave; }
    const QString& verifone() const { return m_verifone; }
    const QString& smartpay() const { return m_smartpay; }

private:
    QString m_windcave;
    QString m_verifone;
    QString m_smartpay;
};

inline const Provider<TerminalBaseAddresses> terminalBaseAddressesProvider{
    [](Ref&) { return std::make_unique<TerminalBaseAddresses>(TerminalBaseAddresses::built()); }};

// The TLS settings of every terminal request: the system's trust store; a test trusts only the
// certificate of its own fake.
inline const Provider<QSslConfiguration> terminalTlsProvider{
    [](Ref&) { return std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration()); }};

namespace terminal {

// Sends through the client `httpClientProvider` keeps for `base`, on the container's clock.
// `verb` and `contentType` are literals ("" for none).
QCoro::Task<HttpResponse> send(ProviderContainer& container, QString base, QString url, const char* verb,
                               QByteArray body, const char* contentType, std::chrono::milliseconds timeout);

// The till's 24-character transaction reference.
QString newReference();

// The request's own deadline, or a failure whose text names a time-out exception.
bool isTimeout(const std::exception_ptr& error);
QString failureText(const std::exception_ptr& error);

// The text of the earlier report's JSON, when `reference` is one ("{" ... "}").
std::optional<QJsonObject> referenceJson(const QString& reference);
QString textOf(const QJsonObject& map, const QString& key);
std::optional<QString> optionalText(const QJsonObject& map, const QString& key);

// The map with "src" first, then the vendor's own members.
QString withSource(const QString& src, const QJsonObject& vendor);
QString jsonText(const OrderedJsonObject& map);

QString money(double amount);  // two decimals

// One trace line on the debug console and log, with `secret` (when given) masked.
void trace(ProviderContainer& container, const QString& line, const QString& secret = {});

}  // namespace terminal

}  // namespace brelvo
