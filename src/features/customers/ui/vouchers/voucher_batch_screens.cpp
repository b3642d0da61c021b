/*
 * Creates batches of sponsored vouchers in a dialog and prints an existing batch from a screen.
 * The dialog checks its inputs, has the voucher service issue the batch, then closes and navigates
 * to the batch by its id. The screen reads the batch through a provider, shows one of several
 * bodies, and keeps the print results by voucher id in m_status, from which the rows and the
 * "print all" button are rebuilt. submit(), printSingle() and printAll() run in m_tasks: each
 * takes a token before it waits and checks it afterwards, before touching members again.
 */
#include "features/customers/ui/vouchers/voucher_batch_screens.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/customers/services/vouchers/vouchers_list_providers.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/vouchers/voucher_detail_screen.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

// The "Max 100 per batch" message spells this number out, so the two have to change together.
constexpr int kMostPerBatch = 100;

QLabel* fieldError(const QString& name)
{
    QLabel* label = customerText({}, TextRole::bodySmall, TextTone::danger, name);
    label->setVisible(false);
    return label;
}

// Empty text hides the label, so the same call both shows a message and clears it.
void say(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

}  // namespace

// The three fields are checked independently, so a single press of Create can report all the
// mistakes together. A quantity or value is stored only when its own check passes.
BulkVoucherInputs BulkVoucherInputs::check(const QString& quantityText, const QString& valueText, const QString& noteText)
{
    BulkVoucherInputs inputs;
    bool whole = false;
    // toInt also fails on numbers too big for an int, so 99999999999 gets the "valid quantity"
    // message, while 101 gets the batch limit.
    const int quantity = quantityText.trimmed().toInt(&whole);
    if (!whole || quantity <= 0)
        inputs.quantityError = QStringLiteral("Enter a valid quantity");
    else if (quantity > kMostPerBatch)
        inputs.quantityError = QStringLiteral("Max 100 per batch");
    else
        inputs.quantity = quantity;
    bool number = false;
    const double value = valueText.trimmed().toDouble(&number);
    if (!number || !std::isfinite(value) || value <= 0)
        inputs.valueError = QStringLiteral("Enter a valid value");
    else
        inputs.value = value;
    inputs.note = noteText.trimmed();
    // Tested after trimming, so a note of spaces or blank lines counts as missing.
    if (inputs.note.isEmpty())
        inputs.noteError = QStringLiteral("A note is required for sponsored vouchers");
    return inputs;
}

BulkVoucherCreateDialog::BulkVoucherCreateDialog(ProviderContainer& container, GoTo push, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_push(std::move(push)),
      m_quantity(new QLineEdit(QStringLiteral("10"))),
      m_value(new QLineEdit(QStringLiteral("10"))),
      m_note(new QPlainTextEdit),
      m_quantityError(fieldError(QStringLiteral("bulk-voucher-quantity-error"))),
      m_valueError(fieldError(QStringLiteral("bulk-voucher-value-error"))),
      m_noteError(fieldError(QStringLiteral("bulk-voucher-note-error"))),
      m_failure(fieldError(QStringLiteral("bulk-voucher-failure"))),
      m_cancel(setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("bulk-voucher-cancel"), SetupButtonLook::text)),
      m_create(setupDialogButton(QStringLiteral("Create"), QStringLiteral("bulk-voucher-create"), SetupButtonLook::filled)),
      m_tasks(logFailureTo(lcCustomers(), "BulkVoucherCreateDialog"))
{
    setObjectName(QStringLiteral("bulk-voucher-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Create Sponsored Vouchers"), 360);
    frame.content->addWidget(customerText(QStringLiteral("Generate a batch of sponsored vouchers. These will not increase your "
                                                         "liability total as no payment is taken."),
                                          TextRole::bodyMedium, TextTone::muted));
    // Adds label, input and error in that order, so a message appears directly below its field.
    // The error labels take no room until say() shows them.
    const auto field = [&](const QString& label, QWidget* input, QLabel* error) {
        frame.content->addWidget(setupFieldLabel(label));
        frame.content->addWidget(input);
        frame.content->addWidget(error);
    };
    m_quantity->setObjectName(QStringLiteral("bulk-voucher-quantity"));
    m_quantity->setPlaceholderText(QStringLiteral("e.g. 10"));
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_value->setObjectName(QStringLiteral("bulk-voucher-value"));
    m_value->setPlaceholderText(QStringLiteral("e.g. 10.00"));
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_note->setObjectName(QStringLiteral("bulk-voucher-note"));
    m_note->setPlaceholderText(QStringLiteral("e.g. Free coffee for..."));
    // A plain text edit would otherwise insert a tab character, and the keyboard could not move on
    // to the buttons.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(72);   // two lines
    field(QStringLiteral("Quantity"), m_quantity, m_quantityError);
    field(QStringLiteral("Value per voucher ($)"), m_value, m_valueError);
    field(QStringLiteral("Note (Printed on voucher)"), m_note, m_noteError);
    frame.content->addWidget(m_failure);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_create);
    addBusyRing(m_create, BusyRingPlace::label);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_creating)
            reject();
    });
    // The m_creating test keeps a second click from issuing a second batch while the first is
    // under way.
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (!m_creating)
            m_tasks.start(submit());
    });
    refresh();
}

