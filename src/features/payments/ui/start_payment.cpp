/*
 * Takes staff from a balance to the payment page, settling in turn the refund permission, which
 * register sells and whether it is open. startPayment works out the register and hands over to
 * selectRegister when staff must choose, or to openRegisterForSale when the chosen one is closed;
 * goToPay ends the paths that succeed. The choice is shared through currentRegisterIdProvider, so
 * it is written before the current register is read. The screen can be destroyed during a wait, so
 * it is held in a QPointer and tested again afterwards.
 */
#include "features/payments/ui/start_payment.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/app_tasks.h"
#include "core/connectivity/staff_sentence.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/payments/ui/open_register_dialog.h"
#include "features/payments/ui/payment_navigation.h"
#include "features/payments/ui/retry_payment_dialog.h"
#include "features/settings/services/register_providers.h"
#include "features/settings/services/register_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace brelvo {

namespace {

// Asks which register to sell on. The result code carries the answer as firstOption plus the
// index, so the caller must look it up in the same list it passed in.
class SelectRegisterDialog : public QDialog {
public:
    SelectRegisterDialog(const QList<Register>& registers, QWidget* parent) : QDialog(parent ? parent->window() : nullptr)
    {
        setModal(true);
        setWindowTitle(QStringLiteral("Select Register"));
        QFrame* card = inWindowCard(this);
        card->setMinimumWidth(320);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 16);
        auto* heading = new QLabel(windowTitle());
        setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
        column->addWidget(heading);
        for (int i = 0; i < registers.size(); ++i) {
            const Register& till = registers[i];
            // One reading of the state drives the icon, the colour and the word, so the three
            // cannot disagree.
            const bool open = till.isOpen();
            const TextTone tone = open ? TextTone::statusPass : TextTone::statusActionRequired;
            auto* option = new QPushButton;
            option->setObjectName(QStringLiteral("register-") + till.id);
            option->setProperty("variant", "text");
            auto* row = new QHBoxLayout(option);
            row->addWidget(new IconView(posIcon(open ? PosIcon::checkCircle : PosIcon::lock, tone), 18));
            row->addWidget(new QLabel(till.name), 1);
            auto* state = new QLabel(open ? QStringLiteral("Open") : QStringLiteral("Closed"));
            setTextRole(state, TextRole::labelSmall, tone);
            row->addWidget(state);
            // A push button takes its size hint from its own text and icon, both empty here, so
            // without a minimum the row laid out inside it could be squeezed.
            option->setMinimumHeight(48);
            // The index is captured by value because the loop is over when the click comes. The
            // third register closes the dialog with 12.
            connect(option, &QPushButton::clicked, this, [this, i] { done(firstOption + i); });
            column->addWidget(option);
        }
    }
    // Escape and the window's close button both end in reject(), so the dialog stays open until a
    // register is picked.
    void reject() override {}
    // Lies above QDialog's own results, Rejected (0) and Accepted (1), so neither can be taken for
    // a register.
    static constexpr int firstOption = 10;
};

// Tests that the widget still exists, not that it is visible: a QPointer turns null when its
// object is destroyed.
bool screenShown(const QPointer<QWidget>& screen)
{
    return !screen.isNull();
}

void goToPay(ProviderContainer& container, const QPointer<QWidget>& screen)
{
    if (screenShown(screen))
        container.read(paymentNavigationProvider).goToPay(screen);
}

// The register comes from currentRegisterProvider and not from the caller, so the choice must be
// set before this runs.
QCoro::Task<void> openRegisterForSale(QPointer<QWidget> screen, ProviderContainer& container)
{
    const Register till = container.read(currentRegisterProvider);
    if (till.isOpen()) {
        goToPay(container, screen);
        co_return;
    }
    // Opening needs a dialog and the dialog needs a screen. Both callers test for one before they
    // come here.
    if (!screenShown(screen))
        throw AppException(QStringLiteral("context not mounted"));
    const std::optional<std::pair<double, QString>> answer =
        co_await openRegisterDialog(screen, container, till, till.openingFloat.value_or(0));
    // Without an answer the register stays closed and the payment page is not shown.
    if (!answer)
        co_return;
    // Not waited for: site changes are not queued, and a sale must go on offline. A failure is
    // told, and the next payment finds the register still closed and asks again.
    QPointer<QWidget> window = screen ? screen->window() : nullptr;
    // The task can outlive this coroutine and the window, so the id and the answer are copied and
    // the window is held weakly. The container is held by reference and must outlive the task.
    container.read(appTasksProvider).start([&container, window, id = till.id, answer]() -> QCoro::Task<void> {
        try {
            RegisterService& registers = container.read(registerServiceProvider);
            co_await registers.openRegister(id, answer->first, answer->second);
        } catch (...) {
            if (window)
                SnackBar::showOn(window,
                                 staffSentence(std::current_exception(),
                                               QStringLiteral("The register could not be opened."), lcPayments()));
        }
    });
    // Runs while the opening may still be under way.
    goToPay(container, screen);
}

