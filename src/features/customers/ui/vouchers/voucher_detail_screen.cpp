/*
 * Shows one voucher as a card with its transaction ledger, and runs the changes a user can make to
 * it: note, reference ID, void, re-enable and permanent delete. The constructor builds the widgets
 * once, then two watches feed showVoucher and showLedger, which only set texts and visibility or
 * update the ledger rows. Each change runs as a coroutine in m_tasks: ask in a dialog, check that
 * the page is still there, write through the repository or the service, check again, then
 * invalidate the providers whose data changed. The invalidated providers bring the new state back
 * through the watches, so no handler edits m_voucher itself. The two edit functions near the top
 * follow the same path but guard the page with a QPointer instead of the task token.
 */
#include "features/customers/ui/vouchers/voucher_detail_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/customers/services/vouchers/vouchers_list_providers.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "features/customers/ui/widgets/record_pages.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace brelvo {

namespace {

// What askVoucherText returns for its Delete button, so that one optional string can carry three
// outcomes: empty for cancel, this marker for delete, anything else is the typed text.
const QString kDeleteMarker = QStringLiteral("__delete__");

// Picks the pill's tone and wording for a status. Fully used and expired share the neutral tone,
// so only the label tells them apart.
std::pair<StatusTone, QString> detailStatusLook(VoucherStatus status)
{
    switch (status) {
    case VoucherStatus::active: return {StatusTone::pass, QStringLiteral("Active")};
    case VoucherStatus::partialUsed: return {StatusTone::actionRequired, QStringLiteral("Partially Used")};
    case VoucherStatus::fullyUsed: return {StatusTone::neutral, QStringLiteral("Fully Used")};
    case VoucherStatus::cancelled: return {StatusTone::fail, QStringLiteral("Cancelled")};
    case VoucherStatus::expired: return {StatusTone::neutral, QStringLiteral("Expired")};
    }
    // Reached only by a value outside the listed statuses. There is no default label in the
    // switch, so a compiler that checks enum switches can point out a status added later.
    return {StatusTone::neutral, QString()};
}

// Icon and colour of a ledger entry. ledgerRow uses the tone twice, for the icon and for the
// amount, so the two match.
struct EventLook {
    PosIcon icon;
    TextTone tone;
};

// Maps an event type to its look. Issue and reinstate share the pass tone, redeem has the accent
// tone and void the danger tone; a value outside the enum falls through to a muted info icon.
EventLook eventLook(VoucherEventType type)
{
    switch (type) {
    case VoucherEventType::issue: return {PosIcon::giftCard, TextTone::statusPass};
    case VoucherEventType::redeem: return {PosIcon::creditCard, TextTone::accent};
    case VoucherEventType::refund: return {PosIcon::undo, TextTone::statusActionRequired};
    case VoucherEventType::void_: return {PosIcon::block, TextTone::danger};
    case VoucherEventType::reinstate: return {PosIcon::replay, TextTone::statusPass};
    case VoucherEventType::expire: return {PosIcon::hourglass, TextTone::muted};
    }
    return {PosIcon::info, TextTone::muted};
}

// A stored UTC time in local time as "dd MMM yyyy, HH:mm"; a text that does not read, unchanged.
QString detailTime(const QString& stored, const Clock& clock)
{
    // The trailing Z in the text is what makes Qt read it as UTC; toTimeZone then keeps the
    // instant and changes only the wall clock. With a clock zone of UTC+2, "2024-05-01T22:30:00Z"
    // becomes 00:30 on 02 May 2024, so the date can move as well.
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!at.isValid())
        return stored;
    return formatDate(at.toTimeZone(clock.timeZone()), QStringLiteral("dd MMM yyyy, HH:mm"));
}

// Makes a text button with no parent; the caller has to put it in a layout, which hands it to the
// widget that the layout belongs to.
QPushButton* smallButton(PosIcon icon, const QString& text, const QString& name)
{
    auto* button = new QPushButton(posIcon(icon, TextTone::accent), text);
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("text"));
    button->setMinimumHeight(40);
    return button;
}

