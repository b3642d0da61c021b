#pragma once

// The operator's actions on one site: its menu (configure, another shop for the account, back
// up, reset, delete), the "Open" button that switches this device to the site, and the copy
// button beside an identifier. The work is `SiteOperationController`'s.

#include "features/admin/services/site_operation_controller.h"
#include "features/settings/model/site.h"

#include <QStringList>
#include <QToolButton>

namespace brelvo {

class ProviderContainer;

// Makes the site this device's current one (the account first, then the site) and goes home;
// the operator's sign-in and credentials stay as they are.
void openSiteAsAdmin(ProviderContainer& container, const QString& accountId, const QString& siteId);

QToolButton* siteActionsButton(ProviderContainer& container, const Site& site, QWidget* parent = nullptr);
QWidget* openSiteButton(ProviderContainer& container, const QString& accountId, const QString& siteId,
                        QWidget* parent = nullptr);
// Puts `value` on the clipboard and says label + " copied" for 2 seconds.
QToolButton* copyIconButton(const QString& value, const QString& label, QWidget* parent = nullptr);

void showBackupSiteDialog(ProviderContainer& container, QWidget* context, const Site& site);
void showResetSiteDialog(ProviderContainer& container, QWidget* context, const Site& site);
void showDeleteSiteDialog(ProviderContainer& container, QWidget* context, const Site& site);

}  // namespace brelvo
