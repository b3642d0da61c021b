/*
 * Builds the dialog that turns a till cart into a layby and the one that sums up a layby after a
 * payment, with the small text and frame helpers they use. In the create dialog the widgets only
 * start tasks on a controller; whatever the controller's state becomes is read back as one view
 * and written to the widgets by redraw(). The form and the success page are both built up front
 * and swapped by visibility. Each dialog is opened by a coroutine that waits for its answer,
 * guards against the dialog dying with its window, and deletes it afterwards.
 */
#include "features/customers/ui/laybys/layby_dialogs.h"

#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

// Shared by laybyCartLines() and laybyMoreLines(), so the lines listed and the count of those left
// out always add up to the whole cart: 7 items give 5 lines and "+ 2 more items...".
constexpr int kShownLines = 5;

// Returns the label it was given, so it can be wrapped around the call that creates one.
QLabel* selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Swaps the title's place in the card for a row holding the icon and the title. The card's layout
// must be a QVBoxLayout, since the cast below is not checked at run time.
void addTitleIcon(const SetupDialogFrame& frame, QWidget* icon)
{
    auto* column = static_cast<QVBoxLayout*>(frame.card->layout());
    // The index has to be taken before the title is removed; afterwards the layout no longer knows
    // where it stood and the row could not go back to the same spot.
    const int at = column->indexOf(frame.title);
    // Removing a widget from a layout neither deletes it nor changes its parent, so the same title
    // label is reused in the row and pointers kept to it stay valid.
    column->removeWidget(frame.title);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    line->addWidget(frame.title, 1);
    column->insertLayout(at, line);
}

// The frame comes back without a parent or a layout; the caller fills it and must add it to a
// layout that belongs to a widget, which then owns it.
QFrame* laybyPanel(TextTone tone, const QString& name)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    box->setProperty("wash", nameOf(tone));
    return box;
}

// At most kShownLines texts, in cart order. A missing quantity reads as 1, a missing name as empty
// and a missing price as 0, so an item with quantity 2 and name Mug starts "2 x Mug - " and ends
// with its formatted price. An empty cart gives an empty list.
QStringList laybyCartLines(const Cart& cart, const CurrencyFormatter& money)
{
    QStringList lines;
    for (qsizetype i = 0; i < cart.items.size() && i < kShownLines; ++i) {
        const CartItem& item = cart.items[i];
        // The price is formatted as the item holds it; the quantity is not multiplied in here.
        lines.append(QString::number(item.quantity.value_or(1)) + QStringLiteral(" x ") + item.name.value_or(QString())
                     + QStringLiteral(" - ") + money.format(item.price.value_or(0)));
    }
    return lines;
}

// Nothing for a cart of up to 5 items, so the caller adds no label at all; 8 items give "+ 3 more
// items...".
std::optional<QString> laybyMoreLines(const Cart& cart)
{
    if (cart.items.size() <= kShownLines)
        return std::nullopt;
    return QStringLiteral("+ ") + QString::number(cart.items.size() - kShownLines) + QStringLiteral(" more items...");
}

