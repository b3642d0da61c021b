/*
 * Shows the current site's settings and carries out the changes made there: the site name, the
 * main feature, how shops share products, and clearing the product cache. The constructor builds
 * the widgets once, and redraw() fills them from the providers whenever one of the watched ones
 * changes. Clicks start coroutines in m_tasks that write through services and repositories, so a
 * new choice shows only after it has been stored and comes back through a provider. Coroutines
 * that report to the user hold a token and test it before touching the page again, because the
 * page may close while they wait.
 */
#include "features/settings/ui/general_settings_page.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/pos/services/products_grid_state.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/services/catalogue_view.h"
#include "features/products/services/products_catalog_controller.h"
#include "features/settings/services/general_settings_view.h"
#include "features/settings/services/site_service.h"
#include "features/settings/ui/settings_page_parts.h"
#include "routing/area_go_from.h"
#include "routing/area_navigation.h"
#include "utils/error_handlers.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QFrame* generalDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel* heading(const QString& text)
{
    return settingsText(text, TextRole::titleMedium, TextTone::ink);
}


}  // namespace

// The order of the setup calls is the order of the sections on the page. The "No site selected"
// label must be added to m_pages first and the form second, since redraw() picks them by index 0
// and 1.
GeneralSettingsPage::GeneralSettingsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                         QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "GeneralSettingsPage"); })
{
    setObjectName(QStringLiteral("GeneralSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Site settings"), this));
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages, 1);
    QLabel* none = settingsText(QStringLiteral("No site selected"), TextRole::bodyLarge, TextTone::muted);
    none->setObjectName(QStringLiteral("general-no-site"));
    none->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(none);

    auto* column = new QWidget;
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(8);
    setupSiteInfo(form);
    setupFeature(form);
    setupShops(form);
    setupCache(form);
    form->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("general-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, 600));
    m_pages->addWidget(scroll);

    // The providers load on their own, so each of them asks for a redraw and redraw() always reads
    // them all.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { m_redrawSoon.ask(); });
    m_consumer.watch(accountHasMultipleSitesProvider, [this](const AsyncValue<bool>&) { m_redrawSoon.ask(); });
    m_consumer.watch(catalogueRuleProvider, [this](const AsyncValue<CatalogueMode>&) { m_redrawSoon.ask(); });
    m_consumer.watch(productsCatalogControllerProvider,
                     [this](const CatalogueControllerState&) { m_redrawSoon.ask(); });
    // Gives the first state without waiting for a provider to change. It has to come last, because
    // it uses widgets that the setup methods create.
    redraw();
}

// The site's id to copy and its name to change.
void GeneralSettingsPage::setupSiteInfo(QVBoxLayout* form)
{
    form->addWidget(heading(QStringLiteral("Site Information")));

    auto* idBox = new QFrame;
    idBox->setObjectName(QStringLiteral("general-site-id-box"));
    idBox->setProperty("card", true);
    auto* idLine = new QHBoxLayout(idBox);
    idLine->setContentsMargins(12, 4, 4, 4);
    auto* idWords = new QVBoxLayout;
    idWords->setSpacing(0);
    idWords->addWidget(settingsText(QStringLiteral("Site ID"), TextRole::labelMedium, TextTone::muted));
    m_siteId = new QLabel;
    m_siteId->setObjectName(QStringLiteral("general-site-id"));
    m_siteId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(m_siteId, TextRole::bodyLarge, TextTone::ink);
    // The fixed font takes its pixel size from the label, so setTextRole() has to run first.
    // Setting the role afterwards could replace the font.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(m_siteId->font().pixelSize());
    m_siteId->setFont(mono);
    idWords->addWidget(m_siteId);
    idLine->addLayout(idWords, 1);
    QToolButton* copy = settingsIconButton(PosIcon::copy, TextTone::muted, QStringLiteral("Copy Site ID"),
                                           QStringLiteral("general-copy-id"));
    connect(copy, &QToolButton::clicked, this, &GeneralSettingsPage::copySiteId);
    idLine->addWidget(copy);
    form->addWidget(idBox);

    form->addWidget(settingsText(QStringLiteral("Site Name"), TextRole::labelLarge, TextTone::ink));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("general-site-name"));
    form->addWidget(m_name);
    m_nameErrorLabel = settingsText({}, TextRole::bodySmall, TextTone::danger);
    m_nameErrorLabel->setObjectName(QStringLiteral("general-site-name-error"));
    m_nameErrorLabel->hide();
    form->addWidget(m_nameErrorLabel);
    m_saveName = new QPushButton(QStringLiteral("Save Site Name"));
    m_saveName->setObjectName(QStringLiteral("general-save-name"));
    // The minimum size keeps the button from collapsing when setBusy() empties its text to make
    // room for the ring.
    m_saveName->setMinimumSize(160, 48);
    // The layout sits on the button itself, so the ring appears in the middle of it and not beside
    // it.
    auto* ringHolder = new QHBoxLayout(m_saveName);
    ringHolder->setContentsMargins(0, 0, 0, 0);
    m_saveRing = new ProgressSpinner(20);
    m_saveRing->hide();
    ringHolder->addWidget(m_saveRing, 0, Qt::AlignCenter);
    connect(m_saveName, &QPushButton::clicked, this, &GeneralSettingsPage::updateSiteName);
    form->addWidget(m_saveName, 0, Qt::AlignLeft);
}

