/*
 * Shows and changes what a register prints when a sale is paid: dockets by tap, as the card
 * payment starts or once paid, and receipts by tap or automatically. The row keeps a one-line
 * summary in step with the print setup and the site, and its Change button opens the dialog. The
 * dialog takes the settings of the registers once, when it opens, collects the taps in one choice
 * and writes nothing until Save. That choice then goes to this register, or to all those taken at
 * opening when the box for every register is ticked.
 */
#include "features/print/ui/registers/when_paid_dialog.h"

#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/small_controls.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_when_paid.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace brelvo {

namespace {

// Decides whether a kind of printing is worth mentioning for a register: the summary and the
// dialog both leave out or replace settings that have no job to act on.
bool hasJob(const PrintSetup& setup, PrintJobKind kind, const QString& registerId)
{
    return !setup.jobsFor(kind, registerId).isEmpty();
}

// The group makes its buttons exclude each other but does not own them. The button has no parent
// until the caller adds it to a layout.
QRadioButton* choiceButton(const QString& text, const QString& key, QButtonGroup* group)
{
    auto* button = new QRadioButton(text);
    button->setObjectName(key);
    button->setMinimumHeight(48);
    group->addButton(button);
    return button;
}

QLabel* boldHeading(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    return label;
}

}  // namespace

// Dockets always get a part, receipts only when a receipt job exists. With both jobs it may read
// "Dockets automatically, once paid · Receipt when tapped". With neither it is just "No dockets",
// whatever `whenPaid` says.
QString whenPaidSummary(const PrintSetup& setup, const Register& till, const WhenPaid& whenPaid)
{
    QStringList parts;
    if (hasJob(setup, PrintJobKind::docket, till.id)) {
        switch (whenPaid.dockets) {
        case DocketTiming::whenTapped: parts << QStringLiteral("Dockets when tapped"); break;
        case DocketTiming::asPaymentStarts:
            parts << QStringLiteral("Dockets automatically, as the card payment starts");
            break;
        case DocketTiming::whenPaid: parts << QStringLiteral("Dockets automatically, once paid"); break;
        }
    } else {
        parts << QStringLiteral("No dockets");
    }
    if (hasJob(setup, PrintJobKind::receipt, till.id))
        parts << (whenPaid.receipts ? QStringLiteral("Receipt automatically") : QStringLiteral("Receipt when tapped"));
    return parts.join(QStringLiteral(" · "));
}

// The row ----------------------------------------------------------------------------------------

WhenPaidRow::WhenPaidRow(ProviderContainer& container, Register till, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_till(std::move(till)),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "WhenPaidRow"); })
{
    setObjectName(QStringLiteral("when-paid-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* icon = new QLabel;
    icon->setPixmap(posIcon(PosIcon::print, TextTone::muted).pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("When a sale is paid"));
    setTextRole(title, TextRole::bodyLarge, TextTone::ink);
    texts->addWidget(title);
    // Starts empty and is filled by redraw alone, so it has to exist before the watches below can
    // call it.
    m_summary = noteLabel(QString());
    m_summary->setObjectName(QStringLiteral("when-paid-summary"));
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
    auto* change = setupDialogButton(QStringLiteral("Change"), QStringLiteral("when-paid-change"), SetupButtonLook::text);
    connect(change, &QPushButton::clicked, this,
            [this] { m_tasks.start(showWhenPaidDialog(this, m_container, m_till)); });
    row->addWidget(change);
    // The summary depends on two sources, and a change in either redraws it. The constructor makes
    // no redraw of its own, so the first text also comes by way of these watches.
    m_consumer.watch(printSetupNowProvider, [this](const PrintSetup&) { redraw(); });
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
}

void WhenPaidRow::redraw()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    const PrintSetup& setup = m_container.read(printSetupNowProvider);
    // While no site is loaded, dockets count as printing ahead of payment. The watch on the site
    // corrects the summary once the real setting is known.
    const bool prePrint = site ? site->settings.docketsPrePrint : true;
    m_summary->setText(whenPaidSummary(setup, m_till, setup.whenPaid(m_till, prePrint)));
}

// The dialog -----------------------------------------------------------------------------------

WhenPaidDialog::WhenPaidDialog(ProviderContainer& container, Register till, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_till(std::move(till)),
      m_now(whenPaidNow(container)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "WhenPaidDialog"); })
{
    setObjectName(QStringLiteral("when-paid-dialog"));
    // The starting choice for a register that has no entry in m_now: dockets as the card payment
    // starts, receipts by tap. It must be settled before the setup calls below, which tick their
    // buttons from it.
    m_choice = WhenPaid{DocketTiming::asPaymentStarts, false};
    for (const auto& [id, whenPaid] : m_now)
        if (id == m_till.id)
            m_choice = whenPaid;

    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, m_till.name + QStringLiteral(": when a sale is paid"), kWidth,
                              QStringLiteral("What prints automatically, and what staff print by tapping a button."));
    setupDockets(frame.content);
    setupReceipts(frame.content);
    setupScope(frame.content);
    setupActions(frame.actions);
    // Has to come last, as it reads the tick box and shows or hides widgets that the setup calls
    // create.
    showScope();
}

