#include "features/admin/ui/admin_user_dialogs.h"

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_user.h"
#include "core/theme/text_role.h"
#include "features/admin/data/admin_users_repository.h"
#include "features/admin/model/admin_log.h"
#include "features/admin/ui/widgets/admin_components.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QLabel* userDialogLine(const QString& text, TextRole role = TextRole::dialogBody, TextTone tone = TextTone::ink)
{
    return adminLabel(text, role, tone);
}

QString userDialogContact(const AdminUserSummary& user)
{
    if (!user.email.isEmpty())
        return user.email;
    if (!user.phone.isEmpty())
        return user.phone;
    return QStringLiteral("No email or phone on file");
}

// The frame the three dialogs share: name and contact lines, the content, the one field, the
// warning, the failure text and the progress ring, Cancel and the confirm button.
class AdminUserDialog : public QDialog {
public:
    using Operation = std::function<QCoro::Task<std::function<void()>>(const QString& text)>;

    AdminUserDialog(QWidget* parent, const QString& title, const QString& contact, const AdminUserSummary& user,
                    QList<QWidget*> content, QLineEdit* field, const QString& warning, const QString& confirmText,
                    std::function<bool(const QString&)> valid, Operation operation)
        : QDialog(parent), m_field(field), m_valid(std::move(valid)), m_operation(std::move(operation)),
          m_tasks([](std::exception_ptr) {})
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("adminUserDialog"));
        setWindowTitle(title);
        auto* column = new QVBoxLayout(this);
        auto* heading = userDialogLine(title, TextRole::dialogTitle);
        column->addWidget(heading);
        auto* body = new QWidget;
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->addWidget(userDialogLine(user.displayName(), TextRole::titleMedium));
        bodyColumn->addWidget(userDialogLine(contact, TextRole::bodyMedium, TextTone::muted));
        for (QWidget* widget : content)
            bodyColumn->addWidget(widget);
        field->setObjectName(QStringLiteral("userField"));
        bodyColumn->addWidget(field);
        if (!warning.isEmpty()) {
            auto* row = new QHBoxLayout;
            row->addWidget(new IconView(posIcon(PosIcon::warning, TextTone::danger), 18), 0, Qt::AlignTop);
            row->addWidget(userDialogLine(warning, TextRole::bodySmall, TextTone::danger), 1);
            bodyColumn->addLayout(row);
        }
        m_error = userDialogLine(QString(), TextRole::bodySmall, TextTone::danger);
        m_error->setObjectName(QStringLiteral("userDialogError"));
        m_error->hide();
        bodyColumn->addWidget(m_error);
        m_spinner = new ProgressSpinner(20);
        m_spinner->hide();
        bodyColumn->addWidget(m_spinner, 0, Qt::AlignLeft);
        auto* scroll = adminScroll(body);
        column->addWidget(scroll, 1);
        auto* buttons = new QDialogButtonBox;
        m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
        m_cancel->setObjectName(QStringLiteral("cancel"));
        m_confirm = buttons->addButton(confirmText, QDialogButtonBox::ActionRole);
        m_confirm->setObjectName(QStringLiteral("confirm"));
        m_confirm->setProperty("danger", true);
        m_confirm->setAutoDefault(false);
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
        connect(field, &QLineEdit::textChanged, this, [this] { follow(); });
        connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
        column->addWidget(buttons);
        resize(480, 420);
        follow();
        field->setFocus();
    }

    QPushButton* confirmButton() const { return m_confirm; }

private:
    void follow()
    {
        m_confirm->setEnabled(!m_busy && m_valid(m_field->text()));
        m_cancel->setEnabled(!m_busy);
        m_field->setEnabled(!m_busy);
        m_spinner->setVisible(m_busy);
    }
    void submit()
    {
        if (m_busy || !m_valid(m_field->text()))
            return;
        m_busy = true;
        m_error->hide();
        follow();
        // The call is held by the task, not the dialog: a dismissed dialog lets it finish.
        Operation operation = m_operation;
        const QString text = m_field->text();
        m_tasks.start([this, operation, text](CancellationToken alive) -> QCoro::Task<void> {
            try {
                const std::function<void()> after = co_await operation(text);
                if (!alive)
                    co_return;
                close();
                if (after)
                    after();
            } catch (...) {
                if (!alive)
                    co_return;
                m_busy = false;
                m_error->setText(
                    staffSentence(std::current_exception(), QObject::tr("The change was not made."), lcAdmin()));
                m_error->show();
                follow();
            }
        });
    }

    QLineEdit* m_field;
    std::function<bool(const QString&)> m_valid;
    Operation m_operation;
    QLabel* m_error;
    ProgressSpinner* m_spinner;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    bool m_busy = false;
    TaskScope m_tasks;   // last: goes first
};

