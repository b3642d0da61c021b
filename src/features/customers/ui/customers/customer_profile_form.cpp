/*
 * Builds the form for a customer's name, phone, email and notes, and two hosts for it: a full page
 * and a dialog. The form checks the typed text and, if it passes, sends it through
 * customerEditControllerProvider; the hosts start that work in their own TaskScope, so it is tied
 * to their lifetime. Both hosts also watch that provider's state: a busy state holds back saving
 * and a failed one raises an alert. The page makes its form once the record has arrived, or at
 * once when adding, and keeps it from then on. The dialog stores the saved customer before it
 * accepts, and showCustomerQuickEditDialog reads it from there.
 */
#include "features/customers/ui/customers/customer_profile_form.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/services/customers/customer_edit_controller.h"
#include "features/customers/services/customers/customer_profile_view.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace brelvo {

namespace {

// Plain text format matters in these labels: a QLabel left on its default would render text that
// looks like markup as rich text.
QLabel* customerFormCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, TextRole::labelMedium, TextTone::muted);
    return label;
}

// Starts hidden, so it takes no room in the layout until customerFieldPasses has a problem to
// show.
QLabel* customerFormMessage(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodySmall, TextTone::danger);
    label->hide();
    return label;
}

// An absent value and an empty one look the same here: both give an empty field.
QLineEdit* customerFormLine(const QString& name, const std::optional<QString>& text)
{
    auto* edit = new QLineEdit(text.value_or(QString()));
    edit->setObjectName(name);
    edit->setMinimumHeight(48);
    return edit;
}

// Shows the message under its field (none hides it) and marks the field.
bool customerFieldPasses(QLineEdit* field, QLabel* message, const std::optional<QString>& problem)
{
    message->setText(problem.value_or(QString()));
    message->setVisible(problem.has_value());
    // Changing a dynamic property does not repaint a widget by itself, so update() asks for it.
    field->setProperty("error", problem.has_value());
    field->update();
    return !problem;
}

QWidget* customerCentredMessage(const QString& text, TextTone tone = TextTone::ink)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, TextRole::bodyLarge, tone);
    column->addWidget(label, 0, Qt::AlignCenter);
    return page;
}

}  // namespace

// The callback keeps `screen` and `tasks` as bare pointer and reference, so both must stay valid
// for as long as `consumer` can deliver a state.
void alertOnCustomerEditFailure(ProviderConsumer& consumer, QWidget* screen, TaskScope& tasks)
{
    consumer.watch(customerEditControllerProvider, [screen, &tasks](const CustomerEditState& state) {
        if (state.kind != CustomerEditState::Kind::failed)
            return;
        // Nothing follows the alert, so it may end with the screen's window.
        tasks.start(showAlertDialogOrItsEnd(screen, QStringLiteral("Error"), customerEditFailureSentence(state),
                                            std::nullopt, QStringLiteral("OK")));
    });
}

QScrollArea* customerPageScroll(QWidget* content, const QString& name)
{
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(new ResponsiveCenter(content, ResponsiveCenter::usualWidth, QMargins(16, 16, 16, 16)));
    // The stretch takes up spare height, so content shorter than the view stays at the top.
    lines->addStretch(1);
    QScrollArea* scroll = clearScrollArea(name, Qt::Vertical);
    scroll->setWidget(column);
    return scroll;
}

// One spinner page serves two states, and `loaded` tells them apart: with the spinner in front,
// false gives "loading" and true gives "busy". Other pages are known by their "body" property,
// which reads as an empty string if it was not set.
QString customerPageShows(const QStackedWidget* bodies, const QWidget* form, const QWidget* spinner, bool loaded)
{
    const QWidget* shown = bodies->currentWidget();
    // `form` is null until the record is loaded; without the null check, an empty stack, whose
    // current widget is also null, would count as "form".
    if (form && shown == form)
        return QStringLiteral("form");
    if (shown == spinner)
        return loaded ? QStringLiteral("busy") : QStringLiteral("loading");
    return shown ? shown->property("body").toString() : QString();
}

