#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AuthPrimaryButton;
class AuthToneBox;
class CreateAccountController;
enum class PosIcon;

// One of the two main uses a new site is set up for; the chosen one has the heavier border.
class FeatureTile : public QAbstractButton {
    Q_OBJECT
public:
    FeatureTile(PosIcon icon, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PosIcon m_icon;
};

// The business details after the address was proven by a code: the main use, the user's names
// and the business name; creating the account signs the user in and goes to the site choice.
class CreateAccountScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreateAccountScreen(ProviderContainer& container, QWidget* parent = nullptr);

    CreateAccountController* controller() const { return m_controller; }
    AuthToneBox* identifierBox() const { return m_identifier; }
    FeatureTile* sellingTile() const { return m_selling; }
    FeatureTile* foodSafetyTile() const { return m_foodSafety; }
    QLineEdit* firstName() const { return m_firstName; }
    QLineEdit* lastName() const { return m_lastName; }
    QLineEdit* siteName() const { return m_siteName; }
    QLabel* firstNameRequired() const { return m_firstRequired; }
    QLabel* lastNameRequired() const { return m_lastRequired; }
    QLabel* siteNameRequired() const { return m_siteRequired; }
    QLabel* errorLine() const { return m_error; }
    AuthPrimaryButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void setupFeatureTiles(QVBoxLayout* layout, QWidget* content);
    void setupNames(QVBoxLayout* layout, QWidget* content);
    void setupActions(QVBoxLayout* layout, QWidget* content);
    void refresh();
    void submit();
    void cancel();

    ProviderContainer& m_container;
    ProviderSubscription m_keep;
    CreateAccountController* m_controller = nullptr;   // kept built by m_keep

    AuthToneBox* m_identifier = nullptr;
    FeatureTile* m_selling = nullptr;
    FeatureTile* m_foodSafety = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_siteName = nullptr;
    QLabel* m_firstRequired = nullptr;
    QLabel* m_lastRequired = nullptr;
    QLabel* m_siteRequired = nullptr;
    QLabel* m_error = nullptr;
    AuthPrimaryButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
