/*
 * Builds a scrolling page of link tiles and three switches, then keeps it in step with the current
 * site and the print setup state. The constructor creates each widget once through the three setup
 * functions; redraw() afterwards changes only visibility, texts and check states, so it must not
 * run before them. A press on a switch starts a service write, which save() awaits and reports in
 * a snack bar. The switch itself takes its new position when the site provider delivers the
 * changed site and redraw() runs again.
 */
#include "features/settings/ui/sales_setup_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_section_header.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/settings/services/site_service.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The line has no parent here; the layout it is added to sees to that, so each call must end in an
// addWidget().
QFrame* hubDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The key does three jobs: it names the switch, begins the name of the subtitle label, and selects
// the service write when the switch is pressed.
struct OrderSwitch {
    const char* key;
    const char* title;
    const char* on;    // the message after saving true
    const char* off;
};

// Rows appear in this order. The same keys are spelled out in redraw() and in the click handler of
// setupOrderSpeed(), so a new entry needs a value in the first and a branch in the second.
constexpr OrderSwitch kOrderSwitches[] = {
    {"fast-add", "Fast add to cart", "Fast add enabled", "Fast add disabled"},
    {"auto-print-online", "Auto-print online orders", "Auto-print online orders enabled",
     "Auto-print online orders disabled"},
    {"order-sound", "New order sound alert", "New order sound alert enabled", "New order sound alert disabled"},
};

}  // namespace

// An empty `leading` gives the app bar no leading widget; otherwise it is called once with this
// screen as the parent. Failed writes are caught in save(), so the handler given to m_tasks is for
// what else escapes a task.
SalesSetupScreen::SalesSetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "SalesSetupScreen"); })
{
    setObjectName(QStringLiteral("SalesSetupScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Sales setup"), this));

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 8, 0, 16);
    stack->setSpacing(0);
    setupSelling(stack);
    setupCatalogueAndCustomers(stack);
    setupOrderSpeed(stack);
    // Takes the spare height when the window is taller than the content, so the sections stay
    // packed at the top.
    stack->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sales-setup-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setWidget(new ResponsiveCenter(column, 600));
    layout->addWidget(scroll, 1);

    // Both callbacks ignore the value they are given, because redraw() reads the two providers
    // itself; a change in either one therefore recomputes the whole page. They are registered
    // after the setup functions since redraw() uses the tiles without a null check.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
    m_consumer.watch(printSetupMovedProvider, [this](const AsyncValue<bool>&) { redraw(); });
    // Sets the first state, including m_tiles, without relying on a provider change to do it.
    redraw();
}

// Adds the older tiles and the combined one side by side; redraw() decides which are visible. The
// combined tile starts with an empty subtitle because redraw() writes it each time.
void SalesSetupScreen::setupSelling(QVBoxLayout* stack)
{
    stack->addWidget(new SetupSectionHeader(QStringLiteral("Selling")));
    m_registersTile = makeTile(PosIcon::pointOfSale, QStringLiteral("Registers"),
                               QStringLiteral("Tills and their card terminals"), AppRoute::registers);
    m_printersTile = makeTile(PosIcon::print, QStringLiteral("Printers"), QStringLiteral("Receipt and docket printers"),
                              AppRoute::printers);
    m_printingTile =
        makeTile(PosIcon::receipt, QStringLiteral("Registers and printers"), QString(), AppRoute::registersPrinters);
    for (SetupTile* tile : {m_registersTile, m_printersTile, m_printingTile})
        stack->addWidget(tile);
    for (SetupTile* tile : {makeTile(PosIcon::tableRestaurant, QStringLiteral("Tables"),
                                     QStringLiteral("Table layout for table service"), AppRoute::tables),
                            makeTile(PosIcon::palette, QStringLiteral("Appearance"),
                                     QStringLiteral("How this till looks. This device only"), AppRoute::appearance)}) {
        stack->addWidget(tile);
        // Kept apart from the three tiles above so that redraw() can rebuild m_tiles and append
        // these, in screen order.
        m_lastTiles.append(tile);
    }
}