BulkVoucherCreateDialog::~BulkVoucherCreateDialog() = default;

QStringList BulkVoucherCreateDialog::shownErrors() const
{
    QStringList shown;
    for (QLabel* label : {m_quantityError, m_valueError, m_noteError, m_failure})
        if (label->isVisibleTo(this))
            shown.append(label->text());
    return shown;
}

void BulkVoucherCreateDialog::showErrors(const BulkVoucherInputs& inputs)
{
    say(m_quantityError, inputs.quantityError);
    say(m_valueError, inputs.valueError);
    say(m_noteError, inputs.noteError);
}

// Brings both buttons in line with m_creating, so it has to be called after each change of that
// flag.
void BulkVoucherCreateDialog::refresh()
{
    m_cancel->setEnabled(!m_creating);
    m_create->setEnabled(!m_creating);
    setButtonBusy(m_create, m_creating);
}

// Validates, issues the batch and either closes the dialog or leaves it open with the failure
// shown. After a failure the typed inputs are still there and Create works again.
QCoro::Task<void> BulkVoucherCreateDialog::submit()
{
    const BulkVoucherInputs inputs = BulkVoucherInputs::check(m_quantity->text(), m_value->text(), m_note->toPlainText());
    showErrors(inputs);
    // Clears the failure of an earlier attempt before validation can return, so it does not linger
    // beside new field errors.
    say(m_failure, {});
    if (!inputs.valid())
        co_return;
    // Held in the coroutine's own frame, so it can still be asked after the dialog is gone.
    const CancellationToken alive = m_tasks.token();
    m_creating = true;
    refresh();
    // A local reference, because the code after the wait uses the container before it has checked
    // that the dialog still exists; going through m_container there would read a destroyed object.
    ProviderContainer& container = m_container;
    QList<Voucher> made;
    std::exception_ptr failure;
    try {
        // The optionals may be dereferenced only because valid() was checked above.
        made = co_await container.read(voucherServiceProvider).issueBulkSponsoredVouchers(inputs.note, *inputs.quantity, *inputs.value);
        // Even when the dialog was closed meanwhile, the list reads the new batch next time.
        container.invalidate(vouchersListControllerProvider);
    } catch (...) {
        // Kept for later so that success and failure both pass the same cancellation check before
        // any label or flag is touched.
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    m_creating = false;
    refresh();
    if (failure) {
        say(m_failure, failureAfterLead(QStringLiteral("Failed to create vouchers: "), failure));
        co_return;
    }
    // Copied before accept(), which ends the wait in showBulkVoucherCreateDialog() and so leads to
    // the dialog's deletion; the call below then needs no member.
    const GoTo push = m_push;
    accept();
    // The batch id is taken from the first voucher. With no vouchers, no batch id or no navigation
    // callback, the dialog just closes.
    if (!made.isEmpty() && made.first().batchId && push)
        push(QStringLiteral("voucherBatch"), {{QStringLiteral("batchId"), *made.first().batchId}});
}

QCoro::Task<void> showBulkVoucherCreateDialog(ProviderContainer& container, QWidget* context, BulkVoucherCreateDialog::GoTo push)
{
    // The pointer clears itself if the dialog is destroyed during the wait, for instance along
    // with its parent window, so deleteLater() is not called on a dead object.
    QPointer<BulkVoucherCreateDialog> dialog = new BulkVoucherCreateDialog(container, std::move(push), context);
    co_await awaitDialog(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

BulkVoucherBatchScreen::BulkVoucherBatchScreen(ProviderContainer& container, QString batchId, GoTo goTo, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_batchId(std::move(batchId)),
      m_goTo(std::move(goTo)),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_message(customerText({}, TextRole::bodyLarge, TextTone::ink, QStringLiteral("voucher-batch-message"))),
      m_list(new QWidget),
      m_header(customerText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("voucher-batch-header"), QFont::Bold)),
      m_printAll(setupDialogButton({}, QStringLiteral("voucher-batch-print-all"), SetupButtonLook::filled)),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "BulkVoucherBatchScreen"))
{
    setObjectName(QStringLiteral("BulkVoucherBatchScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("voucher-batch-back"));
    back->setIcon(posIcon(PosIcon::arrowBack, TextTone::barInk));
    back->setToolTip(QStringLiteral("Back"));
    back->setMinimumSize(48, 48);
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_goTo)
            m_goTo(QStringLiteral("vouchers"), {});
    });
    m_bar = new AppBarFrame(back, QStringLiteral("Batch Print"), this);
    column->addWidget(m_bar);

    (new QVBoxLayout(m_spinner))->addWidget(new ProgressSpinner(36, container.read(clockProvider)), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_spinner);
    m_message->setAlignment(Qt::AlignCenter);
    auto* messagePage = new QWidget;
    (new QVBoxLayout(messagePage))->addWidget(m_message, 0, Qt::AlignCenter);
    // This page must stay second in the stack, since showVouchers() selects it by index 1. The
    // failure page is appended later and does not shift it.
    m_bodies->addWidget(messagePage);

    auto* listLines = new QVBoxLayout(m_list);
    listLines->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(m_header, 1);
    addBusyRing(m_printAll, BusyRingPlace::icon);
    head->addWidget(m_printAll);
    lines->addLayout(head);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("rule", true);
    lines->addWidget(rule);
    auto* rowsBox = new QWidget;
    auto* rows = new QVBoxLayout(rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_rows = std::make_unique<KeyedLooks<QWidget, VoucherBatchRow>>(rows);
    lines->addWidget(rowsBox);
    lines->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setWidget(new ResponsiveCenter(content, ResponsiveCenter::usualWidth, QMargins(12, 12, 12, 12)));
    listLines->addWidget(scroll);
    m_bodies->addWidget(m_list);
    column->addWidget(m_bodies, 1);
    connect(m_printAll, &QPushButton::clicked, this, [this] { m_tasks.start(printAll()); });

    // The callback ignores the value it is handed, since showVouchers() reads the provider itself.
    // That lets the direct call below fill the first view through the same path.
    m_consumer.watch(vouchersByBatchIdFutureProvider(m_batchId), [this](const auto&) { showVouchers(); });
    showVouchers();
}

BulkVoucherBatchScreen::~BulkVoucherBatchScreen() = default;

QString BulkVoucherBatchScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (shown == m_list)
        return QStringLiteral("list");
    if (m_failure && shown == m_failure)
        return QStringLiteral("error");
    // What remains is the message page, whose "body" property showVouchers() sets along with its
    // text.
    return m_message->property("body").toString();
}