// What the app opens on.
void GeneralSettingsPage::setupFeature(QVBoxLayout* form)
{
    form->addSpacing(8);
    form->addWidget(generalDivider());
    form->addWidget(heading(QStringLiteral("Main feature")));
    m_features = new QButtonGroup(this);
    // An exclusive group refuses to uncheck its checked button, and redraw() has to be able to
    // clear both.
    m_features->setExclusive(false);   // a feature other than these two shows neither
    // The button's id is the enum's value; the click handler and redraw() cast between the two.
    settingsRadioChoice(form, m_features, static_cast<int>(SiteFeature::pos), QStringLiteral("Point of sale"),
                        QStringLiteral("Open the app on the sales screen"), QStringLiteral("general-feature-pos"));
    settingsRadioChoice(form, m_features, static_cast<int>(SiteFeature::foodSafety), QStringLiteral("Food safety"),
                        QStringLiteral("Open the app on food safety"), QStringLiteral("general-feature-foodSafety"));
    // idClicked comes from the user only, so the setChecked() calls in redraw() start no write.
    connect(m_features, &QButtonGroup::idClicked, this, [this](int id) {
        const auto feature = static_cast<SiteFeature>(id);
        redraw();   // the stored choice until the site comes back changed
        m_tasks.start([this, feature](CancellationToken shown) -> QCoro::Task<void> {
            QCoro::Task<void> writing = m_container.read(siteServiceProvider).updatePrimaryFeature(feature);
            try {
                co_await std::move(writing);
            } catch (...) {
                co_return;   // not reported: the choice keeps showing the stored value
            }
            // Reached only after a successful write, as the catch above leaves the coroutine.
            if (shown)
                SnackBar::showOn(this, feature == SiteFeature::foodSafety
                                           ? QStringLiteral("The app will now open on Food safety")
                                           : QStringLiteral("The app will now open on Point of sale"));
        });
    });
}