// Nothing here depends on a provider, so the tiles go into m_fixedTiles and redraw() leaves them
// alone. The section stands below "Selling", which is why the lookups read m_fixedTiles after
// m_tiles.
void SalesSetupScreen::setupCatalogueAndCustomers(QVBoxLayout* stack)
{
    const auto addTile = [this](QVBoxLayout* into, PosIcon icon, const QString& title, const QString& subtitle,
                                AppRoute route) {
        SetupTile* tile = makeTile(icon, title, subtitle, route);
        into->addWidget(tile);
        m_fixedTiles.append(tile);
    };
    stack->addWidget(hubDivider());
    stack->addWidget(new SetupSectionHeader(QStringLiteral("Catalogue")));
    auto* catalogue = new QVBoxLayout;
    catalogue->setSpacing(0);
    addTile(catalogue, PosIcon::category, QStringLiteral("Categories"), QStringLiteral("How products group on the sell screen"),
            AppRoute::categories);
    addTile(catalogue, PosIcon::filterList, QStringLiteral("Product filters"),
            QStringLiteral("Extra ways to narrow the product grid"), AppRoute::filters);
    addTile(catalogue, PosIcon::percent, QStringLiteral("Price adjustments"),
            QStringLiteral("Discounts and surcharges staff can apply"), AppRoute::adjustments);
    // The nested layout had no widget of its own while it was filled; joining the stack is what
    // gives its tiles the column as their parent.
    stack->addLayout(catalogue);
    stack->addWidget(hubDivider());
    stack->addWidget(new SetupSectionHeader(QStringLiteral("Customers")));
    auto* customers = new QVBoxLayout;
    addTile(customers, PosIcon::loyalty, QStringLiteral("Loyalty programs"), QStringLiteral("Stamp cards customers earn and redeem"),
            AppRoute::loyaltyPrograms);
    stack->addLayout(customers);
}

// Divider, header and rows share one container so that redraw() can hide the section with a single
// call while no site is loaded.
void SalesSetupScreen::setupOrderSpeed(QVBoxLayout* stack)
{
    m_orderSpeed = new QWidget;
    m_orderSpeed->setObjectName(QStringLiteral("order-speed"));
    auto* speed = new QVBoxLayout(m_orderSpeed);
    speed->setContentsMargins(0, 0, 0, 0);
    speed->setSpacing(0);
    speed->addWidget(hubDivider());
    speed->addWidget(new SetupSectionHeader(QStringLiteral("Order speed")));
    for (const OrderSwitch& entry : kOrderSwitches) {
        auto* row = new QWidget;
        row->setMinimumHeight(72);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 16, 8);
        line->setSpacing(16);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* title = new QLabel(QString::fromUtf8(entry.title));
        setTextRole(title, TextRole::bodyLarge, TextTone::ink);
        auto* subtitle = new QLabel;
        // Gives names such as "fast-add-subtitle". redraw() finds the labels by these names and
        // uses the result directly, so the pattern and the lookups must change together.
        subtitle->setObjectName(QStringLiteral("%1-subtitle").arg(QString::fromUtf8(entry.key)));
        subtitle->setWordWrap(true);
        setTextRole(subtitle, TextRole::bodyMedium, TextTone::muted);
        words->addWidget(title);
        words->addWidget(subtitle);
        line->addLayout(words, 1);
        auto* toggle = new PosSwitch;
        // The bare key, which orderSwitch() searches for.
        toggle->setObjectName(QString::fromUtf8(entry.key));
        toggle->setMinimumHeight(48);
        line->addWidget(toggle);
        const QString key = QString::fromUtf8(entry.key);
        const QString on = QString::fromUtf8(entry.on);
        const QString off = QString::fromUtf8(entry.off);
        connect(toggle, &PosSwitch::clicked, this, [this, key, on, off](bool wanted) {
            // With false stored, a tap passes wanted = true, this call puts the switch back to
            // false, and it turns on once the provider reports true. A failed write therefore
            // needs no rollback. `wanted` is a copy, so the redraw does not alter what is written.
            redraw();   // the stored value until the site comes back changed
            SiteService& sites = m_container.read(siteServiceProvider);
            // Only the chosen branch is evaluated, so one write is created per press. Any key
            // other than the first two falls through to the sound alert.
            QCoro::Task<void> write = key == QLatin1String("fast-add") ? sites.updateFastAdd(wanted)
                                      : key == QLatin1String("auto-print-online") ? sites.updateAutoPrintOnlineOrders(wanted)
                                                                                  : sites.updateNewOrderSoundAlert(wanted);
            m_tasks.start(save(std::move(write), wanted ? on : off));
        });
        speed->addWidget(row);
    }
    stack->addWidget(m_orderSpeed);
}

// Members are destroyed in reverse order of declaration, so m_tasks goes before m_consumer, and
// the child widgets follow later in the QWidget destructor.
SalesSetupScreen::~SalesSetupScreen() = default;