QString BulkVoucherBatchScreen::messageText() const
{
    return m_failure && m_bodies->currentWidget() == m_failure ? m_failure->text() : m_message->text();
}

QList<QPushButton*> BulkVoucherBatchScreen::singlePrintButtons() const
{
    QList<QPushButton*> buttons;
    for (const QWidget* row : m_rows->widgets())
        buttons.append(row->findChild<QPushButton*>(QStringLiteral("voucher-batch-print-one")));
    return buttons;
}

// Chooses the body from the provider's current state. Only the list case replaces m_vouchers and
// redraws the rows; the others switch page and return, leaving the previous vouchers and the print
// results in m_status as they were.
void BulkVoucherBatchScreen::showVouchers()
{
    const VoucherBatchRead view = VoucherBatchRead::of(m_container.read(vouchersByBatchIdFutureProvider(m_batchId)));
    switch (view.body) {
    case VoucherBatchRead::Body::loading: m_bodies->setCurrentWidget(m_spinner); return;
    case VoucherBatchRead::Body::error:
        // Built on the first error and reused afterwards, with only its text replaced. shownBody()
        // and messageText() therefore test m_failure before they compare or read it.
        if (!m_failure) {
            m_failure = new ErrorMessageWidget(QString());
            m_failure->setObjectName(QStringLiteral("voucher-batch-failure"));
            m_bodies->addWidget(m_failure);
        }
        m_failure->setText(view.message);
        m_bodies->setCurrentWidget(m_failure);
        return;
    case VoucherBatchRead::Body::empty:
        m_message->setText(view.message);
        m_message->setProperty("body", QStringLiteral("empty"));
        m_bodies->setCurrentIndex(1);
        return;
    case VoucherBatchRead::Body::list: break;
    }
    m_vouchers = view.vouchers;
    m_bodies->setCurrentWidget(m_list);
    refresh();
}

