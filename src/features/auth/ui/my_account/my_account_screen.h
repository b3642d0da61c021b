#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/auth/model/app_user.h"
#include "common_widgets/shell_links.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;

// The signed-in user's details as the account page shows them: the header, the profile, contact,
// security and support cards. Changed in place, so a reload keeps what the user was reading.
class AccountDetails : public QWidget {
    Q_OBJECT
public:
    explicit AccountDetails(ProviderContainer& container, QWidget* parent = nullptr);

    void setData(const std::optional<AppUser>& user);

    // The row of a label ("First Name", "Email", "Shop number"...): its value text.
    QString valueOf(const QString& label) const;
    bool isVerified(const QString& label) const;   // "Email" or "Phone" carries "Verified"
    QToolButton* copyButton(const QString& label) const;   // none without a value
    QToolButton* editButton(const QString& which) const;   // "name", "email" or "phone"
    QPushButton* changePasswordButton() const { return m_changePassword; }
    QString avatarLetter() const;
    QString headerName() const;

signals:
    void editNameAsked();
    void editEmailAsked();
    void editPhoneAsked();
    void changePasswordAsked();
    void copied(const QString& label);

private:
    QWidget* buildCards();
    QLabel* addRow(QWidget* card, const QString& label, bool verifiable = false, const QString& edit = {});
    void addCopyRow(QWidget* card, const QString& label);
    void setRow(const QString& label, const QString& value);
    void setCopyRow(const QString& label, const std::optional<QString>& value);

    ProviderConsumer m_consumer;
    QWidget* m_cards = nullptr;
    QLabel* m_noUser = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_email = nullptr;
    QPushButton* m_changePassword = nullptr;
};

// The page of the menu route "account".
class MyAccountScreen : public QWidget {
    Q_OBJECT
public:
    MyAccountScreen(ProviderContainer& container, ShellLinks shell, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    QPushButton* logoutButton() const { return m_logout; }
    // None until the user is shown.
    AccountDetails* details() const;

    void editName();
    void editEmail();
    void editPhone();
    void changePassword();
    void logout();

private:
    // Runs a controller operation; its failure is the state's, which the page shows once.
    QCoro::Task<bool> succeeded(QCoro::Task<void> operation);
    void showNotice(const QString& text);
    QString userText(QString AppUser::*field) const;

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QPushButton* m_logout;
    QWidget* m_view;
    TaskScope m_tasks;
};

}  // namespace brelvo