// Sits on the parent's top-level window rather than on the widget that opened it. The cart is
// moved into the controller, so the code after this reads it back through m_controller.cart(). The
// page and row widgets start without a parent and get one when the setup methods put them in
// layouts.
LaybyCreateDialog::LaybyCreateDialog(ProviderContainer& container, Cart cart, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_controller(container, std::move(cart), *this),
      m_form(new QWidget),
      m_success(new QWidget),
      m_searchHint(customerText(QStringLiteral("Search by name, phone or email, or add a new customer."),
                                TextRole::bodySmall, TextTone::muted, QStringLiteral("layby-create-search-hint"))),
      m_customerRow(new QWidget),
      m_customerName(
          customerText({}, TextRole::bodyLarge, TextTone::ink, QStringLiteral("layby-create-customer"), QFont::Bold)),
      m_customerPhone(customerText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("layby-create-phone"))),
      m_editContact(new QPushButton),
      m_noPhone(laybyPanel(TextTone::statusActionRequired, QStringLiteral("layby-create-no-phone"))),
      m_addPhone(setupDialogButton(QStringLiteral("Add"), QStringLiteral("layby-create-add-phone"),
                                   SetupButtonLook::outlined)),
      m_errorBox(laybyPanel(TextTone::danger, QStringLiteral("layby-create-error"))),
      m_errorLabel(customerText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("layby-create-error-text"))),
      m_fix(setupDialogButton(QStringLiteral("Fix contact"), QStringLiteral("layby-create-fix"),
                              SetupButtonLook::outlined)),
      m_cancel(
          setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("layby-create-cancel"), SetupButtonLook::text)),
      m_create(setupDialogButton(QStringLiteral("Create Layby"), QStringLiteral("layby-create-create"),
                                 SetupButtonLook::filled)),
      m_close(setupDialogButton(QStringLiteral("Close"), QStringLiteral("layby-create-close"), SetupButtonLook::text)),
      m_print(setupDialogButton(QStringLiteral("Print Receipt"), QStringLiteral("layby-create-print"),
                                SetupButtonLook::filled)),
      m_tasks(logFailureTo(lcCustomers(), "LaybyCreateDialog"))
{
    setObjectName(QStringLiteral("layby-create-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Create Layby"), 400);
    m_title = frame.title;
    m_check = new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 24);
    m_check->setObjectName(QStringLiteral("layby-create-check"));
    // Hidden until redraw() sees a created layby, so the title stands alone while the form is up.
    m_check->setVisible(false);
    addTitleIcon(frame, m_check);

    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    // The call order is the order on screen: customer, items, then notes with the error box last.
    setupCustomer(form);
    setupItems(form);
    setupNotes(form);
    frame.content->addWidget(m_form);

    auto* successLines = new QVBoxLayout(m_success);
    successLines->setContentsMargins(0, 0, 0, 0);
    successLines->setSpacing(8);
    setupSuccess(successLines);
    frame.content->addWidget(m_success);

    setupActions(frame);
    // Must come after all the setup calls, because it writes to widgets they create, such as the
    // customer field and the success labels. It also settles which page and buttons are visible
    // before the dialog is first shown.
    redraw();
    // Started last, when every widget exists, and kept in m_tasks with that scope's token like the
    // dialog's other work.
    m_tasks.start(m_controller.open(m_tasks.token()));
}

void LaybyCreateDialog::setupCustomer(QVBoxLayout* form)
{
    form->addWidget(setupFieldLabel(QStringLiteral("Customer")));
    auto* glass = new IconView(posIcon(PosIcon::search, TextTone::muted), 20);
    // A picked customer is handed on as a task in m_tasks, so the field itself never waits for the
    // controller. phoneRequired is the same text editContact() passes on, which keeps the rule
    // worded alike in both places.
    m_field = makeCustomerField(m_container, CustomerFieldInputs{
                                                 .onSelected = [this](const Customer& chosen) { m_tasks.start(selectCustomer(chosen)); },
                                                 .text = QString(),
                                                 .hintText = QStringLiteral("Find a customer"),
                                                 .suggestionsEnabled = true,
                                                 .readOnly = false,
                                                 .prefix = glass,
                                                 .phoneRequiredMessage = phoneRequired});
    m_field->setObjectName(QStringLiteral("layby-create-customer-field"));
    form->addWidget(m_field);
    form->addWidget(m_searchHint);
    auto* customerLine = new QHBoxLayout(m_customerRow);
    customerLine->setContentsMargins(0, 0, 0, 0);
    customerLine->addWidget(new IconView(posIcon(PosIcon::person, TextTone::muted), 20));
    m_customerName->setWordWrap(false);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_customerName);
    names->addWidget(m_customerPhone);
    customerLine->addLayout(names, 1);
    m_editContact->setObjectName(QStringLiteral("layby-create-edit-contact"));
    m_editContact->setIcon(posIcon(PosIcon::edit, TextTone::muted));
    m_editContact->setToolTip(QStringLiteral("Edit contact"));
    m_editContact->setProperty("variant", QStringLiteral("text"));
    m_editContact->setFixedSize(48, 48);
    // The pencil and "Add" both pass false; the "Fix contact" button in the error box passes true,
    // which tells the controller that this correction follows a failed attempt.
    connect(m_editContact, &QPushButton::clicked, this, [this] { m_tasks.start(fixCustomer(false)); });
    customerLine->addWidget(m_editContact);
    form->addWidget(m_customerRow);
    // m_noPhone was made as an empty panel in the constructor; its content is laid out here and
    // redraw() decides whether it shows.
    auto* noPhoneLine = new QHBoxLayout(m_noPhone);
    noPhoneLine->setContentsMargins(12, 4, 4, 4);
    noPhoneLine->addWidget(new IconView(posIcon(PosIcon::phoneIphone, TextTone::statusActionRequired), 20));
    noPhoneLine->addWidget(customerText(QStringLiteral("This contact has no phone number, which a layby requires."),
                                        TextRole::bodySmall, TextTone::ink),
                           1);
    noPhoneLine->addWidget(m_addPhone);
    connect(m_addPhone, &QPushButton::clicked, this, [this] { m_tasks.start(fixCustomer(false)); });
    form->addWidget(m_noPhone);
}