// Whether the shops of the account share their products; shown only with more than one shop.
void GeneralSettingsPage::setupShops(QVBoxLayout* form)
{
    m_shops = new QWidget;
    m_shops->setObjectName(QStringLiteral("general-shops"));
    auto* shops = new QVBoxLayout(m_shops);
    shops->setContentsMargins(0, 0, 0, 0);
    shops->setSpacing(8);
    shops->addWidget(generalDivider());
    auto* shopsHead = new QHBoxLayout;
    shopsHead->addWidget(heading(QStringLiteral("Shops")));
    m_shopsRing = new ProgressSpinner(20);
    m_shopsRing->setObjectName(QStringLiteral("general-shops-busy"));
    shopsHead->addWidget(m_shopsRing);
    shopsHead->addStretch(1);
    shops->addLayout(shopsHead);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(false);   // shows the stored mode, never a refused pick
    settingsRadioChoice(shops, m_modes, static_cast<int>(CatalogueMode::own),
                        QStringLiteral("Each shop manages its own products"),
                        QStringLiteral("A new product belongs to the shop that added it. Share one when you want to."),
                        QStringLiteral("general-mode-own"));
    settingsRadioChoice(shops, m_modes, static_cast<int>(CatalogueMode::sharedFirst),
                        QStringLiteral("Shared, shops may add their own"),
                        QStringLiteral(
                            "A new product is available at every shop. A shop can still add products of its own."),
                        QStringLiteral("general-mode-sharedFirst"));
    settingsRadioChoice(shops, m_modes, static_cast<int>(CatalogueMode::sharedOnly),
                        QStringLiteral("Everything is shared"),
                        QStringLiteral("Every product is available at every shop. Shops cannot keep their own."),
                        QStringLiteral("general-mode-sharedOnly"));
    // redraw() puts the tick back on the stored mode, since the change may still be declined in
    // the question or fail. The account id is taken from the site loaded at the click and passed
    // along, so a later change of site does not redirect the write. Without a loaded site nothing
    // is started.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        redraw();
        const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
        if (site)
            m_tasks.start(selectCatalogueMode(static_cast<CatalogueMode>(id), site->accountId));
    });
    form->addWidget(m_shops);
}

// Needs no redraw of its own: the button's state changes only in setBusy().
void GeneralSettingsPage::setupCache(QVBoxLayout* form)
{
    form->addSpacing(8);
    form->addWidget(generalDivider());
    form->addWidget(heading(QStringLiteral("Cache Management")));
    form->addWidget(settingsText(QStringLiteral("Clear the local product cache to force a fresh download from the server. "
                                                "This can help resolve data issues."),
                                 TextRole::bodyMedium, TextTone::muted));
    m_clearCache = new QPushButton(posIcon(PosIcon::refresh, TextTone::statusActionRequired), QStringLiteral("Clear Product Cache"));
    m_clearCache->setObjectName(QStringLiteral("general-clear-cache"));
    m_clearCache->setProperty("variant", "outlined");
    m_clearCache->setMinimumHeight(48);
    setTextTone(m_clearCache, TextTone::statusActionRequired);
    connect(m_clearCache, &QPushButton::clicked, this, &GeneralSettingsPage::clearCache);
    form->addWidget(m_clearCache, 0, Qt::AlignLeft);
}

GeneralSettingsPage::~GeneralSettingsPage() = default;

// Reads the label's own hidden flag, so the result does not depend on whether the page is on
// screen.
QString GeneralSettingsPage::nameError() const
{
    return m_nameErrorLabel->isHidden() ? QString() : m_nameErrorLabel->text();
}

// Null for a feature that has no radio button here. The cast relies on the group holding radio
// buttons only.
QRadioButton* GeneralSettingsPage::featureChoice(SiteFeature feature) const
{
    return static_cast<QRadioButton*>(m_features->button(static_cast<int>(feature)));
}

QRadioButton* GeneralSettingsPage::modeChoice(CatalogueMode mode) const
{
    return static_cast<QRadioButton*>(m_modes->button(static_cast<int>(mode)));
}