// Safe to repeat at any time after construction, as it derives everything from the two providers.
// With the print setup in use the section lists three tiles (combined, tables, appearance),
// otherwise five.
void SalesSetupScreen::redraw()
{
    const AsyncValue<bool> movedValue = m_container.read(printSetupMovedProvider);
    const bool* moved = movedValue.valueOrNull();
    // Without a value the setup counts as not in use, so the older pages stay reachable.
    const bool inUse = moved && *moved;
    m_registersTile->setVisible(!inUse);
    m_printersTile->setVisible(!inUse);
    m_printingTile->subtitleLabel()->setText(
        inUse ? QStringLiteral("Registers, card terminals, printers, receipts and dockets")
              : QStringLiteral("New: what each register prints, and where"));
    // Must mirror the setVisible() calls above: tileTitles() and tile() trust this list and do not
    // ask the widgets whether they are visible.
    m_tiles =
        inUse ? QList<SetupTile*>{m_printingTile} : QList<SetupTile*>{m_registersTile, m_printersTile, m_printingTile};
    m_tiles += m_lastTiles;

    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    m_orderSpeed->setVisible(site.has_value());
    // The section is hidden by now, so the switches and subtitles may keep their last state until
    // a site arrives.
    if (!site)
        return;
    const std::pair<const char*, bool> values[] = {{"fast-add", site->settings.fastAdd},
                                                   {"auto-print-online", site->settings.autoPrintOnlineOrders},
                                                   {"order-sound", site->settings.newOrderSoundAlert}};
    for (const auto& [key, on] : values) {
        PosSwitch* toggle = orderSwitch(QString::fromUtf8(key));
        // Silences the switch for this one setChecked(), so that showing a stored value does not
        // look like user input to a listener. The block ends with each pass of the loop.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
    // Only this subtitle varies with its setting; the two below are the same for on and off.
    findChild<QLabel*>(QStringLiteral("fast-add-subtitle"))
        ->setText(site->settings.fastAdd
                      ? QStringLiteral("Tapping a product puts it on the order at once; its options open beside the order")
                      : QStringLiteral("Tapping a product opens its options; Add puts it on the order"));
    findChild<QLabel*>(QStringLiteral("auto-print-online-subtitle"))
        ->setText(QStringLiteral("Prints the kitchen docket when staff accept an online order (needs a docket printer)."));
    findChild<QLabel*>(QStringLiteral("order-sound-subtitle"))
        ->setText(QStringLiteral("Play a chime when a new online order arrives (mobile only)."));
}

// One route serves both as the tile's destination and, after "setup-", as its object name. The
// router is read from the container at the moment of the tap instead of being held by the tile.
SetupTile* SalesSetupScreen::makeTile(PosIcon icon, const QString& title, const QString& subtitle, AppRoute route)
{
    auto* tile = new SetupTile(posIcon(icon), title, subtitle, route,
                               [this](const QString& name) { m_container.read(appRouterProvider).pushNamed(name); });
    tile->setObjectName(QStringLiteral("setup-") + routeName(route));
    return tile;
}

// Joins the two lists in screen order: five plus four titles normally, three plus four while the
// print setup is in use.
QStringList SalesSetupScreen::tileTitles() const
{
    QStringList titles;
    for (const QList<SetupTile*>* tiles : {&m_tiles, &m_fixedTiles})
        for (SetupTile* shown : *tiles)
            titles << shown->titleLabel()->text();
    return titles;
}

// Needs the exact title and searches only the listed tiles, so "Printers" gives null while the
// print setup is in use, although the hidden widget still exists.
SetupTile* SalesSetupScreen::tile(const QString& title) const
{
    for (const QList<SetupTile*>* tiles : {&m_tiles, &m_fixedTiles})
        for (SetupTile* shown : *tiles)
            if (shown->titleLabel()->text() == title)
                return shown;
    return nullptr;
}

// Searches all descendants by object name. The switches live as long as the screen, so one is
// found even while its section is hidden; an unknown key gives null.
PosSwitch* SalesSetupScreen::orderSwitch(const QString& key) const
{
    return findChild<PosSwitch*>(key);
}

// Both parameters are taken by value so that the coroutine keeps its own copies across the
// suspension, after the click handler has returned.
QCoro::Task<void> SalesSetupScreen::save(QCoro::Task<void> write, QString message)
{
    // Taken before the first suspension and held locally, so that it can be asked afterwards
    // without touching a member of a screen that may have been destroyed.
    const CancellationToken alive = m_tasks.token();
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        // Kept rather than rethrown: success and failure then share the check below, and the error
        // does not reach the handler of m_tasks.
        failure = std::current_exception();
    }
    // The order matters: the token is tested first, so isVisible() is not called on a destroyed
    // screen.
    if (!alive || !isVisible())
        co_return;   // the page is gone: no message, the failure dropped
    SnackBar::showOn(this, failure ? failureAfterLead(QStringLiteral("Could not save: "), failure) : message);
}

}  // namespace brelvo
