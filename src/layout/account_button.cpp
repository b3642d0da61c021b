/*
 * Draws the round staff button and turns the rows of its pop-up into running actions. A watch on
 * the current staff stream keeps m_staff fresh for painting, while the rows are worked out from
 * the site each time a menu is built. A triggered row goes through activate() to the coroutine
 * runAccountAction, and its task is handed to the container's app tasks instead of being awaited
 * here. The coroutine is a free function so that its frame never holds the button.
 */
#include "layout/account_button.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/app_tasks.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/auth/services/authentication_service.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "layout/confirm_sign_out.h"
#include "layout/site_change.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace brelvo {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added action. The return after it serves only a value outside the enumeration.
PosIcon iconFor(AccountAction action)
{
    switch (action) {
    case AccountAction::lockNow: return PosIcon::lock;
    case AccountAction::checkInOut: return PosIcon::timeClock;
    case AccountAction::changeSite: return PosIcon::swap;
    case AccountAction::myAccount: return PosIcon::person;
    case AccountAction::signOut: return PosIcon::logout;
    }
    return PosIcon::person;
}

// Holds only what outlives the button: the container, and the window for dialogs.
QCoro::Task<void> runAccountAction(ProviderContainer& container, QPointer<QWidget> window, AccountAction action)
{
    // The window pointer and the action are taken by value and live in the coroutine frame, but
    // the container is a reference and must outlive the task. window.data() yields null once the
    // window has been destroyed.
    switch (action) {
    case AccountAction::lockNow: {
        // The member is signed out, and audited, before the lock asks for the next one.
        container.read(currentStaffIdProvider.notifier()).set(std::nullopt);
        PinCodeOptions lock{.lock = true, .byRequest = true, .debugCallerInfo = QStringLiteral("HomeAppBar.lockNow")};
        // The task is named before it is awaited, here and in the cases below, so that no
        // temporary with a destructor sits inside a co_await expression.
        QCoro::Task<std::optional<bool>> locking = showPinCodeDialog(container, window.data(), std::move(lock));
        co_await locking;
        co_return;
    }
    case AccountAction::checkInOut: {
        QCoro::Task<void> checking = showStaffCheckinDialog(container, window.data());
        co_await checking;
        co_return;
    }
    case AccountAction::changeSite: {
        QCoro::Task<void> leaving = leaveCurrentSite(container);
        co_await leaving;
        co_return;
    }
    case AccountAction::myAccount:
        container.read(appRouterProvider).pushNamed(routeName(AppRoute::account));
        co_return;
    case AccountAction::signOut: {
        AuthenticationService& auth = container.read(authenticationServiceProvider);
        // The callback refers to the service without owning it, so the service must stay alive for
        // as long as the confirmation may still call it.
        QCoro::Task<void> confirming = confirmSignOut(window.data(), [&auth] { return auth.signOut(); });
        co_await confirming;
        co_return;
    }
    }
}

}  // namespace

AccountButton::AccountButton(ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent), m_consumer(container)
{
    setObjectName(QStringLiteral("accountButton"));
    setToolTip(QStringLiteral("User actions"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
    m_consumer.watch(currentStaffStreamProvider, [this](const AsyncValue<std::optional<Staff>>& staff) {
        // Two kinds of empty meet here: without a value from the stream the pointer is null, and a
        // value may itself hold no member. Both leave m_staff empty, and the repaint then shows
        // the person icon.
        const std::optional<Staff>* member = staff.valueOrNull();
        m_staff = member ? *member : std::nullopt;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &AccountButton::openMenu);
}

std::optional<QString> AccountButton::initials() const
{
    return m_staff ? m_staff->initialsOrDefault() : std::nullopt;
}

QList<AccountMenuRow> AccountButton::rows() const
{
    // Read at the moment of the call, not watched. Without a loaded site the condition is false,
    // so "Lock now" is left out.
    const std::optional<Site> site = loadedSite(m_consumer.container().read(currentSiteProvider));
    return accountMenuRows(site && site->staffMustIdentify());
}

QMenu* AccountButton::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("accountMenu"));
    menu->setProperty("rows", "touch");
    for (const AccountMenuRow& row : rows()) {
        QAction* entry = menu->addAction(posIcon(iconFor(row.action), TextTone::ink), row.title);
        entry->setData(static_cast<int>(row.action));
        const AccountAction action = row.action;
        // The button is the connection's context, so entries of a menu parented elsewhere stop
        // doing anything once the button is destroyed. The action is captured by value because
        // `row` ends with the loop.
        connect(entry, &QAction::triggered, this, [this, action] {
            m_consumer.container()
                .read(appTasksProvider)
                .start(reportingFailure(activate(action), QPointer<QWidget>(window()), "AccountButton"));
        });
    }
    return menu;
}

QCoro::Task<void> AccountButton::activate(AccountAction action)
{
    // A plain function that passes the inner task on. Were it a coroutine itself, its frame would
    // keep `this`, which may be gone before the action ends.
    return runAccountAction(m_consumer.container(), QPointer<QWidget>(window()), action);
}

void AccountButton::openMenu()
{
    QMenu* menu = buildMenu(this);
    // Each press builds a new menu with the button as parent; without this attribute closed menus
    // would pile up until the button is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opens under the button, its trailing edge on the button's, since the button ends the bar.
    const QSize wanted = menu->sizeHint();
    // For a menu 200 wide, x is 48 - 200 = -152 in the button's coordinates, so the menu spans
    // -152 to 48 and ends flush with the button.
    menu->popup(mapToGlobal(QPoint(width() - wanted.width(), height())));
}

void AccountButton::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // On a bar of the page's own colour the accent stands out; on a dark bar a veil of its ink.
    QColor face = t.accentOnBar();
    if (t.bar != t.canvas) {
        face = t.barInk;
        face.setAlphaF(0.25);
    }
    // A 32 face in a 48 button leaves 8 on each side, so the press area is larger than the visible
    // circle.
    const QRectF circle((width() - kFace) / 2.0, (height() - kFace) / 2.0, kFace, kFace);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawEllipse(circle);
    if (const std::optional<QString> letters = initials()) {
        painter.setFont(textFont(TextRole::labelMedium, font(), QFont::Bold));
        painter.setPen(t.surface);
        painter.drawText(circle, Qt::AlignCenter, *letters);
        return;
    }
    // Reached only without initials. Taking 5 off each side of the 32 circle leaves a 22 square
    // for the icon.
    paintPosIcon(painter, PosIcon::person, circle.adjusted(5, 5, -5, -5), t.surface);
}

}  // namespace brelvo
