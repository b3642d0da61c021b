/*
 * Shows the staff settings page: how people sign in at the till, a tile that leads to permissions,
 * and the staff list, whose tiles open an edit dialog. The site and staff list providers are
 * watched, and each change makes the redraw methods take a new view() and copy it to the widgets.
 * Edits run as coroutines in m_tasks; userDialog, switchSignIn and deleteMember take its token
 * first and check it after a wait before they touch the page again. deleteMember is started from
 * inside userDialog, and both go through confirmNoLockout before changing a person already on the
 * list.
 */
#include "features/settings/ui/staff/users_page.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/connectivity/staff_sentence.h"
#include "core/permissions/permission_providers.h"
#include "core/permissions/permission_service.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/settings/data/staff_pay_repository.h"
#include "features/settings/model/staff_roster_draft.h"
#include "features/settings/services/site_service.h"
#include "features/settings/services/staff_edit_controller.h"
#include "features/settings/services/staff_level_gate.h"
#include "features/settings/services/users_view.h"
#include "features/settings/ui/settings_page_parts.h"
#include "features/settings/ui/staff/lockout_warning.h"
#include "features/settings/ui/staff/set_pin_dialog.h"
#include "features/settings/ui/staff/staff_roster_section.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Reduces full staff records to the entries that unsatisfiableBars compares, in the same order.
QList<StaffEntry> usersPageEntries(const QList<Staff>& staff)
{
    QList<StaffEntry> entries;
    for (const Staff& member : staff)
        entries.append(member.entry());
    return entries;
}

// A frame that acts as one large button. Labels inside it let mouse events through to the frame,
// while a real button inside, such as the check-in one on a staff tile, takes its own clicks, so
// those do not also run the tap callback.
class UserTileFrame : public QFrame {
public:
    explicit UserTileFrame(std::function<void()> tapped) : m_tapped(std::move(tapped)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must land inside the frame: pressing and then dragging off it cancels the
        // tap, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// The label has no parent yet; the layout it is added to gives it one, so every caller must place
// it.
QLabel* usersText(const QString& text, TextRole role, TextTone tone = TextTone::inherit)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

// Adds one radio button and, when there is a subtitle, a muted note indented below it. The button
// joins the group, which is exclusive by default, so checking one choice clears the others.
QRadioButton* signInChoice(QVBoxLayout* into, QButtonGroup* group, const QString& key, const QString& title,
                           const QString& subtitle)
{
    auto* choice = new QRadioButton(title);
    choice->setObjectName(key);
    choice->setMinimumHeight(48);
    group->addButton(choice);
    into->addWidget(choice);
    if (!subtitle.isEmpty()) {
        auto* note = usersText(subtitle, TextRole::bodySmall, TextTone::muted);
        note->setContentsMargins(28, 0, 0, 4);
        into->addWidget(note);
    }
    return choice;
}

// "25.0" for a whole rate, as it is shown in the field.
QString payRateText(double rate)
{
    QString text = QString::number(rate, 'f', 2);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text;
}

}  // namespace

// An exception that leaves a coroutine started in m_tasks ends up in the handler given here, so
// the coroutines catch only what they want to tell the user themselves.
UsersPage::UsersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "UsersPage"); })
{
    setObjectName(QStringLiteral("UsersPage"));
    // `leading` may be an empty function; the page is then built without a leading widget.
    QVBoxLayout* stack =
        buildSettingsListPage(this, leading ? leading(this) : nullptr, QStringLiteral("Staff"), QStringLiteral("users"));
    stack->setSpacing(6);
    // The setup calls must come before the watches and redraws below, which use the radio buttons,
    // state labels and tile holder made here.
    setupSignIn(stack);
    setupPermissionsTile(stack);

    stack->addWidget(setupList());
    auto* add = new QPushButton(posIcon(PosIcon::add), QStringLiteral("Add new"));
    add->setObjectName(QStringLiteral("users-add"));
    add->setMinimumHeight(48);
    // No member means the dialog adds a new person; a tile passes its own record to edit.
    connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(userDialog(std::nullopt)); });
    stack->addWidget(add, 0, Qt::AlignLeft);
    stack->addStretch(1);

    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redrawSignIn(); });
    m_consumer.watch(staffListFutureProvider, [this](const AsyncValue<QList<Staff>>&) { redrawList(); });
    // Draws once from whatever the providers hold now, so the page has a state to show, loading
    // included, without waiting for a change.
    redrawSignIn();
    redrawList();
}