// Runs once, from the constructor: the heading, lines and total are a picture of the cart at that
// moment and redraw() does not touch them.
void LaybyCreateDialog::setupItems(QVBoxLayout* form)
{
    const Cart& cart = m_controller.cart();
    // Counts all entries in the cart, including those beyond the five that are listed; it counts
    // lines, not quantities.
    form->addWidget(customerText(QStringLiteral("Items (") + QString::number(cart.items.size()) + QLatin1Char(')'),
                                 TextRole::labelLarge, TextTone::ink, QStringLiteral("layby-create-items-heading"),
                                 QFont::Bold));
    auto* lines = new QFrame;
    lines->setProperty("card", true);
    auto* lineColumn = new QVBoxLayout(lines);
    lineColumn->setContentsMargins(12, 8, 12, 8);
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    for (const QString& line : laybyCartLines(cart, money)) {
        QLabel* label = customerText(line, TextRole::bodyMedium, TextTone::ink, QStringLiteral("layby-create-line"));
        label->setWordWrap(false);
        label->setMinimumWidth(0);
        // With an ignored width policy the layout disregards the text's natural width, so a long
        // item name is cut at the edge instead of widening the dialog. This goes together with
        // word wrap being off, which keeps each item on one line.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lineColumn->addWidget(label);
    }
    if (const std::optional<QString> more = laybyMoreLines(cart))
        lineColumn->addWidget(customerText(*more, TextRole::bodySmall, TextTone::muted, QStringLiteral("layby-create-more")));
    form->addWidget(lines);
    auto* totalLine = new QHBoxLayout;
    totalLine->addWidget(customerText(QStringLiteral("Total Amount:"), TextRole::titleMedium, TextTone::ink), 1);
    totalLine->addWidget(customerText(money.format(cart.totalBalance()), TextRole::headlineSmall, TextTone::ink,
                                      QStringLiteral("layby-create-total"), QFont::Bold));
    form->addLayout(totalLine);
}

void LaybyCreateDialog::setupNotes(QVBoxLayout* form)
{
    QFrame* info = laybyPanel(TextTone::accent, QStringLiteral("layby-create-info"));
    auto* infoLine = new QHBoxLayout(info);
    infoLine->setContentsMargins(12, 10, 12, 10);
    infoLine->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::accent), 20), 0, Qt::AlignTop);
    infoLine->addWidget(customerText(QStringLiteral("After creating the layby, you can take a deposit payment using the normal "
                                                    "Cash or Card buttons on the payment screen."),
                                     TextRole::bodySmall, TextTone::ink),
                        1);
    form->addWidget(info);
    // The error box is the last row of the form and stays hidden while the view's error is empty.
    auto* errorLine = new QHBoxLayout(m_errorBox);
    errorLine->setContentsMargins(12, 6, 6, 6);
    errorLine->addWidget(new IconView(posIcon(PosIcon::errorOutline, TextTone::danger), 20), 0, Qt::AlignTop);
    errorLine->addWidget(m_errorLabel, 1);
    errorLine->addWidget(m_fix);
    connect(m_fix, &QPushButton::clicked, this, [this] { m_tasks.start(fixCustomer(true)); });
    form->addWidget(m_errorBox);
}

