#include "features/admin/ui/admin_site_configure_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/status_pill.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_user.h"
#include "core/theme/text_role.h"
#include "features/admin/data/site_activity_repository.h"
#include "features/admin/model/admin_log.h"
#include "features/admin/model/admin_user_summary.h"
#include "features/admin/ui/admin_site_row.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/admin/ui/widgets/site_actions.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/services/site_service.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/log_categories.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brelvo {

namespace {

struct FeatureText {
    SiteFeature feature;
    const char* label;
    const char* description;
    const char* landing;
};

PosIcon configFeatureIcon(SiteFeature feature)
{
    static const QList<PosIcon> icons{PosIcon::pointOfSale, PosIcon::thermostat,  PosIcon::inventory2,
                                      PosIcon::person,      PosIcon::description, PosIcon::attachMoney,
                                      PosIcon::giftCard,    PosIcon::basket,      PosIcon::star,
                                      PosIcon::qrCode,      PosIcon::shoppingCart, PosIcon::creditCard,
                                      PosIcon::autoAwesome, PosIcon::timeClock};
    return icons.at(int(feature));
}

const QList<FeatureText>& configFeatures()
{
    static const QList<FeatureText> features{
        {SiteFeature::pos, "Point of Sale", "POS screen, products, sales, payments", "Lands on: /"},
        {SiteFeature::foodSafety, "Food Safety", "Temperature monitoring, compliance tracking", "Lands on: /food-safety"},
        {SiteFeature::inventory, "Inventory",
         "Stock on hand, counts, wastage, recipes and margins. Inert until a product has Track stock switched on.",
         "Lands on: /inventory"},
        {SiteFeature::customers, "Customers", "Customer management and transaction history", "Lands on: /customers"},
        {SiteFeature::reporting, "Reports", "Sales reports, analytics, dashboards", "Lands on: /reports"},
        {SiteFeature::payroll, "Payroll", "Staff time tracking and payroll (upsell feature)", "Lands on: /payroll"},
        {SiteFeature::vouchers, "Vouchers", "Gift voucher issuance and redemption", "Lands on: /vouchers"},
        {SiteFeature::laybys, "Laybys", "Layby/layaway payment plans", "Lands on: /laybys"},
        {SiteFeature::loyalty, "Loyalty", "Stamp programs: earning and redeeming rewards",
         "Lands on: /settings/loyalty-programs"},
        {SiteFeature::selfOrder, "Self-Ordering", "Public customer ordering (PWA) — catalog + orders",
         "Customer PWA (not a POS landing page)"},
        {SiteFeature::onlineCheckout, "Taking Orders",
         "Customers may actually place an order. Off leaves the storefront browsable but closed.",
         "Storefront checkout (not a POS landing page)"},
        {SiteFeature::onlinePayments, "Online Payments",
         "Card payment at online checkout, into the merchant's own Stripe account. Also needs their Stripe connection "
         "to be active.",
         "Storefront checkout (not a POS landing page)"},
        {SiteFeature::advisor, "Briefing",
         "A short ranked list of what needs attention, read from figures the shop already has. Off by default; also "
         "the per-site kill switch.",
         "Opens /advisor from the app bar (not a POS landing page)"},
        {SiteFeature::rostering, "Rostering",
         "Staff availability, the week grid, publish and share. Off by default; nothing changes for a site until it "
         "is on.",
         "Lands on: /roster"},
    };
    return features;
}

const FeatureText& configFeature(SiteFeature feature)
{
    return configFeatures().at(int(feature));
}

QString configTypeLabel(std::optional<SiteType> type)
{
    if (!type)
        return QStringLiteral("Not Set");
    switch (*type) {
    case SiteType::restaurant: return QStringLiteral("Restaurant");
    case SiteType::coldStorage: return QStringLiteral("Cold Storage");
    case SiteType::retail: return QStringLiteral("Retail");
    case SiteType::custom: return QStringLiteral("Custom");
    }
    return {};
}

QWidget* configSection(const QString& title, const QString& subtitle, QVBoxLayout*& content)
{
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    content = new QVBoxLayout(box);
    content->addWidget(adminLabel(title, TextRole::titleMedium));
    content->addWidget(adminLabel(subtitle, TextRole::bodySmall, TextTone::muted));
    return box;
}

}  // namespace