void UsersPage::setupSignIn(QVBoxLayout* stack)
{
    stack->addWidget(usersText(QStringLiteral("Before using the till"), TextRole::titleMedium));
    auto* group = new QButtonGroup(this);
    m_none = signInChoice(stack, group, QStringLiteral("sign-in-none"), QStringLiteral("Nothing: anyone can use it"), {});
    m_pick = signInChoice(stack, group, QStringLiteral("sign-in-pick"), QStringLiteral("Staff tap their name"),
                          QStringLiteral("Each order shows who took it. No PINs, so staff levels below are not checked."));
    m_pin = signInChoice(stack, group, QStringLiteral("sign-in-pin"), QStringLiteral("Staff enter their PIN"),
                         QStringLiteral("Each order shows who took it, and staff levels decide who can give discounts and more."));
    // Turns a click into the two flags that setStaffSignIn takes: nothing is (false, false),
    // tapping a name is (true, false) and a PIN is (false, true). The button already shows the new
    // choice when this runs, so it is put back first.
    const auto choose = [this](bool pick, bool pin) {
        redrawSignIn();   // the stored choice until the site comes back changed
        m_tasks.start(switchSignIn(pick, pin));
    };
    // Connected to clicked, not toggled: setChecked in redrawSignIn emits toggled but not clicked,
    // so redrawing never starts another switch.
    connect(m_none, &QRadioButton::clicked, this, [choose] { choose(false, false); });
    connect(m_pick, &QRadioButton::clicked, this, [choose] { choose(true, false); });
    connect(m_pin, &QRadioButton::clicked, this, [choose] { choose(false, true); });
}

void UsersPage::setupPermissionsTile(QVBoxLayout* stack)
{
    auto* permissions = new UserTileFrame([this] {
        m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::settingsPermissions));
    });
    permissions->setObjectName(QStringLiteral("users-permissions"));
    permissions->setCursor(Qt::PointingHandCursor);
    permissions->setMinimumHeight(60);
    auto* permissionsLine = new QHBoxLayout(permissions);
    auto* lock = new QLabel;
    lock->setPixmap(posIcon(PosIcon::lock).pixmap(24, 24));
    permissionsLine->addWidget(lock);
    auto* permissionsWords = new QVBoxLayout;
    permissionsWords->addWidget(usersText(QStringLiteral("Permissions"), TextRole::bodyLarge));
    permissionsWords->addWidget(usersText(QStringLiteral("Set the staff level required for sensitive actions"),
                                          TextRole::bodySmall, TextTone::muted));
    permissionsLine->addLayout(permissionsWords, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(posIcon(PosIcon::chevronRight).pixmap(24, 24));
    permissionsLine->addWidget(chevron);
    stack->addWidget(permissions);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    stack->addWidget(divider);
}

UsersPage::~UsersPage() = default;

// Finds a tile by the object name userTile gave it, and returns null when nobody with that id is
// listed.
QWidget* UsersPage::row(const QString& staffId) const
{
    return findChild<QWidget*>(QStringLiteral("staff-row-") + staffId);
}

// Worked out anew on each call from the current provider values, so two calls around a wait can
// differ.
UsersView UsersPage::view() const
{
    return UsersView::of(loadedSite(m_container.read(currentSiteProvider)), m_container.read(staffListFutureProvider));
}

void UsersPage::redrawSignIn()
{
    // Any sign-in mode other than PIN or name picking, including what the view gives while no site
    // is loaded, falls to one of these three buttons, with "Nothing" as the last resort.
    const UsersView view = this->view();
    QRadioButton* chosen = view.signIn == StaffSignIn::pin        ? m_pin
                           : view.signIn == StaffSignIn::pickName ? m_pick
                                                                  : m_none;
    chosen->setChecked(true);
}