void LaybyCreateDialog::setupActions(const SetupDialogFrame& frame)
{
    m_create->setIcon(posIcon(PosIcon::save, TextTone::onAccent));
    // Attached once here; setButtonBusy() in redraw() then switches it on and off with the view's
    // busy flag.
    addBusyRing(m_create, BusyRingPlace::icon);
    m_print->setIcon(posIcon(PosIcon::print, TextTone::onAccent));
    // All four buttons share one row in this order. redraw() shows Cancel and Create before the
    // layby exists, and Close and Print Receipt after.
    for (QPushButton* button : {m_cancel, m_create, m_close, m_print})
        frame.actions->addWidget(button);
    // Calls the base class directly, since this button is only visible while there is no created
    // layby and the dialog's own reject() has nothing to add once creating() is ruled out.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!creating())
            QDialog::reject();
    });
    // A second click while a creation is running starts nothing, even if it arrives before
    // redraw() has disabled the button.
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (!creating())
            m_tasks.start(createLayby());
    });
    // Accepting is what makes showLaybyCreateDialog() hand the layby back to its caller.
    connect(m_close, &QPushButton::clicked, this, [this] { accept(); });
    // Starts the preview with this dialog as its context and does not close it; without a created
    // layby the click does nothing.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (const std::optional<Layby>& layby = created())
            m_tasks.start(m_container.read(customerPrintHooksProvider).showLaybyPrintPreview(this, *layby));
    });
}

LaybyCreateDialog::~LaybyCreateDialog() = default;

QString LaybyCreateDialog::errorText() const
{
    return m_controller.state().error;
}

// Reached by Escape and, through QDialog's close event, by closing the window. With no layby and
// nothing running it is a plain rejection.
void LaybyCreateDialog::reject()
{
    // Only "Cancel" and "Close" leave; Escape does nothing while a layby is being made.
    if (creating())
        return;
    // Once a layby exists, leaving this way must count as accepted: after a rejection
    // showLaybyCreateDialog() returns nothing, and the caller would not learn of the layby that
    // was made.
    if (created())
        accept();
    else
        QDialog::reject();
}

// Lays out the success page with empty labels for reference, customer, total and balance; redraw()
// fills them when the view carries a created layby.
void LaybyCreateDialog::setupSuccess(QVBoxLayout* lines)
{
    lines->addWidget(
        customerText(QStringLiteral("The layby has been created successfully."), TextRole::bodyMedium, TextTone::ink));
    auto* reference = new QFrame;
    reference->setProperty("card", true);
    auto* refLines = new QVBoxLayout(reference);
    refLines->addWidget(customerText(QStringLiteral("Reference:"), TextRole::labelSmall, TextTone::muted));
    // Selectable by mouse so that the reference can be copied.
    m_createdReference = selectable(
        customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("layby-created-reference"), QFont::Bold));
    // Starts from the label's own font so that size and weight stay and only the family changes.
    // The style hint lets Qt pick another fixed-width font where no family called "monospace" is
    // found.
    QFont mono = m_createdReference->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_createdReference->setFont(mono);
    refLines->addWidget(m_createdReference);
    lines->addWidget(reference);
    m_createdCustomer = customerText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("layby-created-customer"));
    lines->addWidget(m_createdCustomer);
    m_createdTotal = customerText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("layby-created-total"));
    lines->addWidget(m_createdTotal);
    m_createdBalance = customerText({}, TextRole::bodyLarge, TextTone::statusActionRequired,
                                    QStringLiteral("layby-created-balance"), QFont::Bold);
    lines->addWidget(m_createdBalance);
    QFrame* stay = laybyPanel(TextTone::statusPass, QStringLiteral("layby-created-info"));
    auto* stayLine = new QHBoxLayout(stay);
    stayLine->setContentsMargins(12, 10, 12, 10);
    stayLine->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::statusPass), 20), 0, Qt::AlignTop);
    stayLine->addWidget(customerText(QStringLiteral(
                                         "Stay on the payment screen to take a deposit now, or dismiss to let the "
                                         "customer pay later."),
                                     TextRole::bodySmall, TextTone::ink),
                        1);
    lines->addWidget(stay);
}