AdminSiteConfigState AdminSiteConfigState::of(const Site& site)
{
    AdminSiteConfigState state;
    state.siteType = site.siteType;
    state.enabled = site.enabledFeatures;
    state.expected = site.enabledFeatures;
    state.primary = site.primaryFeature;
    state.expiryDays = site.voucherDefaultExpiryDays;
    return state;
}

void AdminSiteConfigState::tick(SiteFeature feature)
{
    if (enabled.contains(feature))
        return;
    enabled.append(feature);
    if (!primary)
        primary = feature;
}

void AdminSiteConfigState::untick(SiteFeature feature)
{
    enabled.removeAll(feature);
    if (primary == feature)
        primary = enabled.isEmpty() ? std::nullopt : std::optional<SiteFeature>(enabled.first());
}

void AdminSiteConfigState::takeStored(const QList<SiteFeature>& stored)
{
    enabled = stored;
    expected = stored;
    if (!primary || !enabled.contains(*primary))
        primary = enabled.isEmpty() ? std::nullopt : std::optional<SiteFeature>(enabled.first());
}

QString adminLastUsedText(const std::optional<SiteLastActivity>& activity, bool failed, const QDateTime& now)
{
    if (failed)
        return QStringLiteral("Last used: unavailable");
    if (!activity)
        return QStringLiteral("Last used: ...");
    if (activity->isEmpty())
        return QStringLiteral("Last used: no recorded transactions");
    const QTimeZone zone = now.timeZone();
    const QDateTime local = activity->time->toTimeZone(zone);
    const qint64 days = local.secsTo(now) / 86400;
    const QString age = days == 1 ? QStringLiteral("yesterday")
                        : days > 1 ? QString::number(days) + QStringLiteral(" days ago")
                                   : QStringLiteral("today");
    return QStringLiteral("Last used: ") + formatAdminDate(local, zone) + QStringLiteral(" (") + age
           + QStringLiteral(", ") + activity->domain.value_or(QString()).toLower() + QLatin1Char(')');
}

