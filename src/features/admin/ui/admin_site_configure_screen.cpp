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
#include "core/theme/text_role.h"
#include "features/admin/data/site_activity_repository.h"
#include "features/admin/model/admin_log.h"
#include "features/admin/model/admin_user_summary.h"
#include "features/admin/ui/admin_site_row.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/admin/ui/widgets/site_actions.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/log_categories.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brelvo {

namespace {

PosIcon configFeatureIcon(SiteFeature feature)
{
    static const QList<PosIcon> icons{PosIcon::pointOfSale, PosIcon::thermostat,  PosIcon::inventory2,
                                      PosIcon::person,      PosIcon::description, PosIcon::attachMoney,
                                      PosIcon::giftCard,    PosIcon::basket,      PosIcon::star,
                                      PosIcon::qrCode,      PosIcon::shoppingCart, PosIcon::creditCard,
                                      PosIcon::autoAwesome, PosIcon::timeClock};
    return icons.at(int(feature));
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

AdminSiteConfigureScreen::AdminSiteConfigureScreen(ProviderContainer& container, QString siteId, QString accountId,
                                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_siteId(std::move(siteId)),
      m_accountId(std::move(accountId)),
      m_controller(container, m_siteId, *this),
      m_tasks(logFailureTo(lcAdmin(), "AdminSiteConfigureScreen"))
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

    m_consumer.watch(siteByIdFutureProvider(SiteLookup{m_siteId, m_accountId}),
                     [this](const AsyncValue<Site>& value) { showRead(value); });
}

void AdminSiteConfigureScreen::showRead(const AsyncValue<Site>& value)
{
    const AdminSiteConfigBody body = AdminSiteConfigBody::of(value);
    QWidget* shown = nullptr;
    switch (body.shows) {
    case AdminSiteConfigBody::Shows::loading: m_body->setCurrentWidget(m_loading); return;
    case AdminSiteConfigBody::Shows::form: showSite(*value.latestValue()); return;
    case AdminSiteConfigBody::Shows::notFound: shown = notFoundPage(); break;
    case AdminSiteConfigBody::Shows::failed: shown = new ErrorMessageWidget(body.failure); break;
    }
    m_body->addWidget(shown);
    m_body->setCurrentWidget(shown);
}

QWidget* AdminSiteConfigureScreen::notFoundPage()
{
    auto* shown = new QWidget;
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
    return shown;
}

AdminSiteConfigureScreen::~AdminSiteConfigureScreen() = default;

QCheckBox* AdminSiteConfigureScreen::featureBox(SiteFeature feature) const
{
    return findChild<QCheckBox*>(QStringLiteral("feature:") + siteFeatureName(feature));
}

void AdminSiteConfigureScreen::showSite(const Site& site)
{
    const bool first = !m_controller.site();
    m_controller.showSite(site);
    if (first) {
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
    auto* column = new QWidget;
    column->setMaximumWidth(700);
    auto* form = new QVBoxLayout(column);
    form->setSpacing(12);
    setupSummary(form, *m_controller.site());
    setupType(form);
    setupFeatures(form);
    setupPrimary(form);
    setupVouchers(form);
    setupActions(form);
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

// The summary card, as the site was read.
void AdminSiteConfigureScreen::setupSummary(QVBoxLayout* form, const Site& site)
{
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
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
        chipFlow->addWidget(new StatusPill(StatusTone::neutral, adminSiteTypeLabel(site.siteType)));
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
}

void AdminSiteConfigureScreen::setupType(QVBoxLayout* form)
{
    QVBoxLayout* section = nullptr;
    form->addWidget(configSection(tr("Site Type"), tr("Optional metadata for reporting and templates"), section));
    section->addWidget(adminLabel(tr("💡 Site Type is just a label - it does NOT control which features are enabled."),
                                   TextRole::bodySmall));
    auto* typeBox = new QWidget;
    auto* typeFlow = new FlowLayout(8, 4, typeBox);
    typeFlow->setContentsMargins(0, 0, 0, 0);
    for (const std::optional<SiteType>& type : adminSiteTypes()) {
        auto* chip = new PosChip(adminSiteTypeLabel(type));
        chip->setObjectName(QStringLiteral("type:") + adminSiteTypeLabel(type));
        connect(chip, &PosChip::clicked, this, [this, type](bool checked) {
            m_controller.chooseType(checked ? type : std::nullopt);
            follow();
        });
        typeFlow->addWidget(chip);
        m_typeChips.append(chip);
    }
    section->addWidget(typeBox);
}

void AdminSiteConfigureScreen::setupFeatures(QVBoxLayout* form)
{
    QVBoxLayout* section = nullptr;
    form->addWidget(configSection(tr("Enabled Features"),
                                  tr("Controls what features actually work - this is the source of truth"), section));
    for (const AdminFeatureText& text : adminFeatureTexts()) {
        auto* box = new QCheckBox(text.label);
        box->setObjectName(QStringLiteral("feature:") + siteFeatureName(text.feature));
        box->setIcon(posIcon(configFeatureIcon(text.feature)));
        const SiteFeature feature = text.feature;
        connect(box, &QCheckBox::clicked, this, [this, feature](bool checked) {
            m_controller.setFeature(feature, checked);
            follow();
        });
        section->addWidget(box);
        section->addWidget(adminLabel(text.description, TextRole::bodySmall, TextTone::muted));
    }
    m_emptyBanner = new StatusBanner(StatusTone::actionRequired, tr("At least one feature must be enabled"));
    section->addWidget(m_emptyBanner);
}

void AdminSiteConfigureScreen::setupPrimary(QVBoxLayout* form)
{
    QVBoxLayout* section = nullptr;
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
}

void AdminSiteConfigureScreen::setupVouchers(QVBoxLayout* form)
{
    QVBoxLayout* section = nullptr;
    m_voucherSection = configSection(tr("Voucher Configuration"), tr("Default expiry for newly issued gift vouchers"),
                                     section);
    section->addWidget(adminLabel(tr("💡 Unset sites use the 3-year default (NZ minimum). Enter 0 for vouchers with "
                                      "no expiry date."),
                                   TextRole::bodySmall));
    section->addWidget(adminLabel(tr("Voucher default expiry (days)"), TextRole::labelMedium));
    const std::optional<qint64> days = m_controller.state().expiryDays;
    m_expiry = new QLineEdit(days ? QString::number(*days) : QString());
    m_expiry->setObjectName(QStringLiteral("voucherExpiry"));
    m_expiry->setPlaceholderText(tr("e.g., 730 for 2 years"));
    addFieldIcon(m_expiry, posIcon(PosIcon::timeClock), QLineEdit::LeadingPosition);
    connect(m_expiry, &QLineEdit::textEdited, this, [this](const QString& text) { m_controller.typeExpiry(text); });
    section->addWidget(m_expiry);
    form->addWidget(m_voucherSection);
}

void AdminSiteConfigureScreen::setupActions(QVBoxLayout* form)
{
    m_errorBanner = new StatusBanner(StatusTone::fail, QString(), {.icon = StatusIcon::crossCircle});
    m_errorBanner->setObjectName(QStringLiteral("saveError"));
    form->addWidget(m_errorBanner);
    m_save = new QPushButton(tr("Save Configuration"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setProperty("primary", true);
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller.save(m_tasks.token())); });
    form->addWidget(m_save);
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites")); });
    form->addWidget(m_cancel, 0, Qt::AlignHCenter);
}

void AdminSiteConfigureScreen::follow()
{
    if (!m_form)
        return;
    const AdminSiteConfigState& state = m_controller.state();
    for (int i = 0; i < m_typeChips.size(); ++i)
        m_typeChips[i]->setChecked(state.siteType == adminSiteTypes().value(i));
    for (const AdminFeatureText& text : adminFeatureTexts())
        featureBox(text.feature)->setChecked(state.enabled.contains(text.feature));
    m_emptyBanner->setVisible(state.enabled.isEmpty());
    m_noPrimary->setVisible(state.enabled.isEmpty());
    QStringList keys;
    for (SiteFeature feature : state.enabled)
        keys.append(siteFeatureName(feature));
    const QList<QRadioButton*> radios = m_primaryChoices->set(keys, [this](const QString& key) {
        const SiteFeature feature = *siteFeatureFromName(key);
        const AdminFeatureText& text = adminFeatureText(feature);
        auto* radio = new QRadioButton(text.label + QStringLiteral("  ·  ") + text.landing);
        radio->setObjectName(QStringLiteral("primary:") + key);
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, feature] {
            m_controller.choosePrimary(feature);
            QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
        });
        return radio;
    });
    const QRadioButton* primary = state.primary ? m_primaryChoices->widget(siteFeatureName(*state.primary)) : nullptr;
    for (QRadioButton* radio : radios)
        radio->setChecked(radio == primary);
    m_voucherSection->setVisible(state.showsVouchers());
    m_errorBanner->messageLabel()->setText(state.error.value_or(QString()));
    m_errorBanner->setVisible(state.error.has_value());
    m_save->setEnabled(state.canSave());
    m_save->setText(state.saveLabel());
    m_cancel->setEnabled(!state.saving);
}

void AdminSiteConfigureScreen::saved()
{
    SnackBar::showLeaving(this, tr("✅ Site configuration saved successfully!"));
    m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites"));
}

}  // namespace brelvo