// Puts the loading text, the failure text, the empty state and the tiles in one column. All are
// built once, and redrawList shows or hides the first three.
QWidget* UsersPage::setupList()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_loading = usersText(QStringLiteral("Loading…"), TextRole::bodyMedium, TextTone::muted);
    column->addWidget(m_loading);
    m_failed = usersText(QString(), TextRole::bodyMedium, TextTone::danger);
    column->addWidget(m_failed);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("users-empty"));
    {
        auto* centred = new QVBoxLayout(m_empty);
        auto* icon = new QLabel;
        icon->setPixmap(posIcon(PosIcon::person, TextTone::muted).pixmap(80, 80));
        icon->setAlignment(Qt::AlignCenter);
        centred->addWidget(icon);
        auto* heading = usersText(QStringLiteral("No Users Added"), TextRole::titleLarge);
        heading->setAlignment(Qt::AlignCenter);
        centred->addWidget(heading);
        auto* line = usersText(QStringLiteral("Add staff users to enable individual logins and track sales by person"),
                               TextRole::bodyMedium, TextTone::muted);
        line->setAlignment(Qt::AlignCenter);
        centred->addWidget(line);
        auto* first = new QPushButton(posIcon(PosIcon::add), QStringLiteral("Add Your First User"));
        first->setObjectName(QStringLiteral("users-add-first"));
        connect(first, &QPushButton::clicked, this, [this] { m_tasks.start(userDialog(std::nullopt)); });
        centred->addWidget(first, 0, Qt::AlignHCenter);
    }
    column->addWidget(m_empty);
    auto* tiles = new QWidget;
    auto* rows = new QVBoxLayout(tiles);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Made here because it needs the layout that the tiles go into; redrawList dereferences it, so
    // it must be filled before the first redraw.
    m_tiles.emplace(rows);
    column->addWidget(tiles);
    return list;
}

void UsersPage::redrawList()
{
    const UsersView view = this->view();
    m_loading->setVisible(view.loading);
    m_failed->setVisible(view.loadFailure != nullptr);
    // The text is written only when there is a failure; otherwise the label is hidden and its old
    // words do not matter.
    if (view.loadFailure)
        m_failed->setText(staffSentence(view.loadFailure, QStringLiteral("Could not load the staff."), lcSettings()));
    m_empty->setVisible(view.empty);
    // Tiles are matched to people by staff id, and the callback builds a tile for a record that
    // needs one.
    m_tiles->set(view.staff, &Staff::id, [this](const Staff& member) { return userTile(member); });
}

// Builds one row: icon, username, full name, level badge and contact line, plus the check-in
// button. Someone not enabled gets a muted icon, a struck-through username and no check-in button.
QWidget* UsersPage::userTile(const Staff& member)
{
    // The record is captured by value, so the tile does not depend on the list it came from, and
    // the dialog opens on the record the tile was built with.
    auto* tile = new UserTileFrame([this, member] { m_tasks.start(userDialog(member)); });
    tile->setObjectName(QStringLiteral("staff-row-") + member.id);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(56);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(posIcon(PosIcon::person, member.enabled ? TextTone::inherit : TextTone::muted).pixmap(24, 24));
    line->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = new QHBoxLayout;
    auto* username = usersText(member.username, TextRole::bodyLarge);
    username->setObjectName(QStringLiteral("staff-username"));
    // A fixed width makes the full names start at the same place in every row, however long the
    // usernames are.
    username->setFixedWidth(140);
    if (!member.enabled) {
        QFont struck = username->font();
        struck.setStrikeOut(true);
        username->setFont(struck);
    }
    title->addWidget(username);
    title->addWidget(usersText(member.name.value_or(QString()), TextRole::bodyLarge));
    // Plain staff get no badge, so only the raised levels stand out; superadmin also has a tone of
    // its own.
    if (member.level() != Permissions::staff) {
        auto* badge = new QLabel(levelName(member.level()));
        badge->setObjectName(QStringLiteral("staff-level"));
        setTextRole(badge, TextRole::labelMedium,
                    member.level() == Permissions::superadmin ? TextTone::statusActionRequired : TextTone::statusNeutral);
        badge->setContentsMargins(6, 2, 6, 2);
        badge->setFrameShape(QFrame::StyledPanel);
        title->addSpacing(8);
        title->addWidget(badge);
    }
    title->addStretch(1);
    words->addLayout(title);
    const QString phone = member.phone.value_or(QString());
    const QString email = member.email.value_or(QString());
    // Phone and email appear as a pair. With only an email, the phone label stays with nothing
    // after it, and its fixed width of 170 keeps the email in the same column as in other rows.
    if (!phone.isEmpty() || !email.isEmpty()) {
        auto* contact = new QHBoxLayout;
        auto* ph = usersText(QStringLiteral("Ph: ") + phone, TextRole::bodySmall, TextTone::muted);
        ph->setFixedWidth(140 + 30);
        contact->addWidget(ph);
        contact->addWidget(usersText(QStringLiteral("Em: ") + email, TextRole::bodySmall, TextTone::muted), 1);
        words->addLayout(contact);
    }
    line->addLayout(words, 1);
    if (member.enabled) {
        auto* timer = new QToolButton;
        timer->setObjectName(QStringLiteral("staff-checkin"));
        timer->setIcon(posIcon(PosIcon::timeClock));
        timer->setToolTip(QStringLiteral("Check-in/out"));
        connect(timer, &QToolButton::clicked, this, [this, member] {
            m_tasks.start(showStaffCheckinDialog(m_container, this, member));
        });
        line->addWidget(timer);
    }
    return tile;
}