// An operator's change to a user is recorded in the trail of each shop of theirs, where that
// shop's owner reads it; a user of no shop, in the operators' own trail.
void auditForUser(ProviderContainer& container, const AdminUserSummary& user, AuditAction action,
                  const QJsonObject& metadata)
{
    AuditService& audit = container.read(auditServiceProvider);
    if (user.sites.isEmpty())
        audit.logEventFor({}, action, metadata, QStringLiteral("USER"), user.userId);
    for (const UserSite& site : user.sites)
        audit.logEventFor({site.id, site.accountId}, action, metadata, QStringLiteral("USER"), user.userId);
}

}  // namespace

bool adminEmailChangeValid(const QString& typed, const AdminUserSummary& user)
{
    const QString entered = typed.trimmed().toLower();
    return AdminUsersRepository::isValidEmail(entered) && entered != user.email.trimmed().toLower();
}

bool adminPasswordValid(const QString& typed)
{
    return typed.trimmed().size() >= 8;
}

QString adminDeleteUserPhrase(const AdminUserSummary& user)
{
    return QStringLiteral("DELETE ") + user.displayName();
}

bool adminDeleteUserValid(const QString& typed, const AdminUserSummary& user)
{
    return typed.trimmed() == adminDeleteUserPhrase(user);
}

void showAdminChangeEmailDialog(ProviderContainer& container, QWidget* context, const AdminUserSummary& user)
{
    if (!context)
        return;
    const bool has = !user.email.isEmpty();
    const QString title = has ? QObject::tr("Change email") : QObject::tr("Add email");
    QString contact = userDialogContact(user);
    if (!has && !user.phone.isEmpty())
        contact = user.phone + QObject::tr(" (no email on file)");
    auto* field = new QLineEdit;
    field->setPlaceholderText(QObject::tr("New email"));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // White space cannot enter the field, typed or pasted.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        static const QRegularExpression space(QStringLiteral("\\s"));
        if (text.contains(space)) {
            QString kept = text;
            kept.remove(space);
            field->setText(kept);
        }
    });
    QWidget* window = context->window();
    QPointer<QWidget> below(window);
    auto* dialog = new AdminUserDialog(
        window, title, contact, user,
        {userDialogLine(QObject::tr("New email"), TextRole::labelMedium),
         userDialogLine(QObject::tr("Stored lowercase. No verification email is sent."), TextRole::bodySmall,
                        TextTone::muted)},
        field,
        QObject::tr("This is the address they sign in with. It changes immediately, the old one stops working, and "
                    "they will not be notified."),
        title, [user](const QString& text) { return adminEmailChangeValid(text, user); },
        [&container, user, below](const QString& text) -> QCoro::Task<std::function<void()>> {
            const QString stored =
                co_await container.read(adminUsersRepositoryProvider).changeUserEmail(user.userId, text.trimmed().toLower());
            container.invalidate(adminAllUsersProvider);
            co_return [&container, user, stored, below] {
                if (below)
                    SnackBar::showOn(below, QObject::tr("Email changed to ") + stored);
                auditForUser(container, user, AuditAction::userUpdated,
                             {{"userId", user.userId},
                              {"userName", user.displayName()},
                              {"updatedFields", QJsonArray{"email"}},
                              {"newEmail", stored},
                              {"previousEmail", user.email},
                              {"byAdmin", true}});
            };
        });
    dialog->open();
}

void showAdminSetPasswordDialog(ProviderContainer& container, QWidget* context, const AdminUserSummary& user)
{
    if (!context)
        return;
    auto* field = new QLineEdit;
    field->setPlaceholderText(QObject::tr("New password"));
    field->setEchoMode(QLineEdit::Password);
    QAction* toggle = addFieldButton(field, QLineEdit::TrailingPosition);
    toggle->setIcon(posIcon(PosIcon::visibility));
    toggle->setToolTip(QObject::tr("Show password"));
    QObject::connect(toggle, &QAction::triggered, field, [field, toggle] {
        const bool hidden = field->echoMode() == QLineEdit::Password;
        field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(posIcon(hidden ? PosIcon::visibilityOff : PosIcon::visibility));
        toggle->setToolTip(hidden ? QObject::tr("Hide password") : QObject::tr("Show password"));
    });
    QWidget* window = context->window();
    QPointer<QWidget> below(window);
    auto* dialog = new AdminUserDialog(
        window, QObject::tr("Set password"), userDialogContact(user), user,
        {userDialogLine(QObject::tr("New password"), TextRole::labelMedium),
         userDialogLine(QObject::tr("At least 8 characters"), TextRole::bodySmall, TextTone::muted)},
        field, QObject::tr("This immediately replaces the user's password. They will not be notified."),
        QObject::tr("Set password"), &adminPasswordValid,
        [&container, user, below](const QString& text) -> QCoro::Task<std::function<void()>> {
            co_await container.read(adminUsersRepositoryProvider).setUserPassword(user.userId, text.trimmed());
            co_return [&container, user, below] {
                if (below)
                    SnackBar::showOn(below, QObject::tr("Password updated for ") + user.displayName());
                auditForUser(container, user, AuditAction::userPasswordChanged,
                             {{"userId", user.userId}, {"userName", user.displayName()}, {"byAdmin", true}});
            };
        });
    dialog->open();
}

