#pragma once

// What a register's card terminal dialog shows for one provider: its title, its notes and fields
// in order (filled from what is stored and read-only once the register is configured), the
// practice terminal's results, and the check of the fields before connecting.

#include "features/payments/model/payment_api_config.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class TerminalProvider { windcave, verifone, smartpay, practice };

inline QString terminalProviderKey(TerminalProvider provider)
{
    switch (provider) {
    case TerminalProvider::windcave: return QStringLiteral("windcave");
    case TerminalProvider::verifone: return QStringLiteral("verifone");
    case TerminalProvider::smartpay: return QStringLiteral("smartpay");
    case TerminalProvider::practice: return QStringLiteral("virtual-terminal");
    }
    return {};
}

inline std::optional<TerminalProvider> terminalProviderFrom(const QString& key)
{
    for (const auto provider : {TerminalProvider::windcave, TerminalProvider::verifone, TerminalProvider::smartpay,
                                TerminalProvider::practice})
        if (terminalProviderKey(provider) == key)
            return provider;
    return std::nullopt;
}

// What the practice terminal can act out, in the order offered; the first is the default.
struct PracticeTerminalResult {
    QString key;
    QString label;
};
inline const QList<PracticeTerminalResult>& practiceTerminalResults()
{
    static const QList<PracticeTerminalResult> results{
        {QStringLiteral("success_fast"), QStringLiteral("Approved, fast")},
        {QStringLiteral("success_slow"), QStringLiteral("Approved, slow")},
        {QStringLiteral("declined"), QStringLiteral("Declined")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled at the terminal")},
        {QStringLiteral("timeout_unknown"), QStringLiteral("Timed out (unknown result)")},
    };
    return results;
}

// The shown form of a configured Windcave key: it never holds the stored secret.
inline constexpr char kStoredKeyMask[] = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

struct TerminalSetupPart {
    enum class Kind { info, warning, field, hint, results };
    Kind kind = Kind::info;
    QString text{};  // a note's or hint's words, a field's label
    QString key{};   // field
    QString placeholder{};
    QString value{};
    bool secret = false;  // typed hidden; shown on request while not configured
};

struct TerminalSetupView {
    QString title;
    bool configured = false;
    QList<TerminalSetupPart> parts;
    QString primary;      // "Connect" or "Disconnect"
    int resultIndex = 0;  // the practice result chosen, the stored one when configured

    static TerminalSetupView of(TerminalProvider provider, const Site& site, const Register& till,
                                const std::optional<PaymentApiConfig>& config)
    {
        using Kind = TerminalSetupPart::Kind;
        const bool isSet = config.has_value();
        TerminalSetupView view{.configured = isSet,
                               .primary = isSet ? QStringLiteral("Disconnect") : QStringLiteral("Connect")};
        const auto note = [&view](Kind kind, const QString& text) { view.parts.append({.kind = kind, .text = text}); };
        const auto field = [&view](const QString& key, const QString& label, const QString& placeholder,
                                   const QString& value, bool secret = false) {
            view.parts.append({.kind = Kind::field,
                               .text = label,
                               .key = key,
                               .placeholder = placeholder,
                               .value = value,
                               .secret = secret});
        };
        const auto stored = [&config](const char* key) { return config ? config->configText(key) : QString(); };
        const auto paired = [&config](const std::optional<QString> PaymentApiConfig::*member) {
            return config ? ((*config).*member).value_or(QString()) : QString();
        };
        switch (provider) {
        case TerminalProvider::windcave:
            view.title = QStringLiteral("Windcave Terminal Setup");
            if (!isSet)
                note(Kind::info, QStringLiteral("Contact your Windcave account manager to get your HIT credentials"));
            field(QStringLiteral("hitUserId"), QStringLiteral("HIT User ID *"),
                  QStringLiteral("Your Windcave HIT User ID"), stored("hitUserId"));
            // A stored key is shown as a mask of its own: the secret never enters the form.
            field(QStringLiteral("hitKey"), QStringLiteral("HIT Key *"),
                  QStringLiteral("Your Windcave HIT Key (secret)"),
                  isSet ? QString::fromUtf8(kStoredKeyMask) : QString(), true);
            field(QStringLiteral("stationId"), QStringLiteral("Station ID *"),
                  QStringLiteral("Find on bottom of terminal"), stored("stationId"));
            note(Kind::hint, QStringLiteral("Find this on the bottom of your terminal device"));
            break;
        case TerminalProvider::verifone:
            view.title = QStringLiteral("Verifone Terminal Setup");
            if (!isSet)
                note(Kind::info, QStringLiteral("Find your Merchant ID next to 'MID' on your EFTPOS receipt.\n"
                                                "Find your Terminal ID next to 'TSP' on the terminal receipt."));
            field(QStringLiteral("merchantName"), QStringLiteral("Merchant name *"),
                  QStringLiteral("Your business name"), isSet ? paired(&PaymentApiConfig::merchantName) : site.name);
            field(QStringLiteral("merchantId"), QStringLiteral("Merchant number *"),
                  QStringLiteral("Find next to MID on receipt"), paired(&PaymentApiConfig::merchantId));
            field(QStringLiteral("serial"), QStringLiteral("Terminal serial number *"),
                  QStringLiteral("Find next to TSP on receipt"), paired(&PaymentApiConfig::pairingCode));
            break;
        case TerminalProvider::smartpay:
            view.title = QStringLiteral("Smartpay Terminal Setup");
            field(QStringLiteral("merchantName"), QStringLiteral("Merchant name *"),
                  QStringLiteral("Your business name"), isSet ? paired(&PaymentApiConfig::merchantName) : site.name);
            field(QStringLiteral("registerName"), QStringLiteral("Register name *"),
                  QStringLiteral("Name for this register"), till.name);
            if (!isSet) {
                field(QStringLiteral("pairingCode"), QStringLiteral("Pairing code *"),
                      QStringLiteral("Get from terminal"), QString());
                note(Kind::info, QStringLiteral("To get the pairing code:\n"
                                                "1. On the terminal, go to Menu > Config > POS Integrations\n"
                                                "2. Start pairing to generate a temporary code\n"
                                                "3. Enter the code here before it expires"));
            }
            break;
        case TerminalProvider::practice:
            view.title = QStringLiteral("Practice terminal");
            note(Kind::warning, QStringLiteral("No money moves. Card payments taken on this register are "
                                               "simulated - use it for staff training and demonstrations only."));
            view.parts.append({.kind = Kind::results, .text = QStringLiteral("Result to simulate")});
            for (int i = 0; i < practiceTerminalResults().size(); ++i)
                if (practiceTerminalResults()[i].key == stored("scenario"))
                    view.resultIndex = i;
            break;
        }
        return view;
    }

    // The message under each field that stops a connect: only emptiness fails (a text of blanks
    // is taken as typed), and nothing once configured. Keyed by field; empty where it passes.
    QHash<QString, QString> fieldErrors(const QHash<QString, QString>& typed) const
    {
        QHash<QString, QString> errors;
        for (const TerminalSetupPart& part : parts)
            if (part.kind == TerminalSetupPart::Kind::field && !configured && typed.value(part.key).isEmpty())
                errors.insert(part.key, QStringLiteral("Can't be empty"));
        return errors;
    }
};

}  // namespace brelvo
