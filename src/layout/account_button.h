#pragma once

#include "base/di/provider_consumer.h"
#include "features/settings/model/staff.h"
#include "core/theme/pos_theme.h"
#include "layout/account_menu.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>

#include <optional>

class QMenu;

namespace brelvo {

// The round staff button at the end of an app bar: who is serving, and the user actions (lock,
// check-in/out, change site, my account, sign out) in a pop-up.
class AccountButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 48;
    static constexpr int kFace = 32;
    static constexpr int kRowHeight = kTouchRowHeight;   // of the pop-up

    explicit AccountButton(ProviderContainer& container, QWidget* parent = nullptr);

    // The current member's initials; none shows the person icon.
    std::optional<QString> initials() const;
    // The rows the pop-up offers at this moment.
    QList<AccountMenuRow> rows() const;
    // The pop-up as a press opens it now, parented to `parent`; each row starts its action.
    QMenu* buildMenu(QWidget* parent);
    // Runs a row's action; its failure reaches the caller. The button may be gone before the
    // task ends (leaving the site rebuilds the app bar), so the task holds nothing of it.
    QCoro::Task<void> activate(AccountAction action);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void openMenu();

    ProviderConsumer m_consumer;
    std::optional<Staff> m_staff;
};

}  // namespace brelvo
