#pragma once

#include "features/admin/model/admin_user_summary.h"

#include <QWidget>

class QToolButton;

namespace brelvo {

class ProviderContainer;

// The first letters of the trimmed first and last names, upper-cased; empty without names.
QString adminInitials(const AdminUserSummary& user);
// "No site", "1 site", "3 sites".
QString adminSiteCountLabel(int count);
// The e-mail, else the phone, else "No email or phone".
QString adminContactLine(const AdminUserSummary& user);

// One user: initials, name and how they sign in, their sites, when they joined, and the menu of
// maintenance actions. A tap elsewhere opens the user's details.
class AdminUserRow : public QWidget {
    Q_OBJECT
public:
    AdminUserRow(ProviderContainer& container, const AdminUserSummary& user, QWidget* parent = nullptr);
    QToolButton* actions() const { return m_actions; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProviderContainer& m_container;
    AdminUserSummary m_user;
    QToolButton* m_actions;
};

// The user's full record and sites; a site opens its configure page, "Open" switches to it.
void showAdminUserDetail(ProviderContainer& container, QWidget* context, const AdminUserSummary& user);

}  // namespace brelvo