// Writes the whole view to the widgets on each call and keeps nothing from the previous one, so it
// can be called at any time and any number of times. A new piece of state belongs in the view and
// gets its line here, not in a button's handler.
void LaybyCreateDialog::redraw()
{
    const LaybyCreateView view = m_controller.view();
    const bool done = view.created.has_value();
    m_title->setText(view.title);
    m_check->setVisible(done);
    m_form->setVisible(!done);
    m_success->setVisible(done);
    // view.created is empty until the layby exists, so it may only be dereferenced inside this
    // check.
    if (done) {
        m_createdReference->setText(view.created->reference);
        m_createdCustomer->setText(view.created->customer);
        m_createdTotal->setText(view.created->total);
        m_createdBalance->setText(view.created->balance);
    }
    m_cancel->setVisible(!done);
    m_create->setVisible(!done);
    m_close->setVisible(done);
    m_print->setVisible(done);
    m_field->setHintText(view.findHint);
    m_searchHint->setVisible(view.searchHint);
    // The row appears only when there is a customer to name; until then its labels keep their old
    // text, which is not visible.
    m_customerRow->setVisible(view.customerName.has_value());
    if (view.customerName) {
        m_customerName->setText(*view.customerName);
        m_customerPhone->setText(view.phone);
        // Hidden when empty, so that a contact without a phone leaves no blank line under the
        // name.
        m_customerPhone->setVisible(!view.phone.isEmpty());
    }
    m_noPhone->setVisible(view.noPhone);
    m_editContact->setEnabled(view.contactEnabled);
    m_addPhone->setEnabled(view.contactEnabled);
    m_errorBox->setVisible(!view.error.isEmpty());
    m_errorLabel->setText(view.error);
    // Separate from the error text: an error can be shown without the button when the view says
    // that editing the contact is not on offer.
    m_fix->setVisible(view.fixShown);
    // The pencil, "Add" and "Fix contact" follow the same flag, as all three open the same contact
    // edit through the controller.
    m_fix->setEnabled(view.contactEnabled);
    m_cancel->setEnabled(view.cancelEnabled);
    m_create->setEnabled(view.createEnabled);
    setButtonBusy(m_create, view.busy);
}

// Opens the quick edit on the phone field, with this dialog as its context. The contact is taken
// by value and moved on, so the caller's copy is not changed by the edit.
QCoro::Task<std::optional<Customer>> LaybyCreateDialog::editContact(Customer contact)
{
    return showCustomerQuickEditDialog(m_container, this, CustomerProfileField::phone, std::move(contact),
                                       phoneRequired, QStringLiteral("Edit contact"));
}

// Not a coroutine itself: it returns the controller's task, called with the token of m_tasks, the
// scope the Create button starts it in. selectCustomer() and fixCustomer() work the same way.
QCoro::Task<void> LaybyCreateDialog::createLayby()
{
    return m_controller.createLayby(m_tasks.token());
}

QCoro::Task<void> LaybyCreateDialog::selectCustomer(std::optional<Customer> customer)
{
    return m_controller.selectCustomer(std::move(customer), m_tasks.token());
}

// The flag goes to the controller unchanged: true from the error box's button, false from the
// pencil and "Add".
QCoro::Task<void> LaybyCreateDialog::fixCustomer(bool retry)
{
    return m_controller.fixCustomer(retry, m_tasks.token());
}

// Gives the created layby when the dialog was accepted, and nothing after a cancel or when the
// window took the dialog down. The container is held by reference and must outlive the wait.
QCoro::Task<std::optional<Layby>> showLaybyCreateDialog(ProviderContainer& container, QWidget* context, Cart cart)
{
    // A QPointer because the parent window can delete the dialog during the wait; it then reads as
    // null, where a plain pointer would dangle.
    QPointer<LaybyCreateDialog> dialog = new LaybyCreateDialog(container, std::move(cart), context);
    dialog->setModal(true);
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog.data());
    // Tests whether there is an answer, not its value: Rejected is 0 but is still an answer and
    // goes on to the cleanup below.
    if (!answer)
        co_return std::nullopt;   // it went with its window: nothing of it may be touched
    // The layby is copied out before the dialog is scheduled for deletion, since created() reads
    // from the dialog's controller.
    std::optional<Layby> created = dialog && answer == QDialog::Accepted ? dialog->created() : std::nullopt;
    // deleteLater() leaves the deletion to the event loop, so a signal handler of the dialog that
    // is still on the stack can finish first.
    if (dialog)
        dialog->deleteLater();
    co_return created;
}