// Redraws the header, button and rows from m_vouchers, m_status and m_printing. Whoever changes
// one of these must call it, as the print coroutines do at their start, after a result and at
// their end.
void BulkVoucherBatchScreen::refresh()
{
    const VoucherBatchList view = VoucherBatchList::of(m_batchId, m_vouchers, m_status, m_printing);
    m_header->setText(view.header);
    m_printAll->setText(view.printAll);
    setButtonBusy(m_printAll, m_printing);
    m_printAll->setIcon(view.printAllOffered ? posIcon(PosIcon::print, TextTone::onAccent) : QIcon());
    // Comes after setButtonBusy(), so printAllOffered has the last word on whether the button can
    // be pressed.
    m_printAll->setEnabled(view.printAllOffered);
    // Rows are matched by voucher id. voucherRow() does not look at m_printing, so the buttons are
    // switched here, on all rows the set returns. This covers the edit-note button too, which is
    // therefore also disabled during a print.
    for (QWidget* row : m_rows->set(
             view.rows, [](const VoucherBatchRow& look) { return look.voucher.id; },
             [this](const VoucherBatchRow& look) { return voucherRow(look); }))
        for (QPushButton* button : row->findChildren<QPushButton*>())
            button->setEnabled(!m_printing);
}

QWidget* BulkVoucherBatchScreen::voucherRow(const VoucherBatchRow& look)
{
    const Voucher& voucher = look.voucher;
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("voucher-batch-row"));
    row->setAccessibleName(voucher.code);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    // The result has three states. One that is not set equals neither true nor false, so a voucher
    // not yet tried fails both tests and gets the hourglass.
    const bool printed = look.printed == true;
    const bool failed = look.printed == false;
    auto* mark = new IconView(printed  ? posIcon(PosIcon::checkCircle, TextTone::statusPass)
                              : failed ? posIcon(PosIcon::errorOutline, TextTone::danger)
                                       : posIcon(PosIcon::hourglass, TextTone::muted),
                              24);
    mark->setObjectName(printed ? QStringLiteral("voucher-batch-printed")
                        : failed ? QStringLiteral("voucher-batch-failed")
                                 : QStringLiteral("voucher-batch-pending"));
    line->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(customerText(voucher.code, TextRole::bodyLarge, TextTone::ink, QStringLiteral("voucher-batch-code"), QFont::Bold));
    texts->addWidget(customerText(money.format(voucher.originalValue) + QStringLiteral(" - ") + voucher.note.value_or(QString()),
                                  TextRole::bodySmall, TextTone::muted, QStringLiteral("voucher-batch-detail")));
    line->addLayout(texts, 1);
    auto* note = new QPushButton(posIcon(PosIcon::edit, TextTone::muted), QString());
    note->setObjectName(QStringLiteral("voucher-batch-edit-note"));
    note->setToolTip(QStringLiteral("Edit note"));
    note->setProperty("variant", QStringLiteral("text"));
    note->setFixedSize(48, 48);
    // Captures a copy of the voucher: the look it comes from is only borrowed for this call, while
    // the click may come much later. The print button below does the same.
    connect(note, &QPushButton::clicked, this, [this, voucher] {
        m_tasks.start(showEditVoucherNoteDialog(this, m_container, voucher.id, voucher.note));
    });
    line->addWidget(note);
    auto* print = new QPushButton(posIcon(PosIcon::print, TextTone::muted), QString());
    print->setObjectName(QStringLiteral("voucher-batch-print-one"));
    print->setToolTip(QStringLiteral("Print single voucher"));
    print->setProperty("variant", QStringLiteral("text"));
    print->setFixedSize(48, 48);
    connect(print, &QPushButton::clicked, this, [this, voucher] { m_tasks.start(printSingle(voucher)); });
    line->addWidget(print);
    return row;
}