// "Add …"/"Edit …" with the text, "Delete …", "Cancel" and "Save": the typed text, the delete
// marker, or nothing.
QCoro::Task<std::optional<QString>> askVoucherText(QWidget* context, QString title, QString hint, QString deleteText,
                                                   std::optional<QString> current, bool multiLine)
{
    // The dialog is a child of the page's window and can be destroyed with it while the coroutine
    // waits. The QPointer turns null in that case, which the check after the wait relies on.
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("voucher-text-dialog"));
    dialog->setModal(true);
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, title, 340);
    // Exactly one of line and lines gets a field below. The Save handler tests line to know which
    // one to read.
    QLineEdit* line = nullptr;
    QPlainTextEdit* lines = nullptr;
    if (multiLine) {
        lines = new QPlainTextEdit(current.value_or(QString()));
        lines->setObjectName(QStringLiteral("voucher-text-field"));
        lines->setPlaceholderText(hint);
        lines->setFixedHeight(96);
        frame.content->addWidget(lines);
        lines->setFocus();
    } else {
        line = new QLineEdit(current.value_or(QString()));
        line->setObjectName(QStringLiteral("voucher-text-field"));
        line->setPlaceholderText(hint);
        line->setMinimumHeight(48);
        frame.content->addWidget(line);
        line->setFocus();
    }
    // Shared by the button handlers and this coroutine, so it can still be read after the dialog
    // is gone. It starts empty and only Delete and Save fill it, so Cancel or any other way of
    // closing the dialog returns nothing.
    auto answer = std::make_shared<std::optional<QString>>();
    QPushButton* remove = setupDialogButton(deleteText, QStringLiteral("voucher-text-delete"), SetupButtonLook::text);
    QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("voucher-text-cancel"), SetupButtonLook::text);
    QPushButton* save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("voucher-text-save"), SetupButtonLook::filled);
    // Index 0 puts Delete ahead of whatever the frame already holds in its action row; Cancel and
    // Save are added at the end.
    frame.actions->insertWidget(0, remove);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(save);
    // The dialog is also the context object of the connections below, so they end with it and this
    // plain pointer is not used after its life.
    QDialog* shown = dialog.data();
    QObject::connect(remove, &QPushButton::clicked, shown, [shown, answer] {
        *answer = kDeleteMarker;
        shown->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, shown, [shown] { shown->reject(); });
    QObject::connect(save, &QPushButton::clicked, shown, [shown, answer, line, lines] {
        *answer = line ? line->text() : lines->toPlainText();
        shown->accept();
    });
    // The dialog's own result is ignored, because answer already tells Save, Delete and cancel
    // apart.
    co_await awaitDialog(shown);
    // Null when the window took the dialog with it. Otherwise the delete is left to the event
    // loop, so the dialog is not destroyed inside one of its own signals should the wait end
    // there.
    if (dialog)
        dialog->deleteLater();
    co_return *answer;
}

// The edit both dialogs share: nothing written when the value is what it was.
QCoro::Task<void> editVoucherText(QWidget* context, ProviderContainer& container, QString voucherId,
                                  std::optional<QString> current, bool note)
{
    // Tracks the page across the awaits, since context itself would dangle if the page were
    // closed. The strings are taken by value, so the coroutine holds its own copies, but the
    // container is a reference and must outlive the task.
    QPointer<QWidget> page = context;
    const QString what = note ? QStringLiteral("Note") : QStringLiteral("Reference ID");
    const std::optional<QString> answer =
        co_await askVoucherText(context, (current ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + what,
                                note ? QStringLiteral("Enter note...") : QStringLiteral("Enter reference ID..."),
                                QStringLiteral("Delete ") + (note ? QStringLiteral("Note") : QStringLiteral("Reference")),
                                current, note);
    // Cancelled: the stored value stays as it is and nothing is read again.
    if (!answer)
        co_return;
    // Delete becomes nullopt, anything else the trimmed text. An emptied field is still an empty
    // string at this point, not nullopt.
    const std::optional<QString> wanted = *answer == kDeleteMarker ? std::nullopt : std::optional<QString>(answer->trimmed());
    // Trimmed like the typed text, so spaces at the ends do not count as a change. With "A-12"
    // stored and " A-12 " typed, both sides are "A-12" and nothing is written. Delete on a voucher
    // without a value compares nullopt with nullopt and stops here too.
    const std::optional<QString> was = current ? std::optional<QString>(current->trimmed()) : std::nullopt;
    if (wanted == was)
        co_return;
    // Saving an emptied field clears the value just as Delete does: "" turns into nullopt before
    // the write, so no empty string is sent to the repository.
    const std::optional<QString> stored = wanted && wanted->isEmpty() ? std::nullopt : wanted;
    QString failure;
    try {
        VouchersRemoteRepository& vouchers = container.read(vouchersRemoteRepositoryProvider);
        if (note)
            co_await vouchers.updateVoucherNote(voucherId, stored);
        else
            co_await vouchers.updateVoucherReferenceId(voucherId, stored);
    } catch (...) {
        // The message is built inside the handler because std::current_exception only gives the
        // exception while it is being handled. Showing it waits until the page has been checked
        // below.
        failure = failureAfterLead(note ? QStringLiteral("Failed to save note: ")
                                        : QStringLiteral("Failed to save reference ID: "),
                                   std::current_exception());
    }
    // The page may have closed during the write, and the snack bar needs it to show on.
    if (!page)
        co_return;
    // An empty failure is the sign that the write went through; on an error the providers are left
    // alone, as nothing is known to have changed.
    if (!failure.isEmpty()) {
        SnackBar::showOn(page, failure, SnackBar::Tone::danger);
        co_return;
    }
    // Both the open voucher and the list hold the old text, so both are dropped. The detail page
    // watches the first and fills its card again.
    container.invalidate(voucherFutureProvider(voucherId));
    container.invalidate(vouchersListControllerProvider);
}

}  // namespace

