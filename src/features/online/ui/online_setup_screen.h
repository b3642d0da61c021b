#pragma once

// The entry of the online area: self-ordering switched on and off for the site, and the
// storefront's web address. The one online screen that opens while self-ordering is off.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace brelvo {

class AppBarFrame;
class PrimaryButton;

class OnlineSetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnlineSetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                               QWidget* parent = nullptr);
    ~OnlineSetupScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // The body shown: "off", "loading", "error" or "form".
    QString shownBody() const;
    bool isBusy() const { return m_busy; }
    PrimaryButton* turnOnButton() const { return m_turnOn; }
    QLineEdit* slugField() const { return m_slug; }
    QLabel* slugMessage() const { return m_slugMessage; }
    QLabel* slugHelp() const { return m_slugHelp; }
    QLabel* profileError() const { return m_profileError; }
    PrimaryButton* saveButton() const { return m_save; }
    QPushButton* turnOffButton() const { return m_turnOff; }

    QCoro::Task<void> save();
    QCoro::Task<void> setSelfOrder(bool on);
    QCoro::Task<void> confirmTurnOff();

private:
    QWidget* buildOffBody();
    QWidget* buildForm();
    void showSite();
    void showProfile();
    bool validateSlug();
    void setBusy(bool busy);

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QStackedWidget* m_bodies;
    PrimaryButton* m_turnOn = nullptr;
    QLineEdit* m_slug = nullptr;
    QLabel* m_slugMessage = nullptr;
    QLabel* m_slugHelp = nullptr;
    QLabel* m_slugCount = nullptr;
    QLabel* m_profileError = nullptr;
    PrimaryButton* m_save = nullptr;
    QPushButton* m_turnOff = nullptr;
    QWidget* m_off = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_form = nullptr;
    bool m_selfOrder = false;
    bool m_slugFilled = false;
    bool m_busy = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// The question before the storefront goes offline: "Turn off" is open only once the field holds
// the word confirm. Yes only for "Turn off"; any other way out is no.
QCoro::Task<bool> confirmTurnOffOnlineOrdering(QWidget* context);

}  // namespace brelvo