// Takes the voucher by value so that the coroutine owns it across the wait, even if the row or the
// list is replaced meanwhile.
QCoro::Task<void> BulkVoucherBatchScreen::printSingle(Voucher voucher)
{
    // m_printing is shared with printAll(), so a single print and a batch print cannot overlap.
    if (m_printing)
        co_return;
    const CancellationToken alive = m_tasks.token();
    m_printing = true;
    refresh();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    try {
        co_await container.read(customerPrintHooksProvider).printVoucher(voucher);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    // Recorded for both outcomes. A failure stored here puts the voucher back among those
    // printAll() picks up, even if it had printed earlier.
    m_status.insert(voucher.id, !failure);
    m_printing = false;
    refresh();
    if (failure)
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Failed to print: "), failure), SnackBar::Tone::danger);
}

// Prints what has not printed yet, so pressing the button again after a failure resumes the batch
// rather than repeating it. Rows change their mark one by one as results arrive.
QCoro::Task<void> BulkVoucherBatchScreen::printAll()
{
    if (m_printing)
        co_return;
    QList<Voucher> remaining;
    for (const Voucher& voucher : m_vouchers)
        if (m_status.value(voucher.id, false) != true)
            remaining.append(voucher);
    if (remaining.isEmpty())
        co_return;
    const CancellationToken alive = m_tasks.token();
    m_printing = true;
    refresh();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    try {
        co_await container.read(customerPrintHooksProvider)
            .printVouchers(remaining, [this, alive, remaining](int index, bool printed, std::optional<QString>) {
                if (alive.isCancelled() || index < 0 || index >= remaining.size())
                    return;
                m_status.insert(remaining[index].id, printed);
                refresh();
            });
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    // Cleared before any message is shown, so the buttons already work again while the error
    // dialog is open.
    m_printing = false;
    refresh();
    if (!failure) {
        SnackBar::showOn(this, QStringLiteral("Print batch completed successfully!"), SnackBar::Tone::success);
        co_return;
    }
    // Waited for here rather than in the catch block, because C++ does not allow co_await inside a
    // handler. Vouchers reported as printed before the error keep their result, which is what lets
    // a further press send only the rest.
    co_await showAlertDialog(this, QStringLiteral("Print Error"),
                             failureAfterLead(QStringLiteral("An error occurred while printing: "), failure)
                                 + QStringLiteral(
                                     "\n\nPlease check the printer (e.g. out of paper) and try \"Print Remaining\"."),
                             std::nullopt, QStringLiteral("OK"));
}

}  // namespace brelvo