void showAdminDeleteUserDialog(ProviderContainer& container, QWidget* context, const AdminUserSummary& user)
{
    if (!context)
        return;
    QList<QWidget*> content{userDialogLine(QObject::tr("This permanently deletes:")),
                            userDialogLine(QObject::tr("• The USER record")),
                            userDialogLine(QObject::tr("• Every EMAIL and PHONE sign-in lookup for it"))};
    auto* untouched = userDialogLine(QObject::tr("Site data is not touched. The sites this user could reach keep all "
                                                 "of their products, orders and history."),
                                     TextRole::bodySmall, TextTone::muted);
    QFont italic = untouched->font();
    italic.setItalic(true);
    untouched->setFont(italic);
    content.append(untouched);

    // Who else reaches the user's sites, from the list already loaded (not read again here).
    QWidget* orphan = nullptr;
    const AdminUserDirectory* loaded =
        container.exists(adminAllUsersProvider) ? container.read(adminAllUsersProvider).latestValue() : nullptr;
    if (!loaded) {
        orphan = userDialogLine(QObject::tr("Could not check whether any site would be left without a user - the user "
                                            "list has not loaded. Refresh the users page first."),
                                TextRole::bodySmall, TextTone::danger);
    } else {
        const QList<UserSite> orphaned = AdminUsersRepository::sitesOrphanedByDeleting(loaded->users, user.userId);
        if (orphaned.isEmpty()) {
            orphan = userDialogLine(QObject::tr("Every site this user can reach has at least one other user."),
                                    TextRole::bodySmall, TextTone::statusPass);
        } else {
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("orphanWarning"));
            box->setFrameShape(QFrame::StyledPanel);
            auto* lines = new QVBoxLayout(box);
            auto* heading = userDialogLine(orphaned.size() == 1
                                               ? QObject::tr("This is the last user of 1 site:")
                                               : QObject::tr("This is the last user of ") + QString::number(orphaned.size())
                                                     + QObject::tr(" sites:"),
                                           TextRole::bodyMedium, TextTone::danger);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            lines->addWidget(heading);
            for (const UserSite& site : orphaned)
                lines->addWidget(userDialogLine(QStringLiteral("• ") + (site.name.isEmpty() ? site.id : site.name),
                                                TextRole::bodySmall, TextTone::danger));
            lines->addWidget(userDialogLine(QObject::tr("Nobody will be able to sign in and select them. An admin can "
                                                        "still open them from the back office, and adding a user "
                                                        "restores access."),
                                            TextRole::bodySmall, TextTone::danger));
            orphan = box;
        }
    }
    orphan->setObjectName(orphan->objectName().isEmpty() ? QStringLiteral("orphanNote") : orphan->objectName());
    content.append(orphan);
    auto* phrase = userDialogLine(QObject::tr("Type exactly: ") + adminDeleteUserPhrase(user), TextRole::bodyMedium,
                                  TextTone::danger);
    QFont bold = phrase->font();
    bold.setBold(true);
    phrase->setFont(bold);
    content.append(phrase);
    auto* field = new QLineEdit;
    field->setPlaceholderText(adminDeleteUserPhrase(user));
    QWidget* window = context->window();
    QPointer<QWidget> below(window);
    auto* dialog = new AdminUserDialog(
        window, QObject::tr("Delete user"), userDialogContact(user), user, content, field, QString(),
        QObject::tr("Delete permanently"), [user](const QString& text) { return adminDeleteUserValid(text, user); },
        [&container, user, below](const QString&) -> QCoro::Task<std::function<void()>> {
            const int deleted = co_await container.read(adminUsersRepositoryProvider).deleteUser(user.userId);
            // Reloaded even when the dialog was dismissed meanwhile: the user is gone either way.
            container.invalidate(adminAllUsersProvider);
            co_return [user, deleted, below] {
                if (below)
                    SnackBar::showOn(below, QObject::tr("Deleted ") + user.displayName() + QStringLiteral(" (")
                                                + QString::number(deleted) + QObject::tr(" records)"));
            };
        });
    dialog->open();
}

}  // namespace brelvo
