#pragma once

#include "base/async/task_scope.h"
#include "features/admin/services/admin_create_site_controller.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;
class StatusBanner;

// The snack bar after a creation: none of the reasons gives the plain success; either reason
// gives the warning for 8 seconds.
struct AdminCreatedNotice {
    QString text;
    bool warning = false;
};
AdminCreatedNotice adminCreatedNotice(const AdminCreateSiteState& state);

// "Create site": the form of the create-site controller, on arrival joined to the account the
// address names.
class AdminCreateSiteScreen : public QWidget {
    Q_OBJECT
public:
    AdminCreateSiteScreen(ProviderContainer& container, std::optional<QString> accountId,
                          std::optional<QString> accountLabel, std::optional<QString> copyFrom,
                          QWidget* parent = nullptr);
    ~AdminCreateSiteScreen() override;

    AdminCreateSiteController& controller() { return m_controller; }
    QLineEdit* field(const QString& name) const;
    QPushButton* createButton() const { return m_create; }
    QLabel* fieldError(const QString& name) const;
    StatusBanner* joinBanner() const { return m_joinBanner; }
    QRadioButton* copyRadio() const { return m_copy; }

private:
    QLineEdit* formField(QVBoxLayout* form, const char* name, const QString& label, const QString& hint,
                         bool capitalise, void (AdminCreateSiteController::*update)(const QString&));
    void setupHeading(QVBoxLayout* form);
    void setupJoin(QVBoxLayout* form, const QString& label);
    void setupActions(QVBoxLayout* form);
    void setupPage(QWidget* card);
    void follow();
    void submit();

    ProviderContainer& m_container;
    AdminCreateSiteController m_controller;
    std::optional<QString> m_copyFrom;
    StatusBanner* m_joinBanner = nullptr;
    QWidget* m_joinBox;
    QLabel* m_siteHelp;
    QRadioButton* m_starter;
    QRadioButton* m_copy;
    StatusBanner* m_error;
    QPushButton* m_create;
    QPushButton* m_cancel;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