// Brings every widget in line with the providers and may be called at any time after construction.
// The click handlers call it too, to undo the tick the user's click has just made.
void GeneralSettingsPage::redraw()
{
    const GeneralSettingsView view =
        GeneralSettingsView::of(loadedSite(m_container.read(currentSiteProvider)),
                                m_container.read(accountHasMultipleSitesProvider).valueOrNull());
    m_pages->setCurrentIndex(view.hasSite ? 1 : 0);
    // Without a site the form is hidden, so its old contents can stay until a site is loaded
    // again.
    if (!view.hasSite)
        return;
    m_siteId->setText(view.siteId);
    // setText() moves the cursor to the end and drops the undo history, so an unchanged name is
    // left alone.
    if (m_name->text() != view.name)
        m_name->setText(view.name);
    // With no main feature, or one without a button here, no button matches and all are cleared.
    for (QAbstractButton* button : m_features->buttons())
        button->setChecked(view.mainFeature && m_features->id(button) == static_cast<int>(*view.mainFeature));
    m_shops->setVisible(view.shopsShown);
    // While the rule is loading or has failed without a value, the page shows "own".
    const CatalogueMode* stored = m_container.read(catalogueRuleProvider).valueOrNull();
    const CatalogueMode mode = stored ? *stored : CatalogueMode::own;
    // While the catalogue controller is busy the ring turns and the modes are locked, so no second
    // change of mode can be clicked in between.
    const bool sharing = m_container.read(productsCatalogControllerProvider).kind == CatalogueControllerState::Kind::busy;
    m_shopsRing->setVisible(sharing);
    for (QAbstractButton* button : m_modes->buttons()) {
        // If sharedFirst is stored and the user clicks sharedOnly, the tick returns to sharedFirst
        // at once. It moves to sharedOnly when applyCatalogueMode() has stored the mode and the
        // rule is read again.
        button->setChecked(m_modes->id(button) == static_cast<int>(mode));
        button->setEnabled(!sharing);
    }
}

// Covers the time in which a site name is being saved. The flag also stops updateSiteName() and
// clearCache() from starting, so the guard does not rest on the disabled buttons alone.
void GeneralSettingsPage::setBusy(bool busy)
{
    m_busy = busy;
    m_saveName->setEnabled(!busy);
    m_saveName->setText(busy ? QString() : QStringLiteral("Save Site Name"));
    m_saveRing->setVisible(busy);
    m_clearCache->setEnabled(!busy);
}

void GeneralSettingsPage::copySiteId()
{
    // The id comes from the provider and not from the label, so with no site loaded the clipboard
    // is left as it was.
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    if (!site)
        return;
    QGuiApplication::clipboard()->setText(site->id);
    SnackBar::showOn(this, QStringLiteral("Site ID copied"))->lastFor(std::chrono::seconds(2), m_container.read(clockProvider));
}

// The error label is updated before the busy test, so a corrected name clears the old message even
// if no save may start now.
void GeneralSettingsPage::updateSiteName()
{
    const QString problem = siteNameProblem(m_name->text());
    m_nameErrorLabel->setText(problem);
    m_nameErrorLabel->setVisible(!problem.isEmpty());
    if (!problem.isEmpty() || m_busy)
        return;
    m_tasks.start(saveSiteName(m_name->text()));
}

// The name is a copy: the text field can change, or go away, while the write is running.
QCoro::Task<void> GeneralSettingsPage::saveSiteName(QString name)
{
    const CancellationToken shown = m_tasks.token();
    setBusy(true);
    // The failure is kept so that success and error share the code below, and setBusy(false) runs
    // after either of them.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> writing = m_container.read(siteServiceProvider).updateSiteName(name);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // When the page has closed, its busy state has gone with it and there is nothing left to reset
    // or report.
    if (!shown)
        co_return;
    SnackBar::showOn(this,
                     failure ? failureAfterLead(QStringLiteral("Error updating site name: "), failure)
                             : QStringLiteral("Site name updated successfully"),
                     failure ? SnackBar::Tone::danger : SnackBar::Tone::plain);
    setBusy(false);
}