// Decides whether the typed text matches the code, ignoring case and spaces at the ends: " ab-12 "
// confirms "AB-12".
bool voucherDeleteConfirmed(const QString& typed, const QString& code)
{
    // The first test matters for a blank code. Without it an untouched, empty field would equal
    // the code and the delete would count as confirmed.
    return !code.trimmed().isEmpty() && typed.trimmed().toUpper() == code.trimmed().toUpper();
}

// Asks for the voucher's code before a permanent delete. The dialog deletes nothing itself: it
// ends accepted or rejected, and VoucherDetailScreen::confirmDelete acts on that result.
VoucherDeleteDialog::VoucherDeleteDialog(const QString& code, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_typed(new QLineEdit),
      m_delete(setupDialogButton(QStringLiteral("Delete forever"), QStringLiteral("voucher-delete-confirm"), SetupButtonLook::filled)),
      m_cancel(setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("voucher-delete-cancel"), SetupButtonLook::text))
{
    setObjectName(QStringLiteral("voucher-delete-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Permanently delete voucher?"), 340);
    frame.content->addWidget(new IconView(posIcon(PosIcon::warning, TextTone::danger), 32), 0, Qt::AlignLeft);
    frame.content->addWidget(customerText(QStringLiteral("This removes voucher ") + code
                                              + QStringLiteral(" and its history entirely. It cannot be undone. Only do this for "
                                                               "vouchers created by mistake that have never been used."),
                                          TextRole::bodyMedium, TextTone::ink));
    frame.content->addWidget(customerText(QStringLiteral("Type ") + code + QStringLiteral(" to confirm:"), TextRole::bodySmall,
                                          TextTone::muted));
    m_typed->setObjectName(QStringLiteral("voucher-delete-code"));
    m_typed->setMinimumHeight(48);
    // These are hints to on-screen keyboards and do not stop lower case from a physical one, so
    // the comparison ignores case.
    m_typed->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    frame.content->addWidget(m_typed);
    m_delete->setProperty("tone", QStringLiteral("danger"));
    // Has to be set here, because textChanged does not fire until the first edit and the button
    // would start out enabled.
    m_delete->setEnabled(false);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_delete);
    // Runs on each edit, so the button is disabled again as soon as the text stops matching. The
    // code is captured by value, as the constructor's reference ends with the call.
    connect(m_typed, &QLineEdit::textChanged, this,
            [this, code](const QString& typed) { m_delete->setEnabled(voucherDeleteConfirmed(typed, code)); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { accept(); });
    m_typed->setFocus();
}

QCoro::Task<void> showEditVoucherNoteDialog(QWidget* context, ProviderContainer& container, QString voucherId,
                                            std::optional<QString> note)
{
    // The final true selects the note: a multi-line field, the note wording and updateVoucherNote.
    co_await editVoucherText(context, container, std::move(voucherId), std::move(note), true);
}

QCoro::Task<void> showEditVoucherReferenceIdDialog(QWidget* context, ProviderContainer& container, QString voucherId,
                                                   std::optional<QString> referenceId)
{
    // The final false selects the reference ID: a single-line field and updateVoucherReferenceId.
    co_await editVoucherText(context, container, std::move(voucherId), std::move(referenceId), false);
}

