/*
 * Shows the signed-in user's account on cards and runs the edits that start from them.
 * AccountDetails displays data and emits a signal for each button; MyAccountScreen answers it with
 * a task that opens a dialog, awaits its result code and shows a notice. User data comes in
 * through the watched user provider, while progress and failures of account operations come back
 * through the watched controller state, which drives the bar's spinner, the logout button and the
 * error alert. For that reason the tasks mostly drop exceptions themselves. After each wait they
 * test their token before using the page.
 */
#include "features/auth/ui/my_account/my_account_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/text_buttons.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/theme/text_role.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/data/users_repository.h"
#include "features/auth/services/my_account_controller.h"
#include "features/auth/ui/my_account/account_dialogs.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kAccountMaxWidth = 600;
// Marks a widget as a row and holds its label, which is the key that setRow, setCopyRow and the
// getters search by. The labels are therefore plain literals, and the text in buildCards must
// match the one used in the lookups.
const char* const kAccountRowProperty = "accountRow";

QString orNotSetText(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Not set") : value;
}

// Hands the same label back so that the call can wrap a constructor.
QLabel* selectableText(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The column layout made here is relied on by buildCards, which casts layout() to QVBoxLayout
// without a check. A different layout type would break those casts.
QFrame* accountCard(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    return frame;
}

QToolButton* accountIconButton(PosIcon icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(posIcon(icon, TextTone::accent));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    return button;
}

// A card's heading; the caller may add a button at its end.
QHBoxLayout* cardHeading(QWidget* parent, const QString& title)
{
    // The row has no parent yet and belongs to the caller until it is added to a card's layout.
    // The title takes all the stretch, which pushes a button added later to the right edge.
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(title, parent);
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    row->addWidget(label, 1);
    return row;
}

// The letter of the round avatar: the first name's first, "?" without one.
class AccountInitialAvatar : public QLabel {
public:
    explicit AccountInitialAvatar(QWidget* parent) : QLabel(parent)
    {
        setFixedSize(56, 56);
        setAlignment(Qt::AlignCenter);
        setTextRole(this, TextRole::titleLarge, TextTone::onAccent);
    }

protected:
    // The disc is painted first and QLabel then draws the letter over it. The painter is ended
    // before that call because QLabel opens its own, and a widget takes one active painter at a
    // time. The colour is looked up at each paint, so a repaint after a theme change picks up the
    // new one.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PosTokensContext::of(this).accent);  // the fill its onAccent letter is made for
        painter.drawEllipse(rect());
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Opens the dialog and waits for its answer; the dialog goes once the event loop turns. Not
// deleted on close: the answer arrives queued, and a dialog deleted first would never give it.
// One that goes with its window answers 0 (rejected); every caller checks its token first.
QCoro::Task<int> answerOf(QDialog* dialog)
{
    // A guarded pointer, since the dialog can be destroyed with its window during the wait; it
    // then reads null instead of dangling.
    QPointer<QDialog> held(dialog);
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
    if (!answer)
        co_return QDialog::Rejected;
    // deleteLater() leaves the object alive until control returns to the event loop. A caller may
    // thus read the dialog's fields right after this answer, but not after a further wait of its
    // own.
    if (held)
        held->deleteLater();
    co_return *answer;
}

}  // namespace

// The details

AccountDetails::AccountDetails(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_consumer(container)
{
    // Both the "No user logged in" label and the cards are built up front, and setData() shows one
    // or the other.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_noUser = new QLabel(tr("No user logged in"), this);
    m_noUser->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noUser);
    // Has to come before the two watches: their callbacks reach setCopyRow(), which expects the
    // value label and copy button of its row to exist.
    m_cards = buildCards();
    column->addWidget(m_cards);
    column->addStretch(1);
    m_consumer.watch(currentSiteAccountIdProvider,
                     [this](const std::optional<QString>& id) { setCopyRow(QStringLiteral("Account number"), id); });
    m_consumer.watch(currentSiteIdProvider,
                     [this](const std::optional<QString>& id) { setCopyRow(QStringLiteral("Shop number"), id); });
}

// Builds the cards once, with empty value labels; later updates change texts and visibility and
// never rebuild a row. Members are kept for the header labels and the password button, while the
// rows are found again by label.
QWidget* AccountDetails::buildCards()
{
    auto* cards = new QWidget(this);
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QFrame* header = accountCard(cards);
    auto* headerRow = new QHBoxLayout;
    m_avatar = new AccountInitialAvatar(header);
    headerRow->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    m_name = selectableText(new QLabel(header));
    setTextRole(m_name, TextRole::titleLarge, TextTone::ink, QFont::Bold);
    m_email = selectableText(new QLabel(header));
    setTextRole(m_email, TextRole::bodyMedium, TextTone::muted);
    names->addWidget(m_name);
    names->addWidget(m_email);
    headerRow->addLayout(names, 1);
    static_cast<QVBoxLayout*>(header->layout())->addLayout(headerRow);
    column->addWidget(header);

    QFrame* profile = accountCard(cards);
    QHBoxLayout* profileHeading = cardHeading(profile, tr("Profile Information"));
    QToolButton* editName = accountIconButton(PosIcon::edit, tr("Edit"), profile);
    editName->setObjectName(QStringLiteral("edit-name"));
    connect(editName, &QToolButton::clicked, this, &AccountDetails::editNameAsked);
    profileHeading->addWidget(editName);
    static_cast<QVBoxLayout*>(profile->layout())->addLayout(profileHeading);
    addRow(profile, QStringLiteral("First Name"));
    addRow(profile, QStringLiteral("Last Name"));
    column->addWidget(profile);

    QFrame* contact = accountCard(cards);
    static_cast<QVBoxLayout*>(contact->layout())->addLayout(cardHeading(contact, tr("Contact Information")));
    // The last argument does two jobs in addRow: it completes the button's object name, here
    // "edit-email", and selects the signal the button emits.
    addRow(contact, QStringLiteral("Email"), true, QStringLiteral("email"));
    addRow(contact, QStringLiteral("Phone"), true, QStringLiteral("phone"));
    column->addWidget(contact);

    QFrame* security = accountCard(cards);
    static_cast<QVBoxLayout*>(security->layout())->addLayout(cardHeading(security, tr("Security")));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(new IconView(posIcon(PosIcon::lock), 24, security));
    auto* passwordTexts = new QVBoxLayout;
    passwordTexts->addWidget(new QLabel(tr("Password"), security));
    // A fixed row of bullets, the same for every user; it reflects neither the password's length
    // nor whether one is set.
    auto* bullets = new QLabel(QStringLiteral("••••••••"), security);
    setTextRole(bullets, TextRole::bodyMedium, TextTone::muted);
    passwordTexts->addWidget(bullets);
    passwordRow->addLayout(passwordTexts, 1);
    m_changePassword = new QPushButton(tr("Change"), security);
    m_changePassword->setProperty("variant", "outlined");
    connect(m_changePassword, &QPushButton::clicked, this, &AccountDetails::changePasswordAsked);
    passwordRow->addWidget(m_changePassword);
    static_cast<QVBoxLayout*>(security->layout())->addLayout(passwordRow);
    column->addWidget(security);

    QFrame* support = accountCard(cards);
    static_cast<QVBoxLayout*>(support->layout())->addLayout(cardHeading(support, tr("For support")));
    auto* note = new QLabel(tr("If you contact us, send these so we can find your business quickly."), support);
    note->setWordWrap(true);
    support->layout()->addWidget(note);
    addCopyRow(support, QStringLiteral("Account number"));
    addCopyRow(support, QStringLiteral("Shop number"));
    column->addWidget(support);
    return cards;
}

// Returns the value label, whose parentWidget() is the row itself; addCopyRow uses that to reach
// the row and append its button.
QLabel* AccountDetails::addRow(QWidget* card, const QString& label, bool verifiable, const QString& edit)
{
    auto* row = new QWidget(card);
    row->setProperty(kAccountRowProperty, label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, row);
    caption->setMinimumWidth(120);
    setTextRole(caption, TextRole::bodyMedium, TextTone::muted);
    line->addWidget(caption);
    auto* value = selectableText(new QLabel(row));
    value->setObjectName(QStringLiteral("value"));
    line->addWidget(value, 1);
    if (verifiable) {
        auto* pill = new StatusPill(StatusTone::pass, tr("Verified"), std::nullopt, row);
        pill->setObjectName(QStringLiteral("verified"));
        // Hidden until setRow() delivers a value, so an unfilled row never claims to be verified.
        pill->hide();
        line->addWidget(pill);
    }
    if (!edit.isEmpty()) {
        QToolButton* button = accountIconButton(PosIcon::edit, tr("Edit"), row);
        button->setObjectName(QStringLiteral("edit-") + edit);
        // Any non-empty key other than "email" is wired to the phone signal, so a third editable
        // row would need its own case here.
        connect(button, &QToolButton::clicked, this,
                edit == QLatin1String("email") ? &AccountDetails::editEmailAsked : &AccountDetails::editPhoneAsked);
        line->addWidget(button);
    }
    card->layout()->addWidget(row);
    return value;
}

void AccountDetails::addCopyRow(QWidget* card, const QString& label)
{
    QWidget* row = addRow(card, label)->parentWidget();
    QToolButton* copy = accountIconButton(PosIcon::copy, tr("Copy"), row);
    copy->setObjectName(QStringLiteral("copy"));
    // The text is read at the moment of the click, so the copy is of the value then shown.
    // Capturing the row is sound because the button is its child and cannot outlive it. The label
    // travels with the signal so that the page can name what was copied.
    connect(copy, &QToolButton::clicked, this, [this, row, label] {
        QGuiApplication::clipboard()->setText(row->findChild<QLabel*>(QStringLiteral("value"))->text());
        emit copied(label);
    });
    row->layout()->addWidget(copy);
}

// Searches all descendants. A widget without the property yields an empty string, which matches no
// label, so just the marked rows are touched. The pill follows the value: with an e-mail and no
// phone, "Email" shows it, while "Phone" reads "Not set" without it.
void AccountDetails::setRow(const QString& label, const QString& value)
{
    for (QWidget* row : findChildren<QWidget*>()) {
        if (row->property(kAccountRowProperty).toString() != label)
            continue;
        row->findChild<QLabel*>(QStringLiteral("value"))->setText(orNotSetText(value));
        if (auto* pill = row->findChild<StatusPill*>(QStringLiteral("verified")))
            pill->setVisible(!value.isEmpty());
    }
}

// A missing id and an empty one are treated alike: the row says "No shop open" and loses its
// button, so that sentence cannot be copied as if it were a number. Both lookups are used without
// a null check, so the label must belong to a row made by addCopyRow.
void AccountDetails::setCopyRow(const QString& label, const std::optional<QString>& value)
{
    const bool has = value && !value->isEmpty();
    for (QWidget* row : findChildren<QWidget*>()) {
        if (row->property(kAccountRowProperty).toString() != label)
            continue;
        row->findChild<QLabel*>(QStringLiteral("value"))->setText(has ? *value : tr("No shop open"));
        row->findChild<QToolButton*>(QStringLiteral("copy"))->setVisible(has);
    }
}

// Without a user the cards are hidden and keep their old texts; the next user overwrites all of
// them before anything is read from the screen. The support numbers are not set here, as they come
// from their own providers.
void AccountDetails::setData(const std::optional<AppUser>& user)
{
    m_noUser->setVisible(!user);
    m_cards->setVisible(user.has_value());
    if (!user)
        return;
    // "ana" gives "A". An empty first name gives "?", even when a last name is present.
    m_avatar->setText(user->firstName.isEmpty() ? QStringLiteral("?") : user->firstName.left(1).toUpper());
    m_name->setText(user->firstName + QLatin1Char(' ') + user->lastName);
    m_email->setText(user->email);
    setRow(QStringLiteral("First Name"), user->firstName);
    setRow(QStringLiteral("Last Name"), user->lastName);
    setRow(QStringLiteral("Email"), user->email);
    setRow(QStringLiteral("Phone"), user->phone);
}

// Gives the text as displayed, so an empty phone comes back as "Not set". An empty string means
// that no row has this label or that it has not been filled yet.
QString AccountDetails::valueOf(const QString& label) const
{
    for (const QWidget* row : findChildren<QWidget*>())
        if (row->property(kAccountRowProperty).toString() == label)
            return row->findChild<QLabel*>(QStringLiteral("value"))->text();
    return {};
}

// False also for a row that has no pill, such as "First Name". isHidden() is asked so that the
// answer does not depend on the page being on screen.
bool AccountDetails::isVerified(const QString& label) const
{
    for (const QWidget* row : findChildren<QWidget*>())
        if (row->property(kAccountRowProperty).toString() == label)
            if (const auto* pill = row->findChild<StatusPill*>(QStringLiteral("verified")))
                return !pill->isHidden();
    return false;
}

// Null covers three cases: no such row, a row without a copy button, and a button hidden because
// there is no number to copy.
QToolButton* AccountDetails::copyButton(const QString& label) const
{
    for (const QWidget* row : findChildren<QWidget*>())
        if (row->property(kAccountRowProperty).toString() == label) {
            auto* copy = row->findChild<QToolButton*>(QStringLiteral("copy"));
            return copy && !copy->isHidden() ? copy : nullptr;
        }
    return nullptr;
}

// Takes the short key "name", "email" or "phone", not the row's label; another key gives null.
QToolButton* AccountDetails::editButton(const QString& which) const
{
    return findChild<QToolButton*>(QStringLiteral("edit-") + which);
}

QString AccountDetails::avatarLetter() const
{
    return m_avatar->text();
}

QString AccountDetails::headerName() const
{
    return m_name->text();
}

// The page

MyAccountScreen::MyAccountScreen(ProviderContainer& container, ShellLinks shell, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "MyAccountScreen"); })
{
    setObjectName(QStringLiteral("MyAccountScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // shell.leading is an optional factory, and without one the bar gets no leading widget.
    m_bar = new AppBarFrame(shell.leading ? shell.leading(this) : nullptr, tr("My Account"), this);
    m_logout = new ActionTextButton(tr("Logout"), [this] { logout(); }, m_bar);
    m_logout->setObjectName(QStringLiteral("logout"));
    m_bar->addTrailing(m_logout);
    layout->addWidget(m_bar);

    DebugLoggerService* logger = &container.read(debugLoggerProvider);
    // The signals are connected inside the factory, so whichever details widget the view builds
    // arrives fully wired; connecting from outside would miss one built later.
    auto* view = new AsyncDataView<std::optional<AppUser>>(
        [this, &container] {
            auto* details = new AccountDetails(container);
            connect(details, &AccountDetails::editNameAsked, this, &MyAccountScreen::editName);
            connect(details, &AccountDetails::editEmailAsked, this, &MyAccountScreen::editEmail);
            connect(details, &AccountDetails::editPhoneAsked, this, &MyAccountScreen::editPhone);
            connect(details, &AccountDetails::changePasswordAsked, this, &MyAccountScreen::changePassword);
            connect(details, &AccountDetails::copied, this,
                    [this](const QString& label) { showNotice(label + tr(" copied")); });
            return details;
        },
        logger, AsyncDataViewOptions{.skipLoadingOnReload = true});
    view->watch(m_consumer, currentUserProvider);
    m_view = view;
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(view, kAccountMaxWidth, QMargins(16, 16, 16, 16)));
    layout->addWidget(scroll, 1);

    // This is the one place where the page hears of a failed account operation, including those
    // whose exception was dropped in succeeded() or in a dialog's attempt(). Removing it would
    // make such failures silent. Logout is disabled while an operation is loading, so it cannot be
    // pressed during a profile update.
    m_consumer.watch(myAccountControllerProvider, [this](const MyAccountState& state) {
        m_logout->setEnabled(!state.isLoading());
        m_bar->setTitleWidget(state.isLoading() ? new ProgressSpinner(24) : nullptr);
        if (state.kind == MyAccountState::Kind::failed)
            m_tasks.start(showExceptionAlertDialog(this, tr("Error"), state.error));
    });
}

// Null whenever the view's content is not the details widget, so callers have to test the result.
AccountDetails* MyAccountScreen::details() const
{
    return qobject_cast<AccountDetails*>(static_cast<AsyncDataViewBase*>(m_view)->content());
}

void MyAccountScreen::showNotice(const QString& text)
{
    SnackBar::showOn(this, text);
}

// Reads one field of the latest user through a member pointer, as in userText(&AppUser::email).
// Two things may be missing, a loaded value and a user inside it, and both give an empty string,
// so the dialogs can be opened with it directly.
QString MyAccountScreen::userText(QString AppUser::*field) const
{
    const std::optional<AppUser>* user = m_container.read(currentUserProvider).latestValue();
    return user && *user ? (**user).*field : QString();
}

// Reduces an operation to whether it worked, to decide on the success notice. The exception can be
// dropped because the watch on the controller's state brings up the alert.
QCoro::Task<bool> MyAccountScreen::succeeded(QCoro::Task<void> operation)
{
    try {
        co_await operation;
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void MyAccountScreen::editName()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        auto* dialog = new EditNameDialog(userText(&AppUser::firstName), userText(&AppUser::lastName), this);
        const int how = co_await answerOf(dialog);
        // Read before the event loop turns, which deletes the closed dialog.
        if (!alive || how == 0)
            co_return;
        // Copied into locals before the next wait, because the dialog is deleted once the event
        // loop runs. Blanks at either end are removed here and not in the dialog.
        const QString first = dialog->firstNameField()->text().trimmed();
        const QString last = dialog->lastNameField()->text().trimmed();
        MyAccountController& controller = m_container.read(myAccountControllerProvider.notifier());
        const bool done = co_await succeeded(controller.updateProfile(first, last));
        // The wording shows how the dialog was confirmed: Enter in the last field gives "Name
        // updated", the button "Profile updated".
        if (alive && done)
            showNotice(how == EditNameDialog::savedByEnter ? tr("Name updated") : tr("Profile updated"));
    });
}

