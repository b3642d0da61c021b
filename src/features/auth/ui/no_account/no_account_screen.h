#pragma once

#include <QWidget>

#include <optional>

class QPushButton;

namespace brelvo {

class AuthPrimaryButton;
class AuthToneBox;
class ProviderContainer;

// Shown when the typed address has no account: the address, a correction of a mistyped domain,
// the way into sign-up and the way back to the welcome page.
class NoAccountScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoAccountScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthToneBox* addressBadge() const { return m_address; }
    AuthToneBox* suggestionButton() const { return m_suggestion; }   // none without a suggestion
    AuthPrimaryButton* signUpButton() const { return m_signUp; }
    QPushButton* differentEmailButton() const { return m_differentEmail; }

private:
    void backToWelcome(const QString& address);

    ProviderContainer& m_container;
    AuthToneBox* m_address = nullptr;
    AuthToneBox* m_suggestion = nullptr;
    AuthPrimaryButton* m_signUp = nullptr;
    QPushButton* m_differentEmail = nullptr;
};

}  // namespace brelvo