// The modes own and sharedFirst are stored straight away. For sharedOnly the private products are
// counted, the user is asked, the mode is stored and then the products are shared, in that order.
// If storing throws, no product is shared.
QCoro::Task<void> GeneralSettingsPage::selectCatalogueMode(CatalogueMode mode, QString accountId)
{
    const CancellationToken shown = m_tasks.token();
    if (mode != CatalogueMode::sharedOnly) {
        QCoro::Task<void> applying = applyCatalogueMode(mode, accountId);
        co_await std::move(applying);
        co_return;
    }
    ProductsCatalogController& catalogue = m_container.read(productsCatalogControllerProvider.notifier());
    QCoro::Task<QList<Product>> counting = catalogue.privateProducts();
    // This count is for the question and the final report. It is taken before the user answers, so
    // the number really shared can differ: 12 asked and 10 shared end up as shareReport(10, 12).
    const int asked = static_cast<int>((co_await std::move(counting)).size());
    if (!shown)
        co_return;
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(
        this, QStringLiteral("Share every product?"),
        QStringLiteral("Share the %1 products only this shop has? They will be available at every shop at this shop's "
                       "price.\n\nProducts only another shop has are shared when someone opens Settings there.")
            .arg(asked),
        QStringLiteral("Cancel"), QStringLiteral("Share them"));
    const std::optional<bool> answer = co_await std::move(asking);
    // Cancel and closing the question without an answer both stop here, before anything has been
    // stored.
    if (answer != true)
        co_return;
    QCoro::Task<void> applying = applyCatalogueMode(mode, accountId);
    co_await std::move(applying);
    // If the page closes while the mode is being stored, the mode stays stored but this coroutine
    // does not go on to share the products.
    if (!shown)
        co_return;
    QCoro::Task<int> sharing = m_container.read(productsCatalogControllerProvider.notifier()).shareAllPrivateProducts();
    const int shared = co_await std::move(sharing);
    if (shown)
        SnackBar::showOn(this, shareReport(shared, asked));
}

QCoro::Task<void> GeneralSettingsPage::applyCatalogueMode(CatalogueMode mode, QString accountId)
{
    // A local reference stays in the coroutine's own frame, so the step after the wait does not
    // have to reach the container through the page.
    ProviderContainer& container = m_container;
    QCoro::Task<void> storing = container.read(catalogueRuleRepositoryProvider).set(accountId, mode);
    co_await std::move(storing);
    // Must follow the finished write: invalidated earlier, the rule could be read again with the
    // old mode. The new value then reaches redraw() through the watch.
    container.invalidate(catalogueRuleProvider);
}

void GeneralSettingsPage::clearCache()
{
    if (!m_busy)
        m_tasks.start(clearProductCache());
}

// The question comes before the try block, so only failures of the clearing steps are reported as
// cache errors. The site's local products are removed first, and only then are the search and the
// filter reset, so views that rebuild do not find the old cache.
QCoro::Task<void> GeneralSettingsPage::clearProductCache()
{
    const CancellationToken shown = m_tasks.token();
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(
        this, QStringLiteral("Clear Product Cache?"),
        QStringLiteral("This will clear the local product cache and refresh all products from the server. Continue?"),
        QStringLiteral("Cancel"), QStringLiteral("Clear Cache"));
    const std::optional<bool> answer = co_await std::move(asking);
    // A question closed without an answer counts as no.
    if (answer != true)
        co_return;
    try {
        // Read after the question, so the cache cleared is that of the site current at the time of
        // the confirmation.
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            co_return;
        QCoro::Task<void> clearing = m_container.read(productsLocalRepositoryProvider).clearSite(*siteId);
        co_await std::move(clearing);
        // Search text and filter live in the container, not in this page, so both are reset even
        // when the page has closed meanwhile.
        m_container.read(productsSearchQueryStateProvider.notifier()).set(QString());
        // A fresh copy of the same ids, so every view that follows the filter is built again.
        const QStringList filter = m_container.read(productsFilterStateProvider);
        m_container.read(productsFilterStateProvider.notifier()).set(QStringList(filter));
        // Leaving for the till needs this page as the starting point, so it is skipped once the
        // page is gone.
        if (shown)
            m_container.read(areaGoFromProvider)(this, kTillHomeRoute, {}, {});
    } catch (...) {
        // A failure after the page has closed is dropped, as there is no page left to show it on.
        if (shown)
            SnackBar::showOn(this, failureAfterLead(QStringLiteral("Error clearing cache: "), std::current_exception()),
                             SnackBar::Tone::danger);
    }
}

}  // namespace brelvo
