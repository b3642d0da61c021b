#include "layout/account_button.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/async/start_detached.h"
#include "core/current_staff.h"
#include "core/current_staff_id.h"
#include "core/loaded_site.h"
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
#include <QPainterPath>
#include <QPointer>

namespace brelvo {

namespace {

constexpr int kIconSize = 24;

enum class Glyph { person, lock, timeClock, change, logOut };

Glyph glyphFor(AccountAction action)
{
    switch (action) {
    case AccountAction::lockNow: return Glyph::lock;
    case AccountAction::checkInOut: return Glyph::timeClock;
    case AccountAction::changeSite: return Glyph::change;
    case AccountAction::myAccount: return Glyph::person;
    case AccountAction::signOut: return Glyph::logOut;
    }
    return Glyph::person;
}

// Line drawings on a unit square, so they take the theme's colours exactly at any size.
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF origin(box.center().x() - s / 2, box.center().y() - s / 2);
    auto at = [&](double x, double y) { return origin + QPointF(x * s, y * s); };
    auto square = [&](double x, double y, double w, double h) { return QRectF(at(x, y), at(x + w, y + h)); };
    painter.setPen(QPen(colour, std::max(1.2, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::person: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(square(0.33, 0.12, 0.34, 0.34));
        QPainterPath body;
        body.moveTo(at(0.16, 0.88));
        body.cubicTo(at(0.16, 0.58), at(0.84, 0.58), at(0.84, 0.88));
        body.closeSubpath();
        painter.drawPath(body);
        break;
    }
    case Glyph::lock:
        painter.drawArc(square(0.32, 0.12, 0.36, 0.42), 0, 180 * 16);
        painter.drawLine(at(0.32, 0.33), at(0.32, 0.46));
        painter.drawLine(at(0.68, 0.33), at(0.68, 0.46));
        painter.setBrush(colour);
        painter.drawRoundedRect(square(0.2, 0.46, 0.6, 0.42), s * 0.06, s * 0.06);
        break;
    case Glyph::timeClock:
        painter.drawEllipse(square(0.12, 0.12, 0.76, 0.76));
        painter.drawPolyline(QPolygonF{at(0.5, 0.28), at(0.5, 0.5), at(0.66, 0.62)});
        break;
    case Glyph::change:
        painter.drawLine(at(0.18, 0.34), at(0.8, 0.34));
        painter.drawPolyline(QPolygonF{at(0.64, 0.18), at(0.8, 0.34), at(0.64, 0.5)});
        painter.drawLine(at(0.82, 0.66), at(0.2, 0.66));
        painter.drawPolyline(QPolygonF{at(0.36, 0.5), at(0.2, 0.66), at(0.36, 0.82)});
        break;
    case Glyph::logOut:
        painter.drawPolyline(QPolygonF{at(0.46, 0.16), at(0.16, 0.16), at(0.16, 0.84), at(0.46, 0.84)});
        painter.drawLine(at(0.38, 0.5), at(0.86, 0.5));
        painter.drawPolyline(QPolygonF{at(0.7, 0.34), at(0.86, 0.5), at(0.7, 0.66)});
        break;
    }
    painter.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor& colour, qreal pixelRatio)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintGlyph(painter, glyph, QRectF(0, 0, kIconSize, kIconSize), colour);
    painter.end();
    return QIcon(pixmap);
}

// Holds only what outlives the button: the container, and the window for dialogs.
QCoro::Task<void> runAccountAction(ProviderContainer& container, QPointer<QWidget> window, AccountAction action)
{
    switch (action) {
    case AccountAction::lockNow: {
        // The member is signed out, and audited, before the lock asks for the next one.
        container.read(currentStaffIdProvider.notifier()).set(std::nullopt);
        PinCodeOptions lock{.lock = true, .byRequest = true, .debugCallerInfo = QStringLiteral("HomeAppBar.lockNow")};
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
    m_consumer.watch(currentStaffStreamProvider, [this](const AsyncValue<std::optional<StaffEntry>>& staff) {
        const std::optional<StaffEntry>* member = staff.valueOrNull();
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
    const std::optional<Site> site = loadedSite(m_consumer.container().read(currentSiteProvider));
    return accountMenuRows(site && site->staffMustIdentify());
}

QMenu* AccountButton::buildMenu(QWidget* parent)
{
    const PosTokens& t = PosTokensContext::of(this);
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("accountMenu"));
    menu->setProperty("rows", "touch");
    const qreal ratio = devicePixelRatioF();
    for (const AccountMenuRow& row : rows()) {
        QAction* entry = menu->addAction(glyphIcon(glyphFor(row.action), t.ink, ratio), row.title);
        entry->setData(static_cast<int>(row.action));
        const AccountAction action = row.action;
        connect(entry, &QAction::triggered, this, [this, action] {
            startDetached(reportingFailure(activate(action), QPointer<QWidget>(window()), "AccountButton"));
        });
    }
    return menu;
}

QCoro::Task<void> AccountButton::activate(AccountAction action)
{
    return runAccountAction(m_consumer.container(), QPointer<QWidget>(window()), action);
}

void AccountButton::openMenu()
{
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opens under the button, its trailing edge on the button's, since the button ends the bar.
    const QSize wanted = menu->sizeHint();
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
    paintGlyph(painter, Glyph::person, circle.adjusted(7, 7, -7, -7), t.surface);
}

}  // namespace brelvo