// Creates the widgets that several setup steps or handlers share without a parent; the setup calls
// then place them in layouts, which gives them one. goTo and push may be empty functions, so each
// use tests them first.
VoucherDetailScreen::VoucherDetailScreen(ProviderContainer& container, QString voucherId, GoTo goTo, GoTo push,
                                         QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_voucherId(std::move(voucherId)),
      m_goTo(std::move(goTo)),
      m_push(std::move(push)),
      m_batch(
          recordBarButton(PosIcon::inventory2, QStringLiteral("View Batch"), QStringLiteral("voucher-detail-batch"))),
      m_print(recordBarButton(PosIcon::print, QStringLiteral("Print / Reprint voucher"),
                              QStringLiteral("voucher-detail-print"))),
      m_copy(
          recordBarButton(PosIcon::copy, QStringLiteral("Copy voucher code"), QStringLiteral("voucher-detail-copy"))),
      m_message(customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("voucher-detail-message"))),
      m_body(new QWidget),
      m_ledger(new QFrame),
      m_actions(new QWidget),
      m_reenable(new QPushButton(posIcon(PosIcon::replay, TextTone::statusPass), QStringLiteral("Re-enable"))),
      m_void(new QPushButton(posIcon(PosIcon::block, TextTone::danger), QStringLiteral("Void voucher"))),
      m_delete(new QPushButton(posIcon(PosIcon::trash, TextTone::danger), QStringLiteral("Delete"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "VoucherDetailScreen"))
{
    setObjectName(QStringLiteral("VoucherDetailScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of these calls is the order on the page: bar on top, scrolling body in the middle,
    // action buttons at the foot.
    setupBar(column);
    setupBody(column);
    setupActions(column);

    // The watches come after the setup calls because their callbacks use m_bar, m_card,
    // m_ledgerState and m_ledgerRows, which do not exist before that. The callbacks ignore the
    // value they are handed and read the provider themselves.
    m_consumer.watch(voucherFutureProvider(m_voucherId), [this](const auto&) { showVoucher(); });
    m_consumer.watch(voucherTransactionsFutureProvider(m_voucherId), [this](const auto&) { showLedger(); });
}

void VoucherDetailScreen::setupBar(QVBoxLayout* column)
{
    m_bar = recordPageBar(this, QStringLiteral("Voucher"), QStringLiteral("voucher-detail-back"), [this] {
        if (m_goTo)
            m_goTo(QStringLiteral("vouchers"), {});
    });
    // The bar shows its widgets as it likes; the actions come and go inside a box of their own.
    auto* actionBox = new QWidget;
    auto* actionLine = new QHBoxLayout(actionBox);
    actionLine->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* action : {m_batch, m_print, m_copy})
        actionLine->addWidget(action);
    m_bar->addTrailing(actionBox);
    column->addWidget(m_bar);
    connect(m_batch, &QToolButton::clicked, this, [this] {
        // Needs a loaded voucher, a batch id on it and a push function. With one of them missing
        // the click does nothing.
        if (m_voucher && m_voucher->batchId && m_push)
            m_push(QStringLiteral("voucherBatch"), {{QStringLiteral("batchId"), *m_voucher->batchId}});
    });
    connect(m_print, &QToolButton::clicked, this, [this] {
        // Started in m_tasks so that the preview's coroutine belongs to the screen.
        if (m_voucher)
            m_tasks.start(m_container.read(customerPrintHooksProvider).showVoucherPrintPreview(this, *m_voucher));
    });
    connect(m_copy, &QToolButton::clicked, this, [this] { copyCode(); });
}

// Puts the message and the voucher body in one scrolling column; showVoucher shows one of the two
// at a time. The body holds the card, then the ledger with its state line above the entries.
void VoucherDetailScreen::setupBody(QVBoxLayout* column)
{
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    m_message->setAlignment(Qt::AlignCenter);
    lines->addWidget(m_message);
    auto* card = new QFrame;
    card->setProperty("card", true);
    setupCard(card);
    auto* bodyLines = new QVBoxLayout(m_body);
    bodyLines->setContentsMargins(0, 0, 0, 0);
    bodyLines->setSpacing(12);
    bodyLines->addWidget(card);
    bodyLines->addWidget(customerText(QStringLiteral("Transaction History"), TextRole::titleMedium, TextTone::ink));
    m_ledger->setProperty("card", true);
    m_ledger->setObjectName(QStringLiteral("voucher-detail-ledger"));
    auto* ledgerLines = new QVBoxLayout(m_ledger);
    ledgerLines->setContentsMargins(12, 8, 12, 8);
    m_ledgerState = customerText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("voucher-detail-ledger-state"));
    ledgerLines->addWidget(m_ledgerState);
    // The entries get a layout of their own, so the row keeper works on that alone and the state
    // label above is not among its rows.
    auto* entryLines = new QVBoxLayout;
    entryLines->setContentsMargins(0, 0, 0, 0);
    ledgerLines->addLayout(entryLines);
    m_ledgerRows = std::make_unique<KeyedLooks<QWidget, VoucherTransaction>>(entryLines);
    bodyLines->addWidget(m_ledger);
    lines->addWidget(m_body);
    // Takes up the spare height, so a short page stays at the top instead of spreading out.
    lines->addStretch(1);
    // The stretch of 1 gives the scroll area the height that the bar and the buttons leave, which
    // keeps the buttons at the bottom edge.
    column->addWidget(recordPageScroll(content, QStringLiteral("voucher-detail-scroll")), 1);
}

// Lays out the foot of the page. showVoucher decides which of the three buttons are visible.
void VoucherDetailScreen::setupActions(QVBoxLayout* column)
{
    auto* foot = new QHBoxLayout(m_actions);
    foot->setContentsMargins(16, 8, 16, 16);
    for (QPushButton* button : {m_reenable, m_void, m_delete}) {
        button->setMinimumHeight(48);
        button->setProperty("variant", QStringLiteral("outlined"));
        // Equal stretch shares the width among the buttons that are shown, as a hidden widget
        // takes no room in a layout: three take a third each, two take half each.
        foot->addWidget(button, 1);
    }
    m_reenable->setObjectName(QStringLiteral("voucher-detail-reenable"));
    m_void->setObjectName(QStringLiteral("voucher-detail-void"));
    m_delete->setObjectName(QStringLiteral("voucher-detail-delete"));
    connect(m_reenable, &QPushButton::clicked, this, [this] { m_tasks.start(confirmReinstate()); });
    connect(m_void, &QPushButton::clicked, this, [this] { m_tasks.start(confirmVoid()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_tasks.start(confirmDelete()); });
    column->addWidget(m_actions);
}

// The voucher's card, built once: a new read sets its texts and shows the lines it has.
struct VoucherDetailScreen::Card {
    StatusPill* status = nullptr;
    QPushButton* addRef = nullptr;
    QPushButton* addNote = nullptr;
    QLabel* code = nullptr;
    QList<QWidget*> noteLine;  // the text and its pen
    QLabel* note = nullptr;
    QList<QWidget*> refLine;
    QLabel* reference = nullptr;
    QLabel* original = nullptr;
    QLabel* remaining = nullptr;
    // In this list and the next two the text must come second: showCard casts element 1 to a
    // QLabel.
    QList<QWidget*> expiresLine;  // the icon and the text
    QList<QWidget*> buyerLine;
    QList<QWidget*> orderLine;
    // A plain label without a list of parts, because the issue time is shown for every voucher and
    // its line is never hidden.
    QLabel* issued = nullptr;
};

// Builds the card's widgets once and keeps pointers to those that change; showCard fills them. The
// texts start empty.
void VoucherDetailScreen::setupCard(QFrame* frame)
{
    m_card = std::make_unique<Card>();
    Card& card = *m_card;
    auto* lines = new QVBoxLayout(frame);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(10);
    // Only a starting look, needed to create the pill; showCard sets the real status.
    const auto [tone, label] = detailStatusLook(VoucherStatus::active);
    QHBoxLayout* top = recordStatusLine(tone, label, QStringLiteral("voucher-detail-status"));
    // Relies on recordStatusLine placing the pill first in its layout. If that order changed, the
    // cast would give null and showCard would fail on it.
    card.status = qobject_cast<StatusPill*>(top->itemAt(0)->widget());
    card.addRef = smallButton(PosIcon::add, QStringLiteral("Ref"), QStringLiteral("voucher-detail-add-ref"));
    // Used by both the "Ref" button and the pen beside the text. It reads m_voucher without a
    // test: both buttons sit in m_body, which showVoucher shows only for a record that it stores
    // in the same call. The value is read at the click, so the dialog opens with the latest text.
    const auto editRef = [this] {
        m_tasks.start(showEditVoucherReferenceIdDialog(this, m_container, m_voucherId, m_voucher->referenceId));
    };
    const auto editNote = [this] {
        m_tasks.start(showEditVoucherNoteDialog(this, m_container, m_voucherId, m_voucher->note));
    };
    connect(card.addRef, &QPushButton::clicked, this, editRef);
    top->addWidget(card.addRef);
    card.addNote = smallButton(PosIcon::add, QStringLiteral("Note"), QStringLiteral("voucher-detail-add-note"));
    connect(card.addNote, &QPushButton::clicked, this, editNote);
    top->addWidget(card.addNote);
    lines->addLayout(top);

    auto* codeLine = new QHBoxLayout;
    card.code =
        customerText({}, TextRole::headlineMedium, TextTone::ink, QStringLiteral("voucher-detail-code"), QFont::Bold);
    codeLine->addWidget(card.code);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("voucher-detail-copy-code"));
    copy->setIcon(posIcon(PosIcon::copy, TextTone::accent));
    copy->setToolTip(QStringLiteral("Copy voucher code"));
    copy->setMinimumSize(48, 48);
    connect(copy, &QToolButton::clicked, this, [this] { copyCode(); });
    codeLine->addWidget(copy);
    codeLine->addStretch(1);
    lines->addLayout(codeLine);

    // Builds a text with a pen button and returns the label. It captures by reference, which holds
    // because it is called only within this function; the edit action is moved into the
    // connection, which outlives the call.
    const auto editLine = [&](QList<QWidget*>& parts, const QString& tip, const QString& name,
                              std::function<void()> edit) {
        auto* line = new QHBoxLayout;
        QLabel* text = customerText({}, TextRole::bodyMedium, TextTone::muted, name);
        line->addWidget(text, 1);
        auto* pen = new QToolButton;
        pen->setIcon(posIcon(PosIcon::edit, TextTone::muted));
        pen->setToolTip(tip);
        pen->setMinimumSize(40, 40);
        connect(pen, &QToolButton::clicked, this, std::move(edit));
        line->addWidget(pen);
        lines->addLayout(line);
        // Text and pen go in one list, so that showCard can hide the whole line when there is
        // nothing to edit.
        parts = {text, pen};
        return text;
    };
    card.note = editLine(card.noteLine, QStringLiteral("Edit note"), QStringLiteral("voucher-detail-note"), editNote);
    card.reference =
        editLine(card.refLine, QStringLiteral("Edit reference ID"), QStringLiteral("voucher-detail-ref"), editRef);

    auto* boxes = new QHBoxLayout;
    // Makes one of the two boxes that share the width equally, and returns the label for the
    // amount.
    const auto valueBox = [&](const QString& title, TextTone tone, const QString& name) {
        auto* box = new QFrame;
        box->setProperty("card", true);
        auto* inner = new QVBoxLayout(box);
        inner->addWidget(customerText(title, TextRole::labelSmall, TextTone::muted));
        QLabel* value = customerText({}, TextRole::headlineSmall, tone, name, QFont::Bold);
        inner->addWidget(value);
        boxes->addWidget(box, 1);
        return value;
    };
    card.original =
        valueBox(QStringLiteral("Original Value"), TextTone::accent, QStringLiteral("voucher-detail-original"));
    card.remaining = valueBox(QStringLiteral("Remaining"), TextTone::muted, QStringLiteral("voucher-detail-remaining"));
    lines->addLayout(boxes);

    // Builds an icon with a text. With parts given, showCard can hide the pair when the voucher
    // lacks that detail.
    const auto infoLine = [&](PosIcon icon, QList<QWidget*>* parts = nullptr) {
        auto* line = new QHBoxLayout;
        auto* glyph = new IconView(posIcon(icon, TextTone::muted), 18);
        line->addWidget(glyph);
        QLabel* text = customerText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("voucher-detail-info"));
        line->addWidget(text, 1);
        lines->addLayout(line);
        if (parts)
            *parts = {glyph, text};
        return text;
    };
    infoLine(PosIcon::calendarToday, &card.expiresLine);
    infoLine(PosIcon::person, &card.buyerLine);
    infoLine(PosIcon::receipt, &card.orderLine);
    card.issued = infoLine(PosIcon::history);
}