// The dialog does both requests itself and closes with 1 after the change has gone through, so all
// that is left for the page is the notice.
void MyAccountScreen::editEmail()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        auto* dialog = new ChangeEmailDialog(m_container, userText(&AppUser::email), this);
        const int result = co_await answerOf(dialog);
        if (alive && result == 1)
            showNotice(tr("Email updated"));
    });
}

// Ends in one of three ways. With 1 the dialog has verified already and the notice follows; with 2
// the page verifies after the dialog has closed; with 0 nothing happens.
void MyAccountScreen::editPhone()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        auto* dialog = new ChangePhoneDialog(m_container, userText(&AppUser::phone), this);
        const int result = co_await answerOf(dialog);
        if (!alive)
            co_return;
        if (result == ChangePhoneDialog::verifyAfterClosing) {
            // The pause goes through the provided clock, so it follows whatever clock the
            // container holds. It is a wait like the others, hence the token test after it.
            co_await m_container.read(clockProvider).sleep(std::chrono::milliseconds(100));
            if (!alive)
                co_return;
            MyAccountController& controller = m_container.read(myAccountControllerProvider.notifier());
            // The operation is awaited first and the token read afterwards, so a page that went
            // away during the request shows no notice.
            if (!co_await succeeded(controller.verifyAndUpdatePhone()) || !alive)
                co_return;
        } else if (result != ChangePhoneDialog::verified) {
            co_return;
        }
        showNotice(tr("Phone updated"));
    });
}