AdminSiteConfigureScreen::AdminSiteConfigureScreen(ProviderContainer& container, QString siteId, QString accountId,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_siteId(std::move(siteId)),
      m_accountId(std::move(accountId)), m_tasks(logFailureTo(lcAdmin(), "AdminSiteConfigureScreen"))
{
    setObjectName(QStringLiteral("AdminSiteConfigureScreen"));
    m_body = new QStackedWidget;
    m_loading = new QWidget;
    auto* spin = new QVBoxLayout(m_loading);
    spin->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    auto* back = new QPushButton(posIcon(PosIcon::arrowBack), tr("Back to sites"));
    back->setObjectName(QStringLiteral("backToSites"));
    connect(back, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites")); });
    m_headerActions = new QWidget;
    auto* actions = new QHBoxLayout(m_headerActions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_page = new AdminPageBody(tr("Configure site"), {back, m_headerActions}, nullptr, m_body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    m_consumer.watch(siteByIdFutureProvider(SiteLookup{m_siteId, m_accountId}), [this](const AsyncValue<Site>& value) {
        if (const Site* site = value.latestValue()) {
            showSite(*site);
            return;
        }
        if (const std::exception_ptr error = value.latestError()) {
            QWidget* shown = nullptr;
            try {
                std::rethrow_exception(error);
            } catch (const SiteNotFoundException&) {
                shown = new QWidget;
                shown->setObjectName(QStringLiteral("siteNotFound"));
                auto* column = new QVBoxLayout(shown);
                column->addStretch(1);
                column->addWidget(new IconView(posIcon(PosIcon::searchOff), 40), 0, Qt::AlignHCenter);
                column->addWidget(adminLabel(tr("Site not found"), TextRole::titleMedium), 0, Qt::AlignHCenter);
                auto* id = adminLabel(m_siteId);
                id->setTextInteractionFlags(Qt::TextSelectableByMouse);
                column->addWidget(id, 0, Qt::AlignHCenter);
                column->addWidget(adminLabel(tr("It was probably deleted. A user record can still list a deleted site "
                                                 "if the delete ran before that was fixed."),
                                              TextRole::bodyMedium, TextTone::muted));
                auto* back = new QPushButton(posIcon(PosIcon::arrowBack), tr("Back to sites"));
                connect(back, &QPushButton::clicked, this,
                        [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites")); });
                column->addWidget(back, 0, Qt::AlignHCenter);
                column->addStretch(1);
            } catch (...) {
                shown = new ErrorMessageWidget(staffSentence(error, tr("Couldn't load the site."), lcAdmin()));
            }
            m_body->addWidget(shown);
            m_body->setCurrentWidget(shown);
            return;
        }
        m_body->setCurrentWidget(m_loading);
    });
}

AdminSiteConfigureScreen::~AdminSiteConfigureScreen() = default;

QCheckBox* AdminSiteConfigureScreen::featureBox(SiteFeature feature) const
{
    return findChild<QCheckBox*>(QStringLiteral("feature:") + siteFeatureName(feature));
}

void AdminSiteConfigureScreen::showSite(const Site& site)
{
    const bool first = !m_site;
    m_site = site;
    if (first) {
        m_state = AdminSiteConfigState::of(site);
        buildForm();
        m_page->setSubtitle(site.name);
        auto* actions = static_cast<QHBoxLayout*>(m_headerActions->layout());
        actions->addWidget(openSiteButton(m_container, site.accountId, site.id));
        actions->addWidget(siteActionsButton(m_container, site, this));
    }
    follow();
}

void AdminSiteConfigureScreen::buildForm()
{
    const Site& site = *m_site;
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    auto* column = new QWidget;
    column->setMaximumWidth(700);
    auto* form = new QVBoxLayout(column);
    form->setSpacing(12);

    // The summary card, as the site was read.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("siteDetailCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* summary = new QVBoxLayout(card);
    auto* name = new QHBoxLayout;
    name->addWidget(new IconView(posIcon(PosIcon::store), 22));
    name->addWidget(adminLabel(site.name, TextRole::titleMedium), 1);
    summary->addLayout(name);
    for (const auto& [label, value] : {std::pair{tr("Site ID"), site.id}, {tr("Account ID"), site.accountId}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(adminLabel(label + QLatin1Char(':'), TextRole::bodySmall, TextTone::muted));
        auto* text = adminLabel(value);
        text->setFont(adminMonoFont(13));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        row->addWidget(copyIconButton(value, label));
        summary->addLayout(row);
    }
    summary->addWidget(adminLabel(tr("Created: ") + formatAdminDateString(site.created, zone), TextRole::bodySmall,
                                   TextTone::muted));
    m_lastUsed = adminLabel(adminLastUsedText(std::nullopt, false, QDateTime()), TextRole::bodySmall, TextTone::muted);
    m_lastUsed->setObjectName(QStringLiteral("lastUsed"));
    summary->addWidget(m_lastUsed);
    if (!site.registers.isEmpty())
        summary->addWidget(adminLabel(tr("Registers: ") + QString::number(site.registers.size()), TextRole::bodySmall,
                                       TextTone::muted));
    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(6, 6, chips);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    if (site.siteType)
        chipFlow->addWidget(new StatusPill(StatusTone::neutral, configTypeLabel(site.siteType)));
    for (SiteFeature feature : site.enabledFeatures)
        chipFlow->addWidget(new StatusPill(feature == site.primaryFeature ? StatusTone::info : StatusTone::neutral,
                                           adminFeatureLabel(feature)));
    summary->addWidget(chips);
    form->addWidget(card);
    m_consumer.watch(siteLastActivityProvider(site.id), [this](const AsyncValue<SiteLastActivity>& value) {
        const QDateTime now = m_container.read(clockProvider).now();
        const SiteLastActivity* found = value.latestValue();
        m_lastUsed->setText(adminLastUsedText(found ? std::optional<SiteLastActivity>(*found) : std::nullopt,
                                              !found && value.latestError(), now));
    });

    // Type.
    QVBoxLayout* section = nullptr;
    form->addWidget(configSection(tr("Site Type"), tr("Optional metadata for reporting and templates"), section));
    section->addWidget(adminLabel(tr("💡 Site Type is just a label - it does NOT control which features are enabled."),
                                   TextRole::bodySmall));
    auto* typeBox = new QWidget;
    auto* typeFlow = new FlowLayout(8, 4, typeBox);
    typeFlow->setContentsMargins(0, 0, 0, 0);
    const QList<std::optional<SiteType>> types{std::nullopt, SiteType::restaurant, SiteType::coldStorage,
                                               SiteType::retail, SiteType::custom};
    for (const std::optional<SiteType>& type : types) {
        auto* chip = new PosChip(configTypeLabel(type));
        chip->setObjectName(QStringLiteral("type:") + configTypeLabel(type));
        connect(chip, &PosChip::clicked, this, [this, type](bool checked) {
            m_state.siteType = checked ? type : std::nullopt;
            follow();
        });
        typeFlow->addWidget(chip);
        m_typeChips.append(chip);
    }
    section->addWidget(typeBox);

    // Features.
    form->addWidget(configSection(tr("Enabled Features"),
                                  tr("Controls what features actually work - this is the source of truth"), section));
    for (const FeatureText& text : configFeatures()) {
        auto* box = new QCheckBox(QString::fromUtf8(text.label));
        box->setObjectName(QStringLiteral("feature:") + siteFeatureName(text.feature));
        box->setIcon(posIcon(configFeatureIcon(text.feature)));
        const SiteFeature feature = text.feature;
        connect(box, &QCheckBox::clicked, this, [this, feature](bool checked) {
            if (checked)
                m_state.tick(feature);
            else
                m_state.untick(feature);
            // An emptied set is filled again from the site as read.
            if (m_state.enabled.isEmpty() && m_site && !m_site->enabledFeatures.isEmpty()) {
                const AdminSiteConfigState kept = m_state;
                m_state = AdminSiteConfigState::of(*m_site);
                m_state.error = kept.error;
            }
            follow();
        });
        section->addWidget(box);
        section->addWidget(adminLabel(QString::fromUtf8(text.description), TextRole::bodySmall, TextTone::muted));
    }
    m_emptyBanner = new StatusBanner(StatusTone::actionRequired, tr("At least one feature must be enabled"));
    section->addWidget(m_emptyBanner);

    // Primary.
    form->addWidget(configSection(tr("Primary Feature"), tr("Determines the landing page after login"), section));
    auto* primaryBox = new QWidget;
    m_primaryRows = new QVBoxLayout(primaryBox);
    m_primaryRows->setContentsMargins(0, 0, 0, 0);
    m_noPrimary =
        adminLabel(tr("Enable at least one feature to select a primary"), TextRole::bodySmall, TextTone::muted);
    QFont italic = m_noPrimary->font();
    italic.setItalic(true);
    m_noPrimary->setFont(italic);
    m_primaryRows->addWidget(m_noPrimary);
    m_primaryChoices = std::make_unique<KeyedWidgets<QRadioButton>>(m_primaryRows);
    section->addWidget(primaryBox);

    // Vouchers.
    m_voucherSection = configSection(tr("Voucher Configuration"), tr("Default expiry for newly issued gift vouchers"),
                                     section);
    section->addWidget(adminLabel(tr("💡 Unset sites use the 3-year default (NZ minimum). Enter 0 for vouchers with "
                                      "no expiry date."),
                                   TextRole::bodySmall));
    section->addWidget(adminLabel(tr("Voucher default expiry (days)"), TextRole::labelMedium));
    m_expiry = new QLineEdit(m_state.expiryDays ? QString::number(*m_state.expiryDays) : QString());
    m_expiry->setObjectName(QStringLiteral("voucherExpiry"));
    m_expiry->setPlaceholderText(tr("e.g., 730 for 2 years"));
    addFieldIcon(m_expiry, posIcon(PosIcon::timeClock), QLineEdit::LeadingPosition);
    connect(m_expiry, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool whole = false;
        const qint64 days = text.trimmed().toLongLong(&whole);
        m_state.expiryDays = whole ? std::optional<qint64>(days) : std::nullopt;
    });
    section->addWidget(m_expiry);
    form->addWidget(m_voucherSection);

    m_errorBanner = new StatusBanner(StatusTone::fail, QString(), {.icon = StatusIcon::crossCircle});
    m_errorBanner->setObjectName(QStringLiteral("saveError"));
    form->addWidget(m_errorBanner);
    m_save = new QPushButton(tr("Save Configuration"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setProperty("primary", true);
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    form->addWidget(m_save);
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites")); });
    form->addWidget(m_cancel, 0, Qt::AlignHCenter);
    form->addStretch(1);

    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->addStretch(1);
    centring->addWidget(column, 10);
    centring->addStretch(1);
    auto* scroll = adminScroll(centred);
    m_form = scroll;
    m_body->addWidget(m_form);
    m_body->setCurrentWidget(m_form);
}

void AdminSiteConfigureScreen::follow()
{
    if (!m_form)
        return;
    for (int i = 0; i < m_typeChips.size(); ++i) {
        const std::optional<SiteType> type = i == 0 ? std::nullopt : std::optional<SiteType>(SiteType(i - 1));
        m_typeChips[i]->setChecked(m_state.siteType == type);
    }
    for (const FeatureText& text : configFeatures())
        featureBox(text.feature)->setChecked(m_state.enabled.contains(text.feature));
    m_emptyBanner->setVisible(m_state.enabled.isEmpty());
    m_noPrimary->setVisible(m_state.enabled.isEmpty());
    QStringList keys;
    for (SiteFeature feature : m_state.enabled)
        keys.append(siteFeatureName(feature));
    const QList<QRadioButton*> radios = m_primaryChoices->set(keys, [this](const QString& key) {
        const SiteFeature feature = *siteFeatureFromName(key);
        const FeatureText& text = configFeature(feature);
        auto* radio = new QRadioButton(QString::fromUtf8(text.label) + QStringLiteral("  ·  ")
                                       + QString::fromUtf8(text.landing));
        radio->setObjectName(QStringLiteral("primary:") + key);
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, feature] {
            m_state.primary = feature;
            QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
        });
        return radio;
    });
    const QRadioButton* primary =
        m_state.primary ? m_primaryChoices->widget(siteFeatureName(*m_state.primary)) : nullptr;
    for (QRadioButton* radio : radios)
        radio->setChecked(radio == primary);
    m_voucherSection->setVisible(m_state.enabled.contains(SiteFeature::vouchers));
    m_errorBanner->messageLabel()->setText(m_state.error.value_or(QString()));
    m_errorBanner->setVisible(m_state.error.has_value());
    m_save->setEnabled(m_state.canSave());
    m_save->setText(m_state.saving ? tr("Saving...") : tr("Save Configuration"));
    m_cancel->setEnabled(!m_state.saving);
}

void AdminSiteConfigureScreen::save()
{
    if (!m_state.canSave() || !m_site)
        return;
    m_state.saving = true;
    m_state.error.reset();
    follow();
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        ProviderContainer& container = m_container;
        const AdminSiteConfigState sent = m_state;
        const Site site = *m_site;
        try {
            co_await container.read(siteServiceProvider)
                .updateFeatureConfiguration(site.accountId, sent.expected, sent.enabled, *sent.primary, m_siteId,
                                            sent.siteType, sent.expiryDays);
        } catch (const StaleSiteFeaturesException& stale) {
            if (alive) {
                m_state.saving = false;
                m_state.error = stale.userMessage();
                m_state.takeStored(stale.storedFeatures());
                follow();
            }
            co_return;
        } catch (...) {
            if (alive) {
                m_state.saving = false;
                m_state.error = staffSentence(std::current_exception(), tr("Failed to save."), lcAdmin());
                follow();
            }
            co_return;
        }
        const std::optional<AppUser>* user = container.read(currentUserProvider).latestValue();
        if (user && *user) {
            QJsonArray features;
            for (SiteFeature feature : sent.enabled)
                features.append(siteFeatureName(feature));
            co_await container.read(auditServiceProvider)
                .logEventFor({m_siteId, site.accountId}, AuditAction::siteConfigured,
                             {{"siteName", site.name},
                              {"siteType", sent.siteType ? QJsonValue(siteTypeName(*sent.siteType)) : QJsonValue()},
                              {"enabledFeatures", features},
                              {"primaryFeature", siteFeatureName(*sent.primary)},
                              {"voucherDefaultExpiryDays",
                               sent.expiryDays ? QJsonValue(double(*sent.expiryDays)) : QJsonValue()},
                              {"adminUser", (*user)->email}},
                             QStringLiteral("SITE"), m_siteId);
        }
        allSitesFutureProvider.invalidateAll(container);
        if (!alive)
            co_return;
        m_state.saving = false;
        SnackBar::showLeaving(this, tr("✅ Site configuration saved successfully!"));
        container.read(appRouterProvider).goNamed(QStringLiteral("adminSites"));
    });
}

}  // namespace brelvo