// Fills the card from a voucher. It sets each text and each visibility again on every call, so
// nothing of an earlier record stays behind.
void VoucherDetailScreen::showCard(const Voucher& voucher)
{
    Card& card = *m_card;
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    const Clock& clock = m_container.read(clockProvider);
    const auto [tone, label] = detailStatusLook(voucher.status);
    card.status->setStatus(tone, label);
    // An empty string counts as no value. These flags drive opposite pairs: with no reference the
    // "Ref" button shows and the line with its pen is hidden, otherwise the other way round.
    const bool noRef = !voucher.referenceId || voucher.referenceId->isEmpty();
    const bool noNote = !voucher.note || voucher.note->isEmpty();
    card.addRef->setVisible(noRef);
    card.addNote->setVisible(noNote);
    card.code->setText(voucher.code);
    for (QWidget* part : card.noteLine)
        part->setVisible(!noNote);
    card.note->setText(noNote ? QString() : *voucher.note);
    for (QWidget* part : card.refLine)
        part->setVisible(!noRef);
    card.reference->setText(noRef ? QString() : QStringLiteral("Ref: ") + *voucher.referenceId);
    card.original->setText(money.format(voucher.originalValue));
    card.remaining->setText(money.format(voucher.currentValue));
    // The colour follows the balance: anything above 0 gets the pass tone, 0 the muted one. It is
    // set on each call because a redeem or a refund can move the balance either way.
    setTextRole(card.remaining, TextRole::headlineSmall,
                voucher.currentValue > 0 ? TextTone::statusPass : TextTone::muted, QFont::Bold);
    // Shows or hides a line's parts together and sets its text. No value means hidden and emptied,
    // so an old text does not linger.
    const auto info = [](const QList<QWidget*>& parts, const std::optional<QString>& text) {
        for (QWidget* part : parts)
            part->setVisible(text.has_value());
        qobject_cast<QLabel*>(parts[1])->setText(text.value_or(QString()));
    };
    info(card.expiresLine, voucher.expiresAt
                               ? std::optional(QStringLiteral("Expires: ") + detailTime(*voucher.expiresAt, clock))
                               : std::nullopt);
    info(card.buyerLine, voucher.customerName && !voucher.customerName->isEmpty()
                             ? std::optional(QStringLiteral("Purchased by: ") + *voucher.customerName)
                             : std::nullopt);
    info(card.orderLine,
         voucher.purchaseOrderId ? std::optional(QStringLiteral("Order: ") + *voucher.purchaseOrderId) : std::nullopt);
    card.issued->setText(QStringLiteral("Issued: ") + detailTime(voucher.issuedAt, clock));
}