void closeCustomerPage(ProviderContainer& container)
{
    Router& router = container.read(appRouterProvider);
    // The pop waits for the event loop, so the page is not taken away while its own code is still
    // running. canPop() is asked when the timer fires, as the stack may have changed since the
    // call. With the router as context object, the timer does nothing if the router has gone.
    QTimer::singleShot(0, &router, [&router] {
        if (router.canPop())
            router.pop();
    });
}

// ---- the form

CustomerProfileForm::CustomerProfileForm(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customer(std::move(inputs.customer)),
      m_autofocus(inputs.autofocusField),
      m_phoneRequired(std::move(inputs.phoneRequiredMessage)),
      m_adding(inputs.adding),
      m_name(customerFormLine(QStringLiteral("customer-name"), m_customer.name)),
      m_phone(customerFormLine(QStringLiteral("customer-phone"), m_customer.phone)),
      m_email(customerFormLine(QStringLiteral("customer-email"), m_customer.email)),
      m_notes(new QPlainTextEdit(m_customer.notes.value_or(QString()))),
      m_nameMessage(customerFormMessage(QStringLiteral("customer-name-message"))),
      m_phoneMessage(customerFormMessage(QStringLiteral("customer-phone-message"))),
      m_emailMessage(customerFormMessage(QStringLiteral("customer-email-message")))
{
    // The line edits and the notes take their text from m_customer in the initialiser list, so
    // m_customer must be declared before them in the class.
    setObjectName(QStringLiteral("customer-profile-form"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_notes->setObjectName(QStringLiteral("customer-notes"));
    m_notes->setMinimumHeight(96);
    // Without this, Tab would put a tab character into the notes instead of moving on to the next
    // widget.
    m_notes->setTabChangesFocus(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Adds one block of caption, editor and optional message. The widgets are made without a
    // parent; the layout hands them to the form.
    const auto field = [column](const QString& caption, QWidget* edit, QLabel* message) {
        column->addWidget(customerFormCaption(caption));
        column->addWidget(edit);
        if (message)
            column->addWidget(message);
        column->addSpacing(10);
    };
    field(QStringLiteral("Name"), m_name, m_nameMessage);
    // Uses the member, as the message was moved out of `inputs` above. Its presence both adds the
    // asterisk here and goes to the phone check in validate().
    field(m_phoneRequired ? QStringLiteral("Phone *") : QStringLiteral("Phone"), m_phone, m_phoneMessage);
    field(QStringLiteral("Email"), m_email, m_emailMessage);
    field(QStringLiteral("Notes"), m_notes, nullptr);
    // Still good to read after the moves above, which took only the customer and the phone
    // message. The layout makes the form the footer's parent.
    if (inputs.footer)
        column->addWidget(inputs.footer);
    // The hosts put the form into its page or card after this constructor returns, so the focus is
    // set on the next turn of the event loop. The call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] { focusFirstField(); });
}

void CustomerProfileForm::focusFirstField()
{
    // Name is the fallback for a value that is neither phone nor email.
    QLineEdit* first = m_autofocus == CustomerProfileField::phone   ? m_phone
                       : m_autofocus == CustomerProfileField::email ? m_email
                                                                    : m_name;
    first->setFocus(Qt::OtherFocusReason);
}

QLabel* CustomerProfileForm::messageOf(CustomerProfileField field) const
{
    switch (field) {
    case CustomerProfileField::name: return m_nameMessage;
    case CustomerProfileField::phone: return m_phoneMessage;
    case CustomerProfileField::email: return m_emailMessage;
    }
    return m_nameMessage;
}

// The text is passed on exactly as typed, with no trimming at this point.
CustomerProfileTyped CustomerProfileForm::typed() const
{
    return {.name = m_name->text(),
            .phone = m_phone->text(),
            .email = m_email->text(),
            .notes = m_notes->toPlainText()};
}

// Every field is updated even if an earlier one fails, so staff see all the problems at once, and
// messages of fields that now pass are hidden. The answer comes from the checks, not from the
// return values of customerFieldPasses.
bool CustomerProfileForm::validate()
{
    const CustomerProfileChecks checks =
        CustomerProfileChecks::of(typed(), m_phoneRequired, m_container.read(customerValidatorProvider));
    customerFieldPasses(m_name, m_nameMessage, checks.name);
    customerFieldPasses(m_phone, m_phoneMessage, checks.phone);
    customerFieldPasses(m_email, m_emailMessage, checks.email);
    return checks.passes();
}

// Gives no customer when a check fails, and the edit controller is then not called. typed() is
// read a second time after validate(), but nothing suspends in between, so the text sent is the
// text that was checked.
QCoro::Task<std::optional<Customer>> CustomerProfileForm::submit()
{
    if (!validate())
        co_return std::nullopt;
    CustomerEditController& controller = m_container.read(customerEditControllerProvider.notifier());
    co_return co_await controller.upsertCustomer(customerProfileSave(m_customer, m_adding, typed()));
}

// ---- the page

CustomerEditProfileScreen::CustomerEditProfileScreen(ProviderContainer& container, std::optional<QString> customerId,
                                                     std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_adding(!customerId),
      m_controller(container, m_adding, *this),
      m_bodies(new QStackedWidget),
      m_busy(new QWidget),
      m_close([&container] { closeCustomerPage(container); }),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "CustomerEditProfileScreen"))
{
    setObjectName(screens::customerEditProfileScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // `leading` may be empty, and calling an empty std::function throws, hence the test.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr,
                            m_adding ? QStringLiteral("New customer") : QStringLiteral("Edit profile"), this);
    m_save = new ActionTextButton(QStringLiteral("Save"), [this] { m_tasks.start(submit()); });
    m_save->setObjectName(QStringLiteral("customer-profile-save"));
    m_bar->addTrailing(m_save);
    column->addWidget(m_bar);
    column->addWidget(m_bodies, 1);
    auto* ring = new QVBoxLayout(m_busy);
    ring->addWidget(new ProgressSpinner(36, container.read(clockProvider)), 0, Qt::AlignCenter);
    // The first page added to a QStackedWidget becomes the current one, so the spinner shows until
    // something else is chosen.
    m_bodies->addWidget(m_busy);

    alertOnCustomerEditFailure(m_consumer, this, m_tasks);
    m_consumer.watch(customerEditControllerProvider,
                     [this](const CustomerEditState& state) { showBusy(state.isBusy()); });
    // Adding needs no lookup: a customer with an empty name fills the form straight away. The
    // return also protects the code below, which dereferences customerId.
    if (m_adding) {
        showLoaded(Customer::create(QString(), container.read(clockProvider)));
        return;
    }
    // Save stays off through loading, missing and error; showLoaded turns it on by way of showBusy
    // once there is a form.
    m_save->setEnabled(false);
    m_consumer.watch(customerFutureProvider(*customerId), [this](const AsyncValue<std::optional<Customer>>& value) {
        if (m_form)
            return;   // what staff typed stays; a save closes the page
        // Missing and error leave m_form unset, so a later value from the provider can still
        // replace the message with the form.
        const RecordPageView<Customer> view = customerProfilePageView(value);
        switch (view.body) {
        case RecordPageView<Customer>::Body::record: showLoaded(view.record); return;
        case RecordPageView<Customer>::Body::missing:
            showMessage(customerCentredMessage(view.message), QStringLiteral("missing"));
            return;
        case RecordPageView<Customer>::Body::error:
            showMessage(new ErrorMessageWidget(view.message), QStringLiteral("error"));
            return;
        case RecordPageView<Customer>::Body::loading:
            m_bodies->setCurrentWidget(m_busy);
            m_bodies->currentWidget()->setProperty("body", QStringLiteral("loading"));
            return;
        }
    });
}

CustomerEditProfileScreen::~CustomerEditProfileScreen() = default;

QString CustomerEditProfileScreen::shownBody() const
{
    return customerPageShows(m_bodies, m_formPage, m_busy, m_form != nullptr);
}

void CustomerEditProfileScreen::showMessage(QWidget* body, const QString& name)
{
    body->setProperty("body", name);
    // The body must be in the stack before setCurrentWidget can choose it; adding it also gives
    // the stack ownership.
    m_bodies->addWidget(body);
    m_bodies->setCurrentWidget(body);
}

// `customer` must hold a value, as it is dereferenced unchecked. The delete footer is built only
// for an existing customer.
void CustomerEditProfileScreen::showLoaded(const std::optional<Customer>& customer)
{
    QWidget* footer = nullptr;
    if (!m_adding) {
        footer = new QWidget;
        auto* lines = new QVBoxLayout(footer);
        lines->setContentsMargins(0, 8, 0, 0);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        lines->addWidget(divider);
        m_delete = new QPushButton(QStringLiteral("Delete customer"));
        m_delete->setObjectName(QStringLiteral("customer-delete"));
        m_delete->setProperty("variant", QStringLiteral("text"));
        setTextTone(m_delete, TextTone::statusFail);
        connect(m_delete, &QPushButton::clicked, this, [this] { m_tasks.start(deleteCustomer()); });
        lines->addWidget(m_delete, 0, Qt::AlignLeft);
    }
    m_form = new CustomerProfileForm(m_container, {.customer = *customer, .footer = footer, .adding = m_adding});
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(16, 16, 16, 16);
    inCard->addWidget(m_form);
    m_formPage = customerPageScroll(card, QStringLiteral("customer-profile-scroll"));
    m_bodies->addWidget(m_formPage);
    m_bodies->setCurrentWidget(m_formPage);
    // States that came before the form existed were ignored by showBusy, so the current one is
    // applied now. This is also what enables Save after loading.
    showBusy(m_container.read(customerEditControllerProvider).isBusy());
}

void CustomerEditProfileScreen::showBusy(bool busy)
{
    // Until there is a form, the stack belongs to the loading and message pages, and a busy state
    // must not switch it.
    if (!m_form)
        return;
    // The end of the busy state alone does not bring Save back: with busy false and isClosing()
    // true, the form is shown but Save stays disabled while the page waits to be closed.
    m_save->setEnabled(!busy && !m_controller.isClosing());
    m_bodies->setCurrentWidget(busy ? m_busy : m_formPage);
}

QCoro::Task<void> CustomerEditProfileScreen::submit()
{
    // Must come before the call below: a QCoro task starts running as soon as it is created, so
    // m_form->submit() validates, and may begin the save, before m_controller.save() is entered.
    if (!m_form || !m_controller.canSave())
        co_return;
    co_await m_controller.save(m_form->submit(), m_tasks.token());
}

QCoro::Task<void> CustomerEditProfileScreen::deleteCustomer()
{
    if (!m_form)
        co_return;
    co_await m_controller.remove(m_form->customer(), m_tasks.token());
}

// Both alerts may end with the screen's window: nothing follows the first, and the controller
// checks its token straight after the second.
QCoro::Task<void> CustomerEditProfileScreen::refuseAccountDelete()
{
    co_await showAlertDialogOrItsEnd(this, QStringLiteral("Cannot delete customer with account"),
                                     QStringLiteral("This customer has account purchasing enabled"), std::nullopt,
                                     QStringLiteral("OK"));
}

// Not a coroutine itself: it passes on the alert's own task. The answer can be empty as well as
// true or false.
QCoro::Task<std::optional<bool>> CustomerEditProfileScreen::confirmDelete()
{
    return showAlertDialogOrItsEnd(this, QStringLiteral("Are you sure?"), std::nullopt, QStringLiteral("Cancel"),
                                   QStringLiteral("Delete"));
}

// The message goes first because it needs this page to find its place; m_close comes last, as
// closing may take the page away.
void CustomerEditProfileScreen::leave(std::optional<QString> said)
{
    if (said)
        SnackBar::showLeaving(this, *said);
    m_close();
}

// ---- the dialog

CustomerQuickEditDialog::CustomerQuickEditDialog(ProviderContainer& container, const QString& title,
                                                 CustomerProfileForm::Inputs inputs, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_form(new CustomerProfileForm(container, std::move(inputs))),
      m_save(new QPushButton(posIcon(PosIcon::save, TextTone::onAccent), QStringLiteral("Save"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "CustomerQuickEditDialog"))
{
    setObjectName(QStringLiteral("customer-quick-edit"));
    QFrame* card = inWindowCard(this);
    card->setFixedWidth(400);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    setTextRole(heading, TextRole::dialogTitle);
    column->addWidget(heading);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("customer-quick-edit-scroll"), Qt::Vertical);
    scroll->setWidget(m_form);
    // A short form gets its full height and a tall one scrolls: a hint of 300 gives a minimum of
    // 300, a hint of 600 gives 420.
    scroll->setMinimumHeight(std::min(m_form->sizeHint().height(), 420));
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("customer-quick-edit-cancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_save->setObjectName(QStringLiteral("customer-quick-edit-save"));
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    // Names QDialog::reject() explicitly, because the override in this class does nothing and a
    // plain reject() would leave the dialog open.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            QDialog::reject();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(submit()); });
    alertOnCustomerEditFailure(m_consumer, this, m_tasks);
    m_consumer.watch(customerEditControllerProvider,
                     [this](const CustomerEditState& state) { showBusy(state.isBusy()); });
    layInWindow(this, card);
}

CustomerQuickEditDialog::~CustomerQuickEditDialog() = default;

// QDialog also calls this when the window is asked to close, and ignores that request if the
// dialog is still visible afterwards.
void CustomerQuickEditDialog::reject()
{
    // Taps beside the card and Escape leave it open: only Cancel closes it.
}

void CustomerQuickEditDialog::showBusy(bool busy)
{
    // Kept as a flag besides the disabled buttons, since submit() and the Cancel handler test it
    // themselves.
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_save->setIcon(busy ? QIcon() : posIcon(PosIcon::save, TextTone::onAccent));
    m_save->setText(busy ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

QCoro::Task<void> CustomerQuickEditDialog::submit()
{
    if (m_busy)
        co_return;
    // The token is copied into the coroutine before the wait, so it can be tested afterwards
    // without touching a dialog that may be gone.
    const CancellationToken alive = m_tasks.token();
    const std::optional<Customer> saved = co_await m_form->submit();
    // With no saved customer the dialog stays open, and the typed text and any messages remain for
    // another try.
    if (!saved || !alive)
        co_return;
    // Set before accept(), which ends the wait in showCustomerQuickEditDialog, where saved() is
    // then read.
    m_saved = saved;
    accept();
}

// Returns the saved customer, or none if the dialog was cancelled or destroyed while open.
// `context` only serves to find the window that becomes the dialog's parent.
QCoro::Task<std::optional<Customer>> showCustomerQuickEditDialog(ProviderContainer& container, QWidget* context,
                                                                 CustomerProfileField autofocusField, Customer customer,
                                                                 std::optional<QString> phoneRequiredMessage,
                                                                 QString title, bool adding)
{
    // The parent window may delete the dialog during the wait; the QPointer then turns null, and
    // the check below skips it.
    QPointer<CustomerQuickEditDialog> dialog =
        new CustomerQuickEditDialog(container, title,
                                    {.customer = std::move(customer),
                                     .autofocusField = autofocusField,
                                     .phoneRequiredMessage = std::move(phoneRequiredMessage),
                                     .adding = adding},
                                    context);
    const int answer = co_await awaitDialog(dialog.data());
    std::optional<Customer> saved;
    if (dialog) {
        if (answer == QDialog::Accepted)
            saved = dialog->saved();
        // Deletion is left to the event loop, as the dialog's own accept() may still be on the
        // call stack when this resumes.
        dialog->deleteLater();
    }
    co_return saved;
}

}  // namespace brelvo
