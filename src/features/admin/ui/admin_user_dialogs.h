#pragma once

#include "features/admin/model/admin_user_summary.h"

#include <QWidget>

namespace brelvo {

class ProviderContainer;

// The change-e-mail dialog's checks: the typed address trimmed and lower-cased must be an
// address other than the user's own.
bool adminEmailChangeValid(const QString& typed, const AdminUserSummary& user);
// At least 8 characters once trimmed.
bool adminPasswordValid(const QString& typed);
// "DELETE " + the display name, typed exactly (trailing and leading blanks aside).
QString adminDeleteUserPhrase(const AdminUserSummary& user);
bool adminDeleteUserValid(const QString& typed, const AdminUserSummary& user);

void showAdminChangeEmailDialog(ProviderContainer& container, QWidget* context, const AdminUserSummary& user);
void showAdminSetPasswordDialog(ProviderContainer& container, QWidget* context, const AdminUserSummary& user);
void showAdminDeleteUserDialog(ProviderContainer& container, QWidget* context, const AdminUserSummary& user);

}  // namespace brelvo