// Defined here because m_card holds a Card, which is complete only in this file; its deletion
// needs the full type.
VoucherDetailScreen::~VoucherDetailScreen() = default;

QString VoucherDetailScreen::shownBody() const
{
    // isVisibleTo asks whether the body would show if the screen did, so the answer holds even
    // before the screen itself is on display. Otherwise the name comes from the property that
    // showVoucher sets on the message.
    return m_body->isVisibleTo(this) ? QStringLiteral("voucher") : m_message->property("body").toString();
}

// Serves both copy buttons, in the bar and beside the code. Without a loaded voucher it leaves the
// clipboard alone.
void VoucherDetailScreen::copyCode()
{
    if (!m_voucher)
        return;
    QGuiApplication::clipboard()->setText(m_voucher->code);
    SnackBar::showOn(this, QStringLiteral("Voucher code copied to clipboard"))->lastFor(std::chrono::seconds(2), m_container.read(clockProvider));
}

// Turns the state of the voucher read into what the page shows. Visibility is set first for every
// outcome; the record, title and card are touched only when there is a voucher.
void VoucherDetailScreen::showVoucher()
{
    const VoucherDetailView view = VoucherDetailView::of(m_container.read(voucherFutureProvider(m_voucherId)));
    const bool known = view.body == VoucherDetailView::Body::record;
    m_body->setVisible(known);
    m_message->setVisible(!known);
    for (QToolButton* action : {m_print, m_copy})
        action->setVisible(known);
    m_batch->setVisible(view.batch);
    m_reenable->setVisible(view.actions.reenable);
    m_void->setVisible(view.actions.voidIt);
    m_delete->setVisible(view.actions.remove);
    // Hides the whole foot when no action applies, so its margins do not leave an empty strip.
    m_actions->setVisible(view.actions.any());
    if (!known) {
        // Indexed by the enum's number, so the order must follow VoucherDetailView::Body, with
        // record outside these three. The known case never gets here.
        static const QString bodies[] = {QStringLiteral("loading"), QStringLiteral("error"), QStringLiteral("missing")};
        m_message->setText(view.message);
        m_message->setProperty("body", bodies[static_cast<int>(view.body)]);
        return;
    }
    // The copy that the click handlers work from. The early return above does not clear it, so it
    // holds the last record that was read.
    m_voucher = view.record;
    m_bar->setTitle(QStringLiteral("Voucher ") + m_voucher->code);
    showCard(*m_voucher);
}