// Whether a password exists has to be known before the dialog is built, since it decides the title
// and whether the current password is asked for. Without a user id the look-up is skipped and the
// form opens as "Set Password".
void MyAccountScreen::changePassword()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        bool hasPassword = false;
        const QString userId = userText(&AppUser::id);
        if (!userId.isEmpty()) {
            // A failed look-up opens nothing; it goes to the error funnel. The repository is kept
            // while the look-up runs.
            const ProviderSubscription kept = m_container.listen(usersRepositoryProvider, [](const UsersRepository&) {});
            // The hash is used just for its presence and leaves scope with this block, as does the
            // subscription, before the dialog opens.
            const std::optional<QString> hash = co_await m_container.read(usersRepositoryProvider).getPasswordHash(userId);
            hasPassword = hash.has_value();
        }
        if (!alive)
            co_return;
        auto* dialog = new ChangePasswordDialog(m_container, hasPassword, this);
        const int result = co_await answerOf(dialog);
        // Uses the value looked up before the change; asking again now would find a password in
        // both cases and always say "changed".
        if (alive && result == 1)
            showNotice(hasPassword ? tr("Password changed") : tr("Password set"));
    });
}

void MyAccountScreen::logout()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        const std::optional<bool> sure =
            co_await showAlertDialog(this, tr("Are you sure?"), std::nullopt, tr("Cancel"), tr("Logout"));
        // The answer has three states: true, false and none at all. Comparing with an optional
        // holding true lets a dismissed question count as "Cancel".
        if (!alive || sure != std::optional(true))
            co_return;
        // The controller is fetched after the question is answered, so no reference to it is held
        // while the alert is open.
        MyAccountController& controller = m_container.read(myAccountControllerProvider.notifier());
        try {
            co_await controller.signOut();
        } catch (const SignOutIncompleteException& incomplete) {
            // Usually the page has gone with the signed-in screens by now; while it stays, its
            // "Error" alert says it.
            if (!alive)
                appMessengerKey.showSnackBar(incomplete.userMessage());
        } catch (...) {
        }
    });
}

}  // namespace brelvo
