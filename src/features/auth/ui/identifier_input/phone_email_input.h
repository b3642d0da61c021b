#pragma once

#include "base/di/provider_family.h"
#include "base/di/provider_container.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace brelvo {

// A country of the identifier input's list; nothing shows or sends it yet.
struct IdentifierCountry {
    QString code;   // two-letter region code
    QString name;
    QString dialCode;
    QString flag() const;   // the regional-indicator pair of the code

    friend bool operator==(const IdentifierCountry&, const IdentifierCountry&) = default;
};

const QList<IdentifierCountry>& identifierCountries();
// The entry of a region code (retired codes read as their successors), else the first entry.
const IdentifierCountry& identifierCountryFor(const QString& regionCode);

enum class InputMode { email };

struct PhoneEmailInputState {
    QString text;   // as typed, untrimmed
    IdentifierCountry country;
    InputMode mode = InputMode::email;
    std::optional<QString> errorMessage;
    bool showError = false;
};

// The identifier field's state: follows every keystroke, checks the address's form, and shows
// the form error only once the user submits.
class PhoneEmailInputController : public QObject {
    Q_OBJECT
public:
    explicit PhoneEmailInputController(IdentifierCountry country);

    const PhoneEmailInputState& state() const { return m_state; }
    void updateText(const QString& text);
    // Shows the form error; true when the trimmed text is a well-formed address.
    bool submit();

    // "Invalid email format", or none for an empty or well-formed text.
    static std::optional<QString> validate(const QString& text);

signals:
    void changed();

private:
    PhoneEmailInputState m_state;
};

struct PhoneEmailInputKey {
    std::optional<QString> country;
    bool emailOnly = true;

    friend bool operator==(const PhoneEmailInputKey&, const PhoneEmailInputKey&) = default;
};
size_t qHash(const PhoneEmailInputKey& key, size_t seed = 0);

// The region the device's locale names, for the first country of a controller.
QString deviceRegionCode();

// Every page asks for the same key, so the pages that show the field share one controller,
// dropped when none of them is left.
inline const ProviderFamily<PhoneEmailInputController, PhoneEmailInputKey> phoneEmailInputControllerProvider{
    AutoDispose, [](Ref&, const PhoneEmailInputKey& key) {
        return std::make_shared<PhoneEmailInputController>(identifierCountryFor(key.country.value_or(deviceRegionCode())));
    }};

// The e-mail field of the sign-in pages over the page's own text holder.
class PhoneEmailInput : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString hintText = QStringLiteral("Email");
        std::function<void(const QString&)> onSubmit;
        bool autofocus = false;
        bool emailOnly = true;
    };

    PhoneEmailInput(ProviderContainer& container, QLineEdit* controller, Options options, QWidget* parent = nullptr);

    PhoneEmailInputController& controller() const { return *m_controller; }
    QLineEdit* field() const { return m_field; }
    QLabel* errorLabel() const { return m_error; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();

    QLineEdit* m_field;
    QLabel* m_error;
    Options m_options;
    ProviderSubscription m_keep;
    PhoneEmailInputController* m_controller;   // kept built by m_keep
};

}  // namespace brelvo
