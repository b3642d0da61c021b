#pragma once

// "Permissions": the lowest staff level each guarded action needs, stored in the site's record
// through the site service; a change nobody with a PIN could meet is confirmed first.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "core/permissions/capability.h"

#include <QWidget>

#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class PermissionsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsSettingsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                                     QWidget* parent = nullptr);
    ~PermissionsSettingsPage() override;

    // The row's dropdown ("permission-<capability>").
    QComboBox* levelChoice(Capability capability) const;

private:
    void setupIntro(QVBoxLayout* stack);
    void setupLevels(QVBoxLayout* stack);
    void redraw();
    QCoro::Task<void> setLevel(Capability capability, Permissions level);
    QCoro::Task<void> applyRecommended();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QStackedWidget* m_body;
    QWidget* m_notEnforced;
    std::map<Capability, QComboBox*> m_choices;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