void WhenPaidDialog::setupDockets(QVBoxLayout* content)
{
    // One holder for the heading, choices and notes, so that showScope can hide the whole part
    // with a single call.
    m_dockets = new QWidget;
    auto* dockets = new QVBoxLayout(m_dockets);
    dockets->setContentsMargins(0, 0, 0, 0);
    dockets->setSpacing(0);
    dockets->addWidget(boldHeading(QStringLiteral("Dockets")));
    auto* docketGroup = new QButtonGroup(this);
    m_tapped = choiceButton(QStringLiteral("Only when staff tap Docket or Send"), QStringLiteral("when-paid-tapped"),
                            docketGroup);
    dockets->addWidget(m_tapped);
    m_asStarts = choiceButton(QStringLiteral("Automatically, as the card payment starts"),
                              QStringLiteral("when-paid-as-payment-starts"), docketGroup);
    dockets->addWidget(m_asStarts);
    auto* asStartsNote = noteLabel(QStringLiteral("The kitchen can start while the customer pays"));
    asStartsNote->setContentsMargins(28, 0, 0, 4);
    dockets->addWidget(asStartsNote);
    m_oncePaid = choiceButton(QStringLiteral("Automatically, once the payment is done"),
                              QStringLiteral("when-paid-once-paid"), docketGroup);
    dockets->addWidget(m_oncePaid);
    dockets->addWidget(noteLabel(QStringLiteral("Already sent with Send? Only what was added since prints.")));
    // Ticked before the handlers are connected, so setting the starting state does not count as a
    // tap.
    docketChoice(m_choice.dockets)->setChecked(true);
    // One tap makes two buttons toggle. Going from "Only when staff tap" to "once the payment is
    // done", the first reports off and is ignored, and the other reports on and sets whenPaid.
    // Without the check on `on`, the result would depend on which signal came last.
    for (const DocketTiming timing : {DocketTiming::whenTapped, DocketTiming::asPaymentStarts, DocketTiming::whenPaid})
        connect(docketChoice(timing), &QRadioButton::toggled, this, [this, timing](bool on) {
            if (on)
                m_choice.dockets = timing;
        });
    content->addWidget(m_dockets);
}

void WhenPaidDialog::setupReceipts(QVBoxLayout* content)
{
    m_receipts = new QWidget;
    auto* receipts = new QVBoxLayout(m_receipts);
    receipts->setContentsMargins(0, 8, 0, 0);
    receipts->setSpacing(0);
    receipts->addWidget(boldHeading(QStringLiteral("Receipts")));
    auto* receiptGroup = new QButtonGroup(this);
    m_receiptsTapped = choiceButton(QStringLiteral("Only when staff tap Receipt"),
                                    QStringLiteral("when-paid-receipt-tapped"), receiptGroup);
    receipts->addWidget(m_receiptsTapped);
    m_receiptsAuto = choiceButton(QStringLiteral("Automatically, every sale"), QStringLiteral("when-paid-receipt-auto"),
                                  receiptGroup);
    receipts->addWidget(m_receiptsAuto);
    receiptChoice(m_choice.receipts)->setChecked(true);
    // One connection covers both choices: this button reports on when picked and off when the
    // other one is, which is exactly the value to keep.
    connect(m_receiptsAuto, &QRadioButton::toggled, this, [this](bool on) { m_choice.receipts = on; });
    content->addWidget(m_receipts);
}