// Answers whether a change to one person may go ahead. `after` is that person as they would be, or
// empty when they are being deleted. It asks only if the change itself leaves a capability that
// nobody can meet any more, and true means go on.
QCoro::Task<bool> UsersPage::confirmNoLockout(std::optional<Staff> after, QString changedId, QWidget* over,
                                              QString confirmText)
{
    // The widget can be destroyed while this waits, and the page with it. The pointer clears
    // itself, and nothing after the first wait uses a member of the page.
    QPointer<QWidget> shown(over);
    ProviderContainer& container = m_container;
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    // With no site loaded, or one that does not require staff to sign in, the levels cannot shut
    // anyone out here, so there is nothing to ask.
    if (!site || !site->requireStaffAuth)
        co_return true;
    CapabilityRequirements bars;
    // Capabilities open to plain staff are left out, since they set no raised level that could go
    // unmet. If none remain, the staff list is not even waited for.
    for (const auto& [capability, level] : site->capabilityRequirements)
        if (level != Permissions::staff)
            bars[capability] = level;
    if (bars.empty())
        co_return true;
    // Waits for a list that is still loading. If it cannot be had, the exception leaves through
    // the caller too, so the save or delete stops before it writes.
    const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
    QList<StaffEntry> before = usersPageEntries(staff);
    QList<StaffEntry> changed;
    // The list as it would be: the changed person is taken out by id and, unless deleted, added
    // back in the new form. Someone not yet listed would simply be added.
    for (const StaffEntry& entry : before)
        if (entry.id != changedId)
            changed.append(entry);
    if (after)
        changed.append(after->entry());
    // Bars that were unmet before are not blamed on this change. If A is unmet both before and
    // after, and B only after, the warning names B alone; if only A is unmet, the answer is true
    // at once.
    const QList<Capability> wasUnmet = unsatisfiableBars(bars, before);
    CapabilityRequirements newlyUnmet;
    for (Capability capability : unsatisfiableBars(bars, changed))
        if (!wasUnmet.contains(capability))
            newlyUnmet[capability] = bars.at(capability);
    if (newlyUnmet.empty())
        co_return true;
    // The question needs a visible window. Without one nobody can agree, so the answer is no.
    if (!shown || !shown->isVisible())
        co_return false;
    co_return co_await confirmLockoutRisk(newlyUnmet, shown, confirmText);
}

