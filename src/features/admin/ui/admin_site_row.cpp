#include "features/admin/ui/admin_site_row.h"

#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/admin/model/admin_user_summary.h"
#include "features/admin/ui/widgets/site_actions.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace brelvo {

QString adminFeatureLabel(SiteFeature feature)
{
    switch (feature) {
    case SiteFeature::pos: return QStringLiteral("POS");
    case SiteFeature::foodSafety: return QStringLiteral("Food Safety");
    case SiteFeature::inventory: return QStringLiteral("Inventory");
    case SiteFeature::customers: return QStringLiteral("Customers");
    case SiteFeature::reporting: return QStringLiteral("Reports");
    case SiteFeature::payroll: return QStringLiteral("Payroll");
    case SiteFeature::vouchers: return QStringLiteral("Vouchers");
    case SiteFeature::laybys: return QStringLiteral("Laybys");
    case SiteFeature::loyalty: return QStringLiteral("Loyalty");
    case SiteFeature::selfOrder: return QStringLiteral("Self-Ordering");
    case SiteFeature::onlineCheckout: return QStringLiteral("Taking Orders");
    case SiteFeature::onlinePayments: return QStringLiteral("Online Payments");
    case SiteFeature::advisor: return QStringLiteral("Briefing");
    case SiteFeature::rostering: return QStringLiteral("Rostering");
    }
    return {};
}

bool AdminSiteRowLook::operator==(const AdminSiteRowLook& other) const
{
    return site.id == other.site.id && site.accountId == other.site.accountId && site.name == other.site.name
           && site.created == other.site.created && site.primaryFeature == other.site.primaryFeature;
}

AdminSiteRow::AdminSiteRow(ProviderContainer& container, const Site& site, QWidget* parent)
    : QWidget(parent), m_container(container), m_site(site)
{
    setObjectName(QStringLiteral("siteRow:") + site.id);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    auto* name = new QLabel(site.name);
    name->setObjectName(QStringLiteral("siteName"));
    setTextRole(name, TextRole::bodyLarge);
    name->setMinimumWidth(40);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1);
    row->addWidget(new StatusPill(StatusTone::neutral, adminFeatureLabel(site.primaryFeature)));
    m_date = new QLabel(formatAdminDateString(site.created, container.read(clockProvider).timeZone()));
    m_date->setObjectName(QStringLiteral("siteCreated"));
    m_date->setFixedWidth(84);
    setTextRole(m_date, TextRole::bodySmall, TextTone::muted);
    row->addWidget(m_date);
    row->addWidget(openSiteButton(container, site.accountId, site.id));
    row->addWidget(siteActionsButton(container, site, this));
}

void AdminSiteRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_date->setVisible(width() - 24 >= kDateFrom);
}

void AdminSiteRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void AdminSiteRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    m_container.read(appRouterProvider)
        .goNamed(QStringLiteral("adminSiteConfigure"), {{"siteId", m_site.id}}, {{"accountId", m_site.accountId}});
}

}  // namespace brelvo
