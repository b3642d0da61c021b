/*
 * Lets the user choose the lowest staff level for each guarded action and stores the choice
 * through the site service. The dropdowns never hold a pending choice: a pick is put back to the
 * stored level at once, and the new level appears when the watched site changes and redraw() runs.
 * Where the site asks for staff PINs, a level is first checked against the staff list, and the
 * user must confirm one that nobody could meet. Both kinds of change run as tasks on m_tasks and
 * test its token after waiting before they touch the page.
 */
#include "features/settings/ui/staff/permissions_settings_page.h"

#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/permissions/permission_service.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/settings/model/mutable_site.h"
#include "features/settings/services/site_service.h"
#include "features/settings/services/staff_level_gate.h"
#include "features/settings/ui/staff/lockout_warning.h"
#include "utils/error_handlers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Text for one row of the page. Only the description is kept here; the title comes from
// capabilityLabel().
struct PermissionRowText {
    Capability capability;
    const char* description;
};

// The rows in the order shown; changing a price has none.
constexpr PermissionRowText kPermissionRows[] = {
    {Capability::applyDiscount, "Discount a cart or line item"},
    {Capability::voidLineItem, "Swipe-remove or delete an item from a cart"},
    {Capability::voidSale, "Unlock a completed cart or delete a cart"},
    {Capability::refund, "Take a payment when the cart balance is negative"},
    {Capability::noSaleOpenDrawer, "Open the cash drawer outside a sale"},
    {Capability::amendCashup, "Correct the figures on a cashup that is already closed"},
    {Capability::openSettings, "Open the settings pages"},
    {Capability::manageStaff, "Add, edit or remove staff users and permissions"},
    {Capability::viewReports, "View sales reports, dashboards and accounting"},
    {Capability::manageRoster, "Build, change and publish the staff roster, and correct timesheets"},
    {Capability::adjustStock,
     "Adjust a stock number by hand, and finish a stocktake. Counting and wastage stay open to everyone"},
    {Capability::editCost, "Change what something cost you. Receiving a delivery at the invoice price is not this"},
    {Capability::viewPayRates, "See what people are paid. Admin unless you lower it"},
};

// Reduces the staff members to the entries that unsatisfiableBars() takes, in the same order.
QList<StaffEntry> staffEntriesOf(const QList<Staff>& staff)
{
    QList<StaffEntry> entries;
    for (const Staff& member : staff)
        entries.append(member.entry());
    return entries;
}

// "Staff", "Manager", "Admin", and "Superadmin" only while it is the level shown.
void fillLevelChoice(QComboBox* choice, Permissions shown)
{
    // Clearing and refilling changes the current index several times; with signals blocked, nobody
    // listening to the dropdown sees those steps as changes.
    const QSignalBlocker quiet(choice);
    choice->clear();
    // Each item carries its level as an int, which the activated handler casts back, so the order
    // of the items does not matter to the stored value.
    for (Permissions level : {Permissions::staff, Permissions::manager, Permissions::admin})
        choice->addItem(levelName(level), static_cast<int>(level));
    // Superadmin cannot be picked anew from a lower level. When it is the stored level it is
    // listed so that the dropdown can show it, and it drops out at the first refill with another
    // level.
    if (shown == Permissions::superadmin)
        choice->addItem(levelName(Permissions::superadmin), static_cast<int>(Permissions::superadmin));
    // A level that is not in the list gives index -1, which leaves the dropdown with nothing
    // selected.
    choice->setCurrentIndex(choice->findData(static_cast<int>(shown)));
}

}  // namespace

// Adds the "No site selected" page first and the scrolling page second; redraw() relies on those
// being index 0 and 1. The rows must exist before redraw() is called, as it fills the dropdowns
// and sets the banner.
PermissionsSettingsPage::PermissionsSettingsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                                 QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "PermissionsSettingsPage"); })
{
    setObjectName(QStringLiteral("PermissionsSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An empty function for the leading widget is allowed and leaves the bar without one.
    layout->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Permissions"), this));
    m_body = new QStackedWidget;
    layout->addWidget(m_body, 1);

    auto* none = new QLabel(QStringLiteral("No site selected"));
    none->setObjectName(QStringLiteral("permissions-no-site"));
    none->setAlignment(Qt::AlignCenter);
    m_body->addWidget(none);

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    setupIntro(stack);
    setupLevels(stack);
    stack->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, 600));
    m_body->addWidget(scroll);

    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
    // Draws the state as it is now, whether or not the watch has already reported a site.
    redraw();
}

