#pragma once

#include <QMap>
#include <QString>

namespace brelvo {

// The card terminal configured on a register: its settings by name, all text.
struct StoredPaymentApi {
    QMap<QString, QString> settings;

    // "apiType", else "name", else empty.
    QString providerName() const
    {
        return settings.value(QStringLiteral("apiType"), settings.value(QStringLiteral("name")));
    }

    bool operator==(const StoredPaymentApi&) const = default;
};

}  // namespace brelvo