// Reads the cart and formatter only while being built and keeps just m_paidInFull, so the figures
// stay as they were at opening. A balance of exactly 0 counts as paid in full, and so does one
// below 0; 0.01 still counts as owing.
LaybyPaymentSummaryDialog::LaybyPaymentSummaryDialog(ProviderContainer& container, const Cart& cart, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_paidInFull(cart.totalBalance() <= 0),
      m_done(setupDialogButton(QStringLiteral("Done"), QStringLiteral("layby-summary-done"), SetupButtonLook::filled))
{
    setObjectName(QStringLiteral("layby-summary-dialog"));
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, m_paidInFull ? QStringLiteral("Layby paid in full") : QStringLiteral("Payment received"), 350);
    addTitleIcon(frame, new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 24));
    const CurrencyFormatter money = container.read(currencyFormatterProvider);
    // The account's name wins over the cart's free customer text; with neither, the label is
    // empty.
    const QString name = cart.account ? cart.account->name : cart.customer.value_or(QString());
    QLabel* who = customerText(name, TextRole::titleMedium, TextTone::ink, QStringLiteral("layby-summary-customer"), QFont::Bold);
    who->setWordWrap(false);
    frame.content->addWidget(who);
    // The reference is worked out from the id, so a cart without a layby id simply gets no such
    // row.
    if (cart.laybyId)
        frame.content->addWidget(customerText(QStringLiteral("Layby ref: ") + Layby::referenceFor(*cart.laybyId), TextRole::bodySmall,
                                              TextTone::muted, QStringLiteral("layby-summary-ref")));
    // Captures the locals by reference, which holds because it is called only inside this
    // constructor.
    const auto row = [&](const QString& label, double amount, const QString& key) {
        auto* line = new QHBoxLayout;
        line->addWidget(customerText(label, TextRole::bodyMedium, TextTone::muted), 1);
        line->addWidget(customerText(money.format(amount), TextRole::bodyLarge, TextTone::ink, key, QFont::Bold));
        frame.content->addLayout(line);
    };
    row(QStringLiteral("Layby total"), cart.totalDue(), QStringLiteral("layby-summary-total"));
    row(QStringLiteral("Paid to date"), cart.totalPaid(), QStringLiteral("layby-summary-paid"));
    // One tone for both the panel and the amount in it, so the two cannot disagree about whether
    // money is still owed.
    const TextTone tone = m_paidInFull ? TextTone::statusPass : TextTone::statusActionRequired;
    QFrame* state = laybyPanel(tone, QStringLiteral("layby-summary-state"));
    auto* stateLines = new QVBoxLayout(state);
    stateLines->setContentsMargins(16, 12, 16, 12);
    stateLines->addWidget(customerText(m_paidInFull ? QStringLiteral("Nothing left to pay") : QStringLiteral("Balance remaining"),
                                       TextRole::bodyMedium, TextTone::ink, QStringLiteral("layby-summary-state-label")));
    // An overpaid layby shows its balance as it is, below zero, under "Nothing left to pay".
    stateLines->addWidget(customerText(money.format(cart.totalBalance()), TextRole::headlineMedium, tone,
                                       QStringLiteral("layby-summary-balance"), QFont::Bold));
    frame.content->addWidget(state);
    if (m_paidInFull)
        frame.content->addWidget(customerText(QStringLiteral("The customer can take the goods now."), TextRole::bodyMedium,
                                              TextTone::ink, QStringLiteral("layby-summary-take-goods")));
    frame.actions->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

// Done and Escape are treated alike: the condition asks only whether an answer came, not which
// one. Without an answer the dialog has gone with its window and is left alone; otherwise it is
// deleted once control is back in the event loop.
QCoro::Task<void> showLaybyPaymentSummaryDialog(ProviderContainer& container, QWidget* context, Cart cart)
{
    QPointer<LaybyPaymentSummaryDialog> dialog = new LaybyPaymentSummaryDialog(container, cart, context);
    dialog->setModal(true);
    // Its one caller checks its token straight after, so it may end with its window.
    if (co_await awaitDialogOrItsEnd(dialog.data()) && dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