// Shows the ledger's entries or a line of text in their place. It runs apart from showVoucher, as
// the two reads finish independently.
void VoucherDetailScreen::showLedger()
{
    using Body = RecordEntriesView<VoucherTransaction>::Body;
    const auto view = voucherLedgerView(m_container.read(voucherTransactionsFutureProvider(m_voucherId)));
    m_ledgerState->setText(view.message);
    setTextRole(m_ledgerState, TextRole::bodyMedium, view.body == Body::error ? TextTone::danger : TextTone::muted);
    m_ledgerState->setAlignment(view.body == Body::empty ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    m_ledgerState->setVisible(view.body != Body::entries);
    // Rows are keyed by transaction id, and ledgerRow builds the widget for an entry.
    const QList<QWidget*> rows =
        m_ledgerRows->set(view.entries, &VoucherTransaction::id,
                          [this](const VoucherTransaction& entry) { return ledgerRow(entry); });
    // The rule separates a row from the one above, so the first has none: with three rows, only
    // the second and third show it. This is redone after each read, because a new entry may take
    // the first place. The lookup depends on the object name that ledgerRow gives the rule.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i]->findChild<QFrame*>(QStringLiteral("voucher-entry-rule"))->setVisible(i > 0);
}

// Builds one entry: the rule on top, then icon, texts and figures side by side. The widget is
// returned without a parent, for m_ledgerRows to place.
QWidget* VoucherDetailScreen::ledgerRow(const VoucherTransaction& entry) const
{
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    const Clock& clock = m_container.read(clockProvider);
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    QFrame* rule = recordRule();
    rule->setObjectName(QStringLiteral("voucher-entry-rule"));
    stack->addWidget(rule);
    const EventLook look = eventLook(entry.type);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("voucher-detail-entry"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->addWidget(new IconView(posIcon(look.icon, look.tone), 24), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QString name = dbName(entry.type);
    // Indexing an empty string would be out of range, hence the test. Only the first letter
    // changes, so "redeem" would read "Redeem".
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    texts->addWidget(customerText(name, TextRole::bodyLarge, TextTone::ink, QStringLiteral("voucher-entry-type"), QFont::Bold));
    // The time is always there; the order and the note add a line each when present, so the text
    // has one to three lines.
    QStringList below{detailTime(entry.timestamp, clock)};
    if (entry.orderId)
        below.append(QStringLiteral("Order: ") + *entry.orderId);
    if (entry.note && !entry.note->isEmpty())
        below.append(*entry.note);
    texts->addWidget(customerText(below.join(QStringLiteral("\n")), TextRole::bodySmall, TextTone::muted));
    line->addLayout(texts, 1);
    // The amount over its balance, both at the right edge.
    auto* figures = new QVBoxLayout;
    QLabel* amount = customerText(money.format(entry.amount), TextRole::bodyLarge, look.tone,
                                  QStringLiteral("voucher-entry-amount"), QFont::Bold);
    amount->setAlignment(Qt::AlignRight);
    figures->addWidget(amount);
    // Keeps the amount at the top and pushes the balance to the bottom when the texts on the left
    // make the row taller.
    figures->addStretch(1);
    QLabel* balance = customerText(QStringLiteral("Bal: ") + money.format(entry.balanceAfter), TextRole::bodySmall,
                                   TextTone::muted, QStringLiteral("voucher-entry-balance"));
    balance->setAlignment(Qt::AlignRight);
    figures->addWidget(balance);
    line->addLayout(figures);
    stack->addWidget(row);
    return holder;
}

// The common path of void and re-enable: confirm, write, then refresh. voidIt picks the wording
// and the service call; everything else is the same.
QCoro::Task<void> VoucherDetailScreen::changeStatus(bool voidIt)
{
    if (!m_voucher)
        co_return;
    // Held by the coroutine itself, so it can be tested after an await without touching the
    // screen, which may be gone by then.
    const CancellationToken alive = m_tasks.token();
    // A copy, because a new read can replace m_voucher while the dialog is open. The change then
    // goes to the voucher named in the question.
    const Voucher voucher = *m_voucher;
    // Only the chosen branch is awaited, so just one dialog opens.
    const std::optional<bool> yes =
        voidIt ? co_await showAlertDialog(this, QStringLiteral("Void voucher ") + voucher.code + QStringLiteral("?"),
                                          QStringLiteral("This blocks the voucher from being redeemed. It stays in your records and "
                                                         "remains searchable, so if a customer presents it later you can see that it "
                                                         "was voided."),
                                          QStringLiteral("Keep active"), QStringLiteral("Void voucher"))
               : co_await showAlertDialog(this, QStringLiteral("Re-enable voucher ") + voucher.code + QStringLiteral("?"),
                                          QStringLiteral("This restores the voucher so it can be redeemed again for its remaining "
                                                         "balance. Use this to undo a void made by mistake."),
                                          QStringLiteral("Cancel"), QStringLiteral("Re-enable"));
    // The token is tested first. A dialog closed without a choice gives nullopt, which also
    // differs from true, so only an explicit yes goes on.
    if (!alive || yes != true)
        co_return;
    ProviderContainer& container = m_container;
    const QString userId = container.read(currentUserIdProvider).value_or(QString());
    QString failure;
    try {
        VoucherService& vouchers = container.read(voucherServiceProvider);
        if (voidIt)
            co_await vouchers.voidVoucher(userId, voucher.id);
        else
            co_await vouchers.reinstateVoucher(userId, voucher.id);
    } catch (...) {
        failure = failureAfterLead(voidIt ? QStringLiteral("Failed to void voucher: ")
                                          : QStringLiteral("Failed to re-enable voucher: "),
                                   std::current_exception());
    }
    // Tested again because the write is a second wait during which the screen can close;
    // everything below uses this.
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        SnackBar::showOn(this, failure, SnackBar::Tone::danger);
        co_return;
    }
    // The status shows in three places: the card, the ledger, which has its own entry types for
    // void and reinstate, and the list. Each is read again.
    container.invalidate(voucherFutureProvider(m_voucherId));
    container.invalidate(voucherTransactionsFutureProvider(m_voucherId));
    container.invalidate(vouchersListControllerProvider);
    SnackBar::showOn(this, QStringLiteral("Voucher ") + voucher.code + (voidIt ? QStringLiteral(" voided") : QStringLiteral(" re-enabled")));
}

QCoro::Task<void> VoucherDetailScreen::confirmVoid()
{
    co_await changeStatus(true);
}

QCoro::Task<void> VoucherDetailScreen::confirmReinstate()
{
    co_await changeStatus(false);
}

// Deletes the voucher for good once its code has been typed, then leaves the page, as there is no
// record left to show.
QCoro::Task<void> VoucherDetailScreen::confirmDelete()
{
    if (!m_voucher)
        co_return;
    const CancellationToken alive = m_tasks.token();
    // A copy, so that the code checked in the dialog, the id deleted and the code in the final
    // message belong to the same voucher even if a new read arrives in between.
    const Voucher voucher = *m_voucher;
    QPointer<VoucherDeleteDialog> dialog = new VoucherDeleteDialog(voucher.code, this);
    dialog->setModal(true);
    const int answer = co_await awaitDialog(dialog.data());
    // The dialog is a child of the window and may have gone with it during the wait, in which case
    // the QPointer is null.
    if (dialog)
        dialog->deleteLater();
    // Cancel and closing the dialog both give a result other than Accepted, and nothing is
    // deleted.
    if (!alive || answer != QDialog::Accepted)
        co_return;
    ProviderContainer& container = m_container;
    QString failure;
    try {
        co_await container.read(voucherServiceProvider).deleteVoucher(voucher.id);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Failed to delete voucher: "), std::current_exception());
    }
    if (!alive)
        co_return;
    // On a failure the page stays open with its voucher, so the user can try again.
    if (!failure.isEmpty()) {
        SnackBar::showOn(this, failure, SnackBar::Tone::danger);
        co_return;
    }
    // Only the list is read again. Invalidating the voucher itself would make this page ask for a
    // record that no longer exists.
    container.invalidate(vouchersListControllerProvider);
    // Shown before the navigation, since m_goTo may take this screen down; nothing after that call
    // uses it.
    SnackBar::showOn(this, QStringLiteral("Voucher ") + voucher.code + QStringLiteral(" deleted"));
    if (m_goTo)
        m_goTo(QStringLiteral("vouchers"), {});
}

}  // namespace brelvo