// Adds a person when `member` is empty and edits them otherwise. It collects what the form needs,
// builds and awaits the dialog, runs the checks one by one, then writes the staff record and after
// it the pay rate.
QCoro::Task<void> UsersPage::userDialog(std::optional<Staff> member)
{
    // Taken before the first wait, while the page surely exists; after a wait it tells whether
    // `this` may still be used.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // Shared with the roster section, which changes it in place. The save reads it after the
    // dialog has closed, when the section may be gone.
    auto draft = std::make_shared<StaffRosterDraft>(StaffRosterDraft::from(member));
    const QList<Staff>* listed = container.read(staffListFutureProvider).valueOrNull();
    // The form does not wait for the staff list: if none is loaded yet, it opens without role
    // names from the site.
    const QStringList siteRoles = listed ? siteRoleNames(*listed) : QStringList();
    // Decided once, so the pay field and the pay write at the end always agree. Rates are not even
    // requested for someone who may not see them.
    const bool payShown = container.read(permissionServiceProvider).canViewPayRates();
    std::optional<StaffPay> storedPay;
    if (payShown && member) {
        const QMap<QString, StaffPay> rates = co_await settledValue(container, staffPayRatesProvider);
        // Empty means no rate is on record, which is not the same as a rate of 0: the save removes
        // a record only where there was one.
        if (rates.contains(member->id))
            storedPay = rates.value(member->id);
    }
    // The wait for the rates may have outlasted the page, or the user may have left it; a dialog
    // must not open over another page.
    if (!alive || !isVisible())
        co_return;

    // The dialog deletes itself on closing, so whatever the save needs later lives in shared
    // objects and not in its widgets.
    auto* dialog = new QDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("user-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, member ? QStringLiteral("Edit user") : QStringLiteral("Add new user"), 480);
    QVBoxLayout* form = frame.content;
    form->addWidget(usersText(QStringLiteral("User access"), TextRole::titleMedium));

    // This helper and the next capture by reference, which holds because they are called only
    // while the form is being built, before the coroutine waits again.
    const auto field = [&](const QString& label, const QString& hint, const QString& key, const QString& text) {
        form->addWidget(setupFieldLabel(label));
        auto* edit = new QLineEdit(text);
        edit->setObjectName(key);
        edit->setPlaceholderText(hint);
        form->addWidget(edit);
        return edit;
    };
    // Stays hidden until Save finds its field empty.
    const auto problemLine = [&](const QString& key) {
        auto* line = usersText(QStringLiteral("Can't be empty"), TextRole::bodySmall, TextTone::danger);
        line->setObjectName(key);
        line->hide();
        form->addWidget(line);
        return line;
    };
    QLineEdit* username = field(QStringLiteral("Username"), QStringLiteral("The name shown on the till"),
                                QStringLiteral("user-username"), member ? member->username : QString());
    QLabel* usernameProblem = problemLine(QStringLiteral("user-username-problem"));
    // A new person starts enabled and gets no switch; it is offered only when editing.
    auto enabled = std::make_shared<bool>(member ? member->enabled : true);
    if (member) {
        auto* line = new QHBoxLayout;
        auto* word = usersText(*enabled ? QStringLiteral("Enabled") : QStringLiteral("Not enabled"), TextRole::bodyMedium);
        auto* toggle = new PosSwitch;
        toggle->setObjectName(QStringLiteral("user-enabled"));
        toggle->setMinimumHeight(48);
        toggle->setToolTip(QStringLiteral("Enable staff pin access"));
        toggle->setChecked(*enabled);
        QObject::connect(toggle, &PosSwitch::toggled, dialog, [enabled, word](bool on) {
            *enabled = on;
            word->setText(on ? QStringLiteral("Enabled") : QStringLiteral("Not enabled"));
        });
        line->addWidget(word);
        line->addWidget(toggle);
        line->addStretch(1);
        form->addLayout(line);
    }
    QLineEdit* initials = field(QStringLiteral("Initials for avatar display"), QStringLiteral("Initials avatar display"),
                                QStringLiteral("user-initials"), member ? member->initials.value_or(QString()) : QString());
    QLabel* initialsProblem = problemLine(QStringLiteral("user-initials-problem"));
    // Only a PIN chosen in this dialog is sent; the stored one stays as its hash.
    auto newPin = std::make_shared<std::optional<QString>>();
    auto* pinButton = new QPushButton(QStringLiteral("Pin code"));
    pinButton->setObjectName(QStringLiteral("user-pin"));
    QObject::connect(pinButton, &QPushButton::clicked, dialog, [this, &container, dialog, newPin] {
        // A coroutine lambda reads its captures from the closure object, so the closure itself is
        // handed to start and not just the task it would return. The guarded pointer covers the
        // user dialog ending while the PIN dialog is open.
        m_tasks.start([&container, dialog = QPointer<QDialog>(dialog), newPin]() -> QCoro::Task<void> {
            const std::optional<QString> chosen = co_await showSetPinCodeDialog(dialog, container);
            // Cancelling, or coming back with nothing, keeps a PIN chosen earlier in this dialog.
            if (chosen && !chosen->isEmpty())
                *newPin = chosen;
        });
    });
    form->addWidget(pinButton, 0, Qt::AlignLeft);

    auto level = std::make_shared<Permissions>(member ? member->level() : Permissions::staff);
    form->addWidget(setupFieldLabel(QStringLiteral("Permission level")));
    auto* levelChoice = new QComboBox;
    levelChoice->setObjectName(QStringLiteral("user-level"));
    // Superadmin is listed only while it is the chosen level. Opening a superadmin shows four
    // entries; picking manager refills the list with three, so superadmin cannot be picked again
    // in this dialog.
    const auto fillLevels = [levelChoice, level] {
        // Clearing and refilling moves the current index several times; listeners should not hear
        // of those steps.
        const QSignalBlocker quiet(levelChoice);
        levelChoice->clear();
        for (Permissions offered : {Permissions::staff, Permissions::manager, Permissions::admin})
            levelChoice->addItem(levelName(offered), static_cast<int>(offered));
        if (*level == Permissions::superadmin)
            levelChoice->addItem(levelName(Permissions::superadmin), static_cast<int>(Permissions::superadmin));
        levelChoice->setCurrentIndex(levelChoice->findData(static_cast<int>(*level)));
    };
    fillLevels();
    // activated comes only from the user's own choice, so the refill does not call this again. The
    // level is stored first because fillLevels selects the entry from it.
    QObject::connect(levelChoice, &QComboBox::activated, dialog, [levelChoice, level, fillLevels](int index) {
        *level = static_cast<Permissions>(levelChoice->itemData(index).toInt());
        fillLevels();
    });
    form->addWidget(levelChoice);

    form->addWidget(usersText(QStringLiteral("Contact info (optional)"), TextRole::titleMedium));
    QLineEdit* fullName = field(QStringLiteral("Full name"), QStringLiteral("Full name"), QStringLiteral("user-name"),
                                member ? member->name.value_or(QString()) : QString());
    QLineEdit* phone = field(QStringLiteral("Phone"), QStringLiteral("Phone number"), QStringLiteral("user-phone"),
                             member ? member->phone.value_or(QString()) : QString());
    QLineEdit* email = field(QStringLiteral("Email"), QStringLiteral("Email address"), QStringLiteral("user-email"),
                             member ? member->email.value_or(QString()) : QString());
    form->addWidget(new StaffRosterSection(draft, siteRoles, container.read(clockProvider)));
    // Stays null when pay is hidden; the code that gathers the typed text checks for that.
    QLineEdit* payRate = nullptr;
    if (payShown) {
        form->addWidget(usersText(QStringLiteral("Pay"), TextRole::titleMedium));
        form->addWidget(usersText(QStringLiteral("Only people allowed to see pay rates can see this, and nobody sees it on "
                                                 "the till. Leave it empty if you would rather not record one."),
                                  TextRole::bodySmall, TextTone::muted));
        // A stored rate of 0 or less shows as an empty field, just like no rate at all.
        payRate = field(QStringLiteral("Rate per hour"), QStringLiteral("Not recorded"), QStringLiteral("user-pay"),
                        storedPay && storedPay->rate > 0 ? payRateText(storedPay->rate) : QString());
        payRate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The sign is a child label laid over the field, and the left text margin keeps typed
        // digits clear of it.
        auto* dollar = new QLabel(QStringLiteral("$"));
        payRate->setTextMargins(14, 0, 0, 0);
        dollar->setParent(payRate);
        dollar->move(4, 8);
    }

    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("user-delete"));
    remove->setIcon(posIcon(PosIcon::trash));
    remove->setToolTip(QStringLiteral("Delete"));
    if (member) {
        frame.actions->insertWidget(0, remove);
        QObject::connect(remove, &QToolButton::clicked, dialog,
                         [this, member, dialog] { m_tasks.start(deleteMember(*member, dialog)); });
    } else {
        // The button was never placed in a layout and has no parent, so nothing else would delete
        // it.
        remove->deleteLater();
    }
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("user-cancel"), SetupButtonLook::text);
    auto* save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("user-save"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Both fields are checked on each press, so both messages can show together, and one
    // disappears once its field is filled. The dialog is accepted only when neither is empty.
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const bool nameMissing = username->text().isEmpty();
        const bool initialsMissing = initials->text().isEmpty();
        usernameProblem->setVisible(nameMissing);
        initialsProblem->setVisible(initialsMissing);
        if (!nameMissing && !initialsMissing)
            dialog->accept();
    });
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(save);
    // Focus is set on the next turn of the event loop, when the dialog can be on screen. With the
    // field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, username, [username] { username->setFocus(); });

    struct Typed {
        QString username, initials, name, phone, email, pay;
    };
    // Filled at the moment of acceptance, while the fields still exist; the rest of the save reads
    // only this copy.
    auto typed = std::make_shared<Typed>();
    QObject::connect(dialog, &QDialog::accepted, username, [=] {
        *typed = Typed{username->text(), initials->text(), fullName->text(), phone->text(), email->text(),
                       payRate ? payRate->text() : QString()};
    });
    // Nothing of the page is touched before its token is checked, so the form may end with its window.
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
    // Ends on cancel, on Delete, which rejects the dialog, and when the dialog ended without an
    // answer. The token is tested before isVisible() because that call needs a living page.
    if (!answer || !alive || *answer != QDialog::Accepted || !isVisible())
        co_return;

    // The save: any stop leaves everything stored as it was.
    StaffEditController& controller = container.read(staffEditControllerProvider);
    const QString newName = typed->username.trimmed();
    // The name is checked against the list as it stands: a list still loading is waited for,
    // one that cannot be had says why.
    bool unique = false;
    // C++ does not allow co_await inside a catch handler, so the error is kept here and the alert
    // is shown after the block.
    std::exception_ptr unchecked;
    try {
        co_await settledValue(container, staffListFutureProvider);
        // Asked only once the list has settled. The member goes along so that the check knows
        // whose name this is when editing.
        unique = controller.isUsernameUnique(member, newName);
    } catch (...) {
        unchecked = std::current_exception();
    }
    if (!alive)
        co_return;
    if (unchecked) {
        co_await showAlertDialogOrItsEnd(this, QString(),
                                         staffSentence(unchecked, QStringLiteral("Could not save ") + newName + u'.',
                                                       lcSettings()),
                                         std::nullopt, QStringLiteral("OK"));
        co_return;
    }
    if (!unique) {
        co_await showAlertDialogOrItsEnd(this, QString(), QStringLiteral("Name already exists: ") + newName, std::nullopt,
                                 QStringLiteral("OK"));
        co_return;
    }
    const StaffEditor editor = currentStaffEditor(container);
    const bool enforced = container.read(permissionServiceProvider).enforced;
    // A new person is judged as if they rose from plain staff, so adding a manager is weighed as
    // staff to manager. A refusal carries its own text and ends the save.
    if (const std::optional<QString> refusal = staffLevelRefusal(
            editor, enforced, member ? std::optional(member->id) : std::nullopt,
            member ? member->level() : Permissions::staff, *level)) {
        co_await showAlertDialogOrItsEnd(this, QString(), *refusal, std::nullopt, QStringLiteral("OK"));
        co_return;
    }
    // Only an edit can take a level, a PIN or access away from the site; adding someone removes
    // nobody, so no question is asked.
    if (member) {
        // Holds just the changes that matter to the lockout check. The PIN is set only if one was
        // chosen, so otherwise the copy keeps the one it has.
        StaffChanges changes{.enabled = *enabled, .permissions = QList<Permissions>{*level}};
        if (*newPin)
            changes.pin = **newPin;
        const bool go = co_await confirmNoLockout(member->copyWith(changes), member->id, this);
        if (!alive || !go)
            co_return;
    }
    // The last check before anything is written. A problem in the availability stops the whole
    // save, even when the page is hidden and the alert cannot be shown.
    if (const std::optional<QString> problem = draft->problem()) {
        if (alive && isVisible())
            co_await showAlertDialogOrItsEnd(this, QStringLiteral("Availability"), *problem, std::nullopt, QStringLiteral("OK"));
        co_return;
    }
    // Employment type and hour limit each travel with a clear flag, set exactly when the draft has
    // no value: a limit of 38 goes with clearMaxHours false, no limit with true. The PIN stays
    // empty unless one was chosen here.
    StaffEdit edit{.staff = member,
                   .username = typed->username,
                   .name = typed->name,
                   .initials = typed->initials,
                   .email = typed->email,
                   .phone = typed->phone,
                   .pin = *newPin,
                   .enabled = *enabled,
                   .onRoster = draft->onRoster,
                   .permissions = QList<Permissions>{*level},
                   .roles = draft->roles,
                   .employmentType = draft->employmentType,
                   .clearEmploymentType = !draft->employmentType,
                   .maxHoursPerWeek = draft->maxHoursPerWeek,
                   .clearMaxHours = !draft->maxHoursPerWeek,
                   .availability = draft->availability,
                   .availabilityExceptions = draft->availabilityExceptions};
    // Must come before the pay step: the rate is stored under the saved record's id, which a new
    // person does not have until now.
    const std::optional<Staff> saved = co_await controller.upsertStaff(std::move(edit));
    if (!alive)
        co_return;
    // No record back means failure, and the reason is read from the controller's state. The
    // message uses the known display name when editing and the typed name when adding.
    if (!saved) {
        const std::exception_ptr failure = controller.state().error;
        const QString shownName = member ? member->displayName() : newName;
        co_await showAlertDialogOrItsEnd(this, QString(),
                                         staffSentence(failure, QStringLiteral("Could not save ") + shownName + u'.',
                                                       lcSettings()),
                                         std::nullopt, QStringLiteral("OK"));
        co_return;
    }
    // Someone who may not see pay never saw the field, so a stored rate must not be touched on
    // their behalf.
    if (!payShown)
        co_return;
    bool number = false;
    // An empty field does not parse and so counts as 0. "32.5" stores 32.5 per hour; an empty
    // field removes the stored rate if there was one and otherwise writes nothing.
    double rate = typed->pay.trimmed().toDouble(&number);
    if (!number)
        rate = 0;
    StaffPayRepository& pay = container.read(staffPayRepositoryProvider);
    if (rate > 0)
        co_await pay.upsert(StaffPay{.staffId = saved->id, .rate = rate, .unit = PayUnit::hour});
    else if (storedPay)
        co_await pay.remove(saved->id);
    // The cached rates are now out of date; dropping them makes the next dialog load them again.
    if (alive)
        container.invalidate(staffPayRatesProvider);
}