QCoro::Task<void> selectRegister(QPointer<QWidget> screen, ProviderContainer& container, QList<Register> registers)
{
    QPointer<SelectRegisterDialog> dialog = new SelectRegisterDialog(registers, screen);
    const int outcome = co_await awaitDialog(dialog);
    // The dialog's parent window may have been destroyed during the wait and taken the dialog with
    // it.
    if (dialog)
        dialog->deleteLater();
    // An outcome of 12 gives index 2, the third register; a result of 0 gives -10 and chooses
    // nothing.
    const int index = outcome - SelectRegisterDialog::firstOption;
    if (index < 0 || index >= registers.size())
        co_return;
    // Set before openRegisterForSale, which looks up the current register itself.
    container.read(currentRegisterIdProvider.notifier()).set(registers[index].id);
    if (registers[index].isOpen())
        goToPay(container, screen);
    else if (screenShown(screen))
        co_await openRegisterForSale(screen, container);
}

}  // namespace

QCoro::Task<void> startPayment(QWidget* context, ProviderContainer& container, double balance)
{
    QPointer<QWidget> screen = context;
    if (balance < 0) {
        PermissionGuard& guard = container.read(permissionGuardProvider);
        // The guarded action is empty because just the verdict is wanted: the payment goes on
        // below once the guard has answered.
        const PermissionGuard::Action proceed = []() -> QCoro::Task<void> { co_return; };
        const PermissionGuard::OnOverride noOverride;
        const bool allowed = co_await guard.guard(Capability::refund, proceed, noOverride);
        if (!allowed || !screenShown(screen))
            co_return;
    }
    // Both a missing value and a loaded value without a site end up as an empty site.
    const std::optional<Site>* loaded = container.read(currentSiteProvider).latestValue();
    const std::optional<Site> site = loaded ? *loaded : std::nullopt;
    const QList<Register> registers = registersToSellOn(site);
    if (registers.isEmpty()) {
        if (screenShown(screen)) {
            const QString title = QStringLiteral("No registers");
            const QString text = !site || site->registers.isEmpty()
                                     ? QStringLiteral("This site has no registers configured. Please contact support.")
                                     : QStringLiteral("Every register is switched off. Switch one on in Sales setup.");
            co_await showAlertDialog(screen, title, text);
        }
        co_return;
    }
    auto& chosen = container.read(currentRegisterIdProvider.notifier());
    std::optional<QString> id = container.read(currentRegisterIdProvider);
    if (!id) {
        // With nothing chosen yet, several registers lead to a question and a single one is taken
        // without asking.
        if (registers.size() > 1) {
            if (screenShown(screen))
                co_await selectRegister(screen, container, registers);
            co_return;
        }
        chosen.set(registers.front().id);
        id = registers.front().id;
        if (!screenShown(screen))
            co_return;
    }
    // The remembered id may name a register that is not in this list. The choice is then cleared
    // and staff pick again, even if one register is all there is.
    const auto found = std::find_if(registers.begin(), registers.end(), [&id](const Register& r) { return r.id == *id; });
    if (found == registers.end()) {
        chosen.set(std::nullopt);
        if (screenShown(screen))
            co_await selectRegister(screen, container, registers);
        co_return;
    }
    if (found->isOpen())
        goToPay(container, screen);
    else if (screenShown(screen))
        co_await openRegisterForSale(screen, container);
}

// Both hooks keep a reference to the container, so it must outlive them.
TillPayments tillPaymentsOf(ProviderContainer& container)
{
    return TillPayments{
        .startPayment = [&container](QWidget* context,
                                     double balance) { return startPayment(context, container, balance); },
        .checkPendingPayment =
            [&container](QWidget* context, CartPayment pending) {
                return retryPaymentDialog(container, context, std::move(pending));
            },
    };
}

}  // namespace brelvo