void PermissionsSettingsPage::setupIntro(QVBoxLayout* stack)
{
    auto* lead = new QLabel(QStringLiteral(
        "The LOWEST level allowed to do each thing. Anyone at that level or above can do it, so an Admin can do "
        "everything a Manager can. Actions left on Staff are open to everyone."));
    lead->setWordWrap(true);
    stack->addWidget(lead);
    auto* ladder = new QLabel(QStringLiteral(
        "Staff, then Manager, then Admin - each one adds to the last, it does not swap one set of powers for "
        "another. Somebody below the level is asked for an approving PIN rather than blocked."));
    ladder->setWordWrap(true);
    setTextRole(ladder, TextRole::bodyMedium, TextTone::muted);
    stack->addWidget(ladder);
    // Kept in a member because redraw() shows it only while the site does not ask staff for a PIN.
    // The levels can still be changed during that time.
    m_notEnforced = new StatusBanner(
        StatusTone::info,
        QStringLiteral("None of these are being enforced. This shop does not ask staff for a PIN, so everyone can do "
                       "everything whatever is set here. Choose \"Staff enter their PIN\" under Staff to make these "
                       "take effect."),
        StatusBannerOptions{.icon = StatusIcon::infoCircle});
    m_notEnforced->setObjectName(QStringLiteral("permissions-not-enforced"));
    stack->addWidget(m_notEnforced);
}

// Makes one row for each entry of kPermissionRows and records its dropdown in m_choices, so a new
// entry in that table is enough to get a row that redraw() also keeps up to date.
void PermissionsSettingsPage::setupLevels(QVBoxLayout* stack)
{
    for (const PermissionRowText& text : kPermissionRows) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("permission-row-") + memberName(text.capability));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* title = new QLabel(capabilityLabel(text.capability));
        setTextRole(title, TextRole::bodyLarge);
        auto* subtitle = new QLabel(QString::fromUtf8(text.description));
        subtitle->setWordWrap(true);
        setTextRole(subtitle, TextRole::bodySmall, TextTone::muted);
        words->addWidget(title);
        words->addWidget(subtitle);
        line->addLayout(words, 1);
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("permission-") + memberName(text.capability));
        choice->setMinimumHeight(48);
        const Capability capability = text.capability;
        // Uses activated, which comes from the user's own choice and not from a change made in
        // code, so refilling the dropdown cannot start another store.
        connect(choice, &QComboBox::activated, this, [this, choice, capability](int index) {
            // Read before the refill below, because the index belongs to the items as they were
            // when the user picked.
            const auto picked = static_cast<Permissions>(choice->itemData(index).toInt());
            const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
            // With no site loaded the pick counts as the level shown, so the test below fails and
            // nothing is stored. Otherwise, with Manager stored and Admin picked, shown is
            // Manager: the dropdown goes back to Manager and setLevel() starts with Admin.
            const Permissions shown = site ? shownBarLevel(capability, site->capabilityRequirements) : picked;
            fillLevelChoice(choice, shown);   // the stored level until the new one is stored
            if (picked != shown)
                m_tasks.start(setLevel(capability, picked));
        });
        line->addWidget(choice);
        m_choices.emplace(capability, choice);
        stack->addWidget(row);
    }
    auto* recommended = new QPushButton(posIcon(PosIcon::autoAwesome), QStringLiteral("Apply recommended"));
    recommended->setObjectName(QStringLiteral("permissions-recommended"));
    connect(recommended, &QPushButton::clicked, this, [this] { m_tasks.start(applyRecommended()); });
    stack->addWidget(recommended, 0, Qt::AlignRight);
}

PermissionsSettingsPage::~PermissionsSettingsPage() = default;

// Gives null for a capability that has no row, such as changing a price.
QComboBox* PermissionsSettingsPage::levelChoice(Capability capability) const
{
    const auto found = m_choices.find(capability);
    return found == m_choices.end() ? nullptr : found->second;
}