// A switch the level rules refuse (PINs off, below Admin) is said, and the choice stays as stored.
QCoro::Task<void> UsersPage::switchSignIn(bool pick, bool pin)
{
    const CancellationToken alive = m_tasks.token();
    // Kept outside the try block because the alert has to be awaited after the handler. Errors
    // other than a level refusal are not caught here and go to the handler set in the constructor.
    std::optional<QString> refusal;
    try {
        QCoro::Task<void> switching = m_container.read(siteServiceProvider).setStaffSignIn(pick, pin);
        co_await std::move(switching);
    } catch (const StaffLevelRefusedException& refused) {
        refusal = refused.userMessage();
    }
    // Success needs no more work: the watch on the site redraws the choice when the changed site
    // arrives.
    if (!alive || !refusal)
        co_return;
    redrawSignIn();
    co_await showAlertDialogOrItsEnd(this, QString(), *refusal, std::nullopt, QStringLiteral("OK"));
}

// The record is taken by value and so lives in the coroutine, whatever happens to the tile or the
// dialog it came from. `dialog` must be a QDialog, as it is cast to one below.
QCoro::Task<void> UsersPage::deleteMember(Staff member, QWidget* dialog)
{
    const CancellationToken alive = m_tasks.token();
    QPointer<QWidget> shown(dialog);
    ProviderContainer& container = m_container;
    const std::optional<bool> sure = co_await showAlertDialogOrItsEnd(dialog, QStringLiteral("Are you sure?"), std::nullopt,
                                                              QStringLiteral("Cancel"), QStringLiteral("Delete"));
    // The answer may be empty as well as false, when the alert ended without a choice; only a
    // plain yes goes on.
    if (!alive || sure != true || !shown)
        co_return;
    // No `after` record: the check looks at the list without this person. A warning would appear
    // over the user dialog, which is still open.
    const bool go = co_await confirmNoLockout(std::nullopt, member.id, shown, QStringLiteral("Delete anyway"));
    if (!alive || !go)
        co_return;
    // Closing with reject gives the waiting userDialog an answer other than Accepted, so it ends
    // without saving the person being deleted. The pointer is tested again because the dialog may
    // have closed during the question.
    if (shown)
        static_cast<QDialog*>(shown.data())->reject();
    StaffEditController& controller = container.read(staffEditControllerProvider);
    co_await controller.deleteStaff(member);
    // Failure is read from the controller's status, not from a result. After success there is
    // nothing to say, as the staff list watch redraws the rows when the list changes.
    if (!alive || controller.state().status != StaffEditController::Status::failed)
        co_return;
    co_await showAlertDialogOrItsEnd(this, QString(),
                                     staffSentence(controller.state().error,
                                                   QStringLiteral("Could not delete ") + member.displayName() + u'.',
                                                   lcSettings()),
                                     std::nullopt, QStringLiteral("OK"));
}

}  // namespace brelvo