// What shows when nothing prints, the choice of every register and the failure line.
void WhenPaidDialog::setupScope(QVBoxLayout* content)
{
    m_nothing = new QLabel(QStringLiteral("Nothing prints here yet. Add receipts or a docket first."));
    m_nothing->setWordWrap(true);
    setTextRole(m_nothing, TextRole::bodyMedium, TextTone::ink);
    content->addWidget(m_nothing);

    m_every = new QCheckBox(QStringLiteral("Same for every register"));
    m_every->setObjectName(QStringLiteral("when-paid-every"));
    m_every->setMinimumHeight(48);
    // Ticked at the start only if there are at least two registers and all have equal settings.
    // With three registers of which one prints receipts automatically it starts unticked, so a
    // save does not level them unasked. An empty list leaves the loop unentered, so first() is
    // never called on it.
    bool allSame = m_now.size() >= 2;
    for (const auto& entry : m_now)
        allSame = allSame && entry.second == m_now.first().second;
    m_every->setChecked(allSame);
    m_every->setVisible(m_now.size() >= 2);
    // Ticking the box can bring in registers with other jobs, so the visible parts are worked out
    // again on each change.
    connect(m_every, &QCheckBox::toggled, this, [this] { showScope(); });
    content->addWidget(m_every);

    m_error = noteLabel(QString(), TextTone::danger);
    m_error->setObjectName(QStringLiteral("when-paid-error"));
    m_error->hide();
    content->addWidget(m_error);
    content->addStretch(1);
}

void WhenPaidDialog::setupActions(QHBoxLayout* actions)
{
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("when-paid-cancel"), SetupButtonLook::text);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(m_cancel);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("when-paid-save"), SetupButtonLook::filled);
    // The save runs in the dialog's task scope, and save() itself closes the dialog when it
    // succeeds. Cancel closes it without writing.
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    actions->addWidget(m_save);
}

QRadioButton* WhenPaidDialog::docketChoice(DocketTiming timing) const
{
    switch (timing) {
    case DocketTiming::whenTapped: return m_tapped;
    case DocketTiming::asPaymentStarts: return m_asStarts;
    case DocketTiming::whenPaid: return m_oncePaid;
    }
    // For a value outside the three timings. Like the cases above it gives a button that exists
    // only after setupDockets has made it.
    return m_tapped;
}

// The ids a save applies to. With the box ticked they come from m_now, so a register added while
// the dialog is open is not among them.
QStringList WhenPaidDialog::scope() const
{
    if (!m_every->isChecked())
        return {m_till.id};
    QStringList ids;
    for (const auto& entry : m_now)
        ids.append(entry.first);
    return ids;
}

// A part shows if at least one register in scope has a job of that kind. If this register prints
// only receipts and another has dockets, the docket choices appear once the box is ticked. A
// hidden part keeps its value in m_choice, and save() passes that on whole.
void WhenPaidDialog::showScope()
{
    const PrintSetup& setup = m_container.read(printSetupNowProvider);
    bool dockets = false;
    bool receipts = false;
    for (const QString& id : scope()) {
        dockets = dockets || hasJob(setup, PrintJobKind::docket, id);
        receipts = receipts || hasJob(setup, PrintJobKind::receipt, id);
    }
    m_dockets->setVisible(dockets);
    m_receipts->setVisible(receipts);
    m_nothing->setVisible(!dockets && !receipts);
}

QCoro::Task<void> WhenPaidDialog::save()
{
    // Taken before the wait, so that the code after it can ask whether the dialog is still alive
    // without reading a member.
    const CancellationToken alive = m_tasks.token();
    m_saving = true;
    m_save->setText(QStringLiteral("Saving..."));
    // Both buttons stay off during the save, so a second tap cannot start another one. The message
    // of an earlier failed try is hidden as well.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_error->hide();
    // The scope is fixed here, before the wait: changing the tick box during the save does not
    // alter which registers are written.
    const QStringList ids = scope();
    QCoro::Task<void> saving = saveWhenPaid(m_container, QSet<QString>(ids.begin(), ids.end()), m_choice);
    std::exception_ptr failure;
    try {
        co_await std::move(saving);
    } catch (...) {
        // Kept for later instead of being handled here, so that success and failure both pass the
        // check for a closed dialog first.
        failure = std::current_exception();
    }
    // Nothing of the dialog may be touched past this point once its tasks are cancelled, not even
    // to show the failure.
    if (alive.isCancelled())
        co_return;
    if (!failure) {
        done(Accepted);
        co_return;
    }
    // A failed save leaves the dialog usable: staff can try again or cancel.
    m_saving = false;
    m_save->setText(QStringLiteral("Save"));
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    // Staff read a sentence in the dialog, and the same failure is also reported below for the
    // people who maintain the program.
    m_error->setText(staffSentence(failure, QStringLiteral("Could not save."), lcPrint()));
    m_error->show();
    reportInterfaceError(failure, "WhenPaidDialog");
}

QCoro::Task<void> showWhenPaidDialog(QWidget* context, ProviderContainer& container, Register till)
{
    // The dialog belongs to the window of `context` and may be deleted with it while this waits,
    // hence the guarded pointer and the check before deleting it.
    QPointer<WhenPaidDialog> dialog = new WhenPaidDialog(container, std::move(till), context);
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