// Brings the page in line with the loaded site. Without one it only switches to the empty page and
// leaves the dropdowns as they were; they are refilled before they can be seen again.
void PermissionsSettingsPage::redraw()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    m_body->setCurrentIndex(site ? 1 : 0);
    if (!site)
        return;
    m_notEnforced->setVisible(!site->requireStaffAuth);
    for (const auto& [capability, choice] : m_choices)
        fillLevelChoice(choice, shownBarLevel(capability, site->capabilityRequirements));
}

// Runs in up to three steps: check the level against the staff, ask if nobody could meet it, then
// store it. A stored change reaches the dropdown through the site watch, not from here.
QCoro::Task<void> PermissionsSettingsPage::setLevel(Capability capability, Permissions level)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    // The check is skipped when the site asks for no PINs, as no level is enforced then, and for
    // Staff, which leaves the action open to everyone.
    if (site && site->requireStaffAuth && level != Permissions::staff) {
        const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
        if (!alive)
            co_return;
        const CapabilityRequirements bar{{capability, level}};
        if (!unsatisfiableBars(bar, staffEntriesOf(staff)).isEmpty()) {
            // The staff list may take a while to arrive. If the page was hidden meanwhile, the
            // change is dropped without asking, and the old level stays.
            if (!isVisible())
                co_return;
            const bool go = co_await confirmLockoutRisk(bar, this);
            if (!alive || !go)
                co_return;
        }
    }
    // The refusal's text is carried out of the handler because C++ does not allow co_await inside
    // a catch block. Other exceptions are not caught and end up with the handler given to m_tasks.
    std::optional<QString> refusal;
    try {
        QCoro::Task<void> storing = container.read(siteServiceProvider).setCapabilityRequirement(capability, level);
        co_await std::move(storing);
    } catch (const StaffLevelRefusedException& refused) {
        refusal = refused.userMessage();
    }
    // Storing does not depend on the page still being there; only showing the refusal does, as the
    // dialog uses the page as its context.
    if (refusal && alive)
        co_await showAlertDialog(this, QString(), *refusal, std::nullopt, QStringLiteral("OK"));
}

// The same steps as setLevel() for a whole set of levels, with a question before them. Saying yes
// to that question does not replace the lockout warning, which can still stop the change.
QCoro::Task<void> PermissionsSettingsPage::applyRecommended()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<bool> asked = co_await showAlertDialog(
        this, QStringLiteral("Apply recommended levels?"),
        QStringLiteral("Sensitive actions (discounts, voids, refunds, drawer, reports) will require Manager; settings and "
                       "user management will require Admin."),
        QStringLiteral("Cancel"), QStringLiteral("Apply"));
    // A dialog closed without an answer gives an empty optional, which is treated as Cancel.
    if (!alive || asked != true)
        co_return;
    // Read after the first dialog, so the decision to check rests on the site as it is now and not
    // as it was when the button was pressed.
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    if (site && site->requireStaffAuth) {
        const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
        if (!alive)
            co_return;
        const CapabilityRequirements preset = MutableSite::recommendedRequirements();
        CapabilityRequirements unmet;
        // Only the levels nobody could meet go into the warning. If some PIN reaches Manager but
        // none reaches Admin, the Manager actions are left out and only the Admin ones are named.
        // The preset is still applied whole after a yes.
        for (Capability capability : unsatisfiableBars(preset, staffEntriesOf(staff)))
            unmet[capability] = preset.at(capability);
        if (!unmet.empty()) {
            if (!isVisible())
                co_return;
            // A no here leaves all levels unchanged, including those that somebody could meet.
            const bool go = co_await confirmLockoutRisk(unmet, this);
            if (!alive || !go)
                co_return;
        }
    }
    std::optional<QString> refusal;
    try {
        QCoro::Task<void> storing = container.read(siteServiceProvider).applyRecommendedPreset();
        co_await std::move(storing);
    } catch (const StaffLevelRefusedException& refused) {
        refusal = refused.userMessage();
    }
    if (refusal) {
        if (alive)
            co_await showAlertDialog(this, QString(), *refusal, std::nullopt, QStringLiteral("OK"));
        // Ends here after a refusal, so the success message below cannot follow it.
        co_return;
    }
    if (alive && isVisible())
        SnackBar::showOn(this, QStringLiteral("Recommended permission levels applied"));
}

}  // namespace brelvo
