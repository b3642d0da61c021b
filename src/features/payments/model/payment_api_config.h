#pragma once

#include "core/session/auth_api_session.h"
#include "exceptions/app_exception.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// A register's terminal configuration, from which its driver is built. The paired form comes
// from a driver's pairing; the flexible form carries the provider's own settings map (the
// Windcave HIT user, key and station, the practice terminal's scenario).
struct PaymentApiConfig {
    enum class Form { paired, flexible };

    Form form = Form::paired;
    // paired
    std::optional<QString> name{};
    std::optional<QString> pairingCode{};
    std::optional<QString> connectionId{};
    std::optional<QString> merchantId{};
    std::optional<QString> merchantName{};
    // flexible
    std::optional<QString> apiType{};
    QJsonObject config{};

    static PaymentApiConfig paired(std::optional<QString> name, std::optional<QString> pairingCode = {},
                                   std::optional<QString> connectionId = {}, std::optional<QString> merchantId = {},
                                   std::optional<QString> merchantName = {});
    static PaymentApiConfig flexible(std::optional<QString> apiType, QJsonObject config);

    // `apiType`, else `name`, in lower case; empty when neither.
    QString provider() const;
    // A text of `config`; empty when absent or not text.
    QString configText(const QString& key) const;
    // Never shows the HIT key.
    QString toString() const;

    bool operator==(const PaymentApiConfig&) const = default;
};

// The sign-in service's answer as a configuration; none for a register without a terminal.
std::optional<PaymentApiConfig> paymentApiConfigFrom(const PaymentConfigResult& result);
// The `config` map to save.
QJsonObject paymentApiConfigTo(const PaymentApiConfig& config);

// A terminal configuration could not be read or saved; the text is shown to staff unchanged.
class PaymentConfigException : public AppException {
public:
    using AppException::AppException;
};

}  // namespace brelvo
