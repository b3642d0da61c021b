#include "features/auth/ui/pin_code/pin_dialog_opener.h"

#include "base/async/shared_result.h"
#include "common_widgets/window_overlay.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "core/permissions/permission_providers.h"
#include "features/auth/ui/pin_code/lock_backdrop.h"
#include "utils/logging_providers.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// When the dialog showing now was opened, in microseconds of the container's clock.
class PinDialogOpenedAt : public Notifier<std::optional<qint64>> {
public:
    void set(std::optional<qint64> at) { setState(at); }

protected:
    std::optional<qint64> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<PinDialogOpenedAt> lastDialogOpenTimeProvider;

enum RouteResult { closedWithTrue = 1, closedWithNone = 2 };

// The modal route of one PIN dialog: a tap on the barrier, or Escape, closes it only when the
// caller allowed that; either gives no value.
class PinDialogRoute : public QDialog {
public:
    PinDialogRoute(QWidget* window, bool dismissible) : QDialog(window), m_dismissible(dismissible)
    {
        setObjectName(QStringLiteral("PinCodeDialogRoute"));
        setModal(true);
    }
    void reject() override
    {
        if (m_dismissible)
            done(closedWithNone);
    }

private:
    bool m_dismissible;
};

void markClosed(ProviderContainer& container)
{
    container.read(isPinDialogOpenProvider.notifier()).set(false);
    container.read(lastDialogOpenTimeProvider.notifier()).set(std::nullopt);
}

// The window the guard's approval goes over: the active one, else the first shown.
QWidget* approvalWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !qobject_cast<QMenu*>(top))
            return top;
    }
    return nullptr;
}

}  // namespace

const Provider<PinCodeDialogOpener> pinCodeDialogProvider{
    [](Ref& ref) -> std::shared_ptr<PinCodeDialogOpener> { return std::make_shared<PinDialogOpener>(ref.container()); }};

QCoro::Task<std::optional<bool>> showPinCodeDialog(ProviderContainer& container, QWidget* context,
                                                   PinCodeOptions options)
{
    PinCodeDialogOpener& opener = container.read(pinCodeDialogProvider);
    QCoro::Task<std::optional<bool>> opening = opener.open(context, std::move(options));
    co_return co_await opening;
}

QCoro::Task<std::optional<bool>> PinDialogOpener::open(QWidget* context, PinCodeOptions options)
{
    ProviderContainer& container = m_container;
    QPointer<QWidget> caller(context);
    // An approval asked for while the site loads waits for the site's rules; it is never granted
    // because they are not known yet.
    if (options.overrideMinLevel && container.read(permissionServiceProvider).siteLoading) {
        const bool known = co_await untilCurrentSiteKnown(container);
        if (!known)
            co_return false;
    }
    const std::optional<Site> site =
        siteAsLastLoaded(container.read(currentSiteProvider), container.read(currentSiteIdProvider));
    if (site && !site->requireStaffAuth && !site->pickStaff)
        co_return true;
    if (options.overrideMinLevel && (!site || !site->requireStaffAuth))
        co_return true;
    if (!options.byRequest && container.read(currentUserIsAdminProvider))
        co_return true;

    Clock& clock = container.read(clockProvider);
    if (container.read(isPinDialogOpenProvider)) {
        const std::optional<qint64> openedAt = container.read(lastDialogOpenTimeProvider);
        const qint64 seconds = openedAt ? (clock.nowMicros() - *openedAt) / 1'000'000 : 0;
        if (!openedAt || seconds <= kStuckPinDialog.count())
            co_return std::nullopt;
        markClosed(container);
    }
    if (!caller)
        co_return std::nullopt;

    container.read(isPinDialogOpenProvider.notifier()).set(true);
    container.read(lastDialogOpenTimeProvider.notifier()).set(clock.nowMicros());
    if (!options.debugCallerInfo.isEmpty())
        container.read(debugLoggerProvider).log(QStringLiteral("PinDialog"), QStringLiteral("Shown for ") + options.debugCallerInfo);
    auto recorded = std::make_shared<bool>(false);
    int closedWith = 0;
    try {
        QPointer<PinDialogRoute> route = new PinDialogRoute(caller->window(), options.barrierDismissible);
        auto* dialog = new PinCodeDialog(
            container,
            [route, recorded](bool success) {
                *recorded = success;
                if (route)
                    route->done(success ? closedWithTrue : closedWithNone);
            },
            PinCodeDialog::Options{options.key, options.allowCancel, options.overrideMinLevel,
                                   std::move(options.onOverrideStaff)});
        QObject::connect(dialog, &PinCodeDialog::closeRequested, route, [route] { route->done(closedWithNone); });
        QObject::connect(dialog, &PinCodeDialog::barrierTapped, route, [route] { route->reject(); });
        QWidget* content = options.lock ? lockedPin(container, dialog) : dialog;
        auto* layout = new QVBoxLayout(route);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // The dialog takes the barrier's presses itself, so the overlay never reads one as outside.
        layInWindow(route, content, options.lock ? OverlayScrim::clear : OverlayScrim::dim);
        // The answer arrives from the event loop, as a signal's wait would, after the click that
        // gave it. The caller going (the till screen signed out, the window closed) ends the wait
        // at once: no answer could reach it, and the waiting work would never be freed.
        auto answer = std::make_shared<SharedResult<int>>();
        CancellationSource callerGone;
        QObject::connect(route, &QDialog::finished, route, [answer](int result) {
            QMetaObject::invokeMethod(qApp, [answer, result] { answer->setValue(result); }, Qt::QueuedConnection);
        });
        QObject::connect(caller, &QObject::destroyed, route, [answer, callerGone]() mutable {
            callerGone.cancel();
            answer->setValue(closedWithNone);
        });
        route->open();
        // Once shown: the pad takes the keyboard from whatever field of the page had it, so the
        // first digit typed goes into the PIN, not into the page beneath.
        dialog->setFocus(Qt::PopupFocusReason);
        closedWith = co_await *answer;
        // Deleted once answered, not on close: a route deleted on close can go before its answer
        // reaches this coroutine.
        if (route)
            route->deleteLater();
        if (callerGone.isCancelled()) {
            markClosed(container);
            co_return std::nullopt;
        }
    } catch (...) {
        markClosed(container);
        co_return std::nullopt;
    }
    markClosed(container);
    co_return closedWith == closedWithTrue || *recorded;
}

QCoro::Task<bool> PinApprovalPrompt::requestApproval(Permissions minimumLevel,
                                                     std::function<void(const StaffEntry&)> onApprover)
{
    PinCodeOptions options{.debugCallerInfo = QStringLiteral("PermissionGuard"),
                           .allowCancel = true,
                           .barrierDismissible = true,
                           .overrideMinLevel = minimumLevel,
                           .onOverrideStaff = [onApprover](const Staff& approver) {
                               if (onApprover)
                                   onApprover(approver.entry());
                           }};
    const std::optional<bool> answer = co_await showPinCodeDialog(m_container, approvalWindow(), std::move(options));
    co_return answer.value_or(false);
}

}  // namespace brelvo
