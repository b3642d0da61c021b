#include "features/admin/ui/admin_user_row.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/admin/ui/admin_user_dialogs.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/admin/ui/widgets/site_actions.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

void userRowCopy(QWidget* context, const QString& label, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    if (context)
        SnackBar::showOn(context, label + QObject::tr(" copied"));
}

// The round avatar with the initials, or a person.
class UserAvatar : public QWidget {
public:
    explicit UserAvatar(QString initials, QWidget* parent = nullptr) : QWidget(parent), m_initials(std::move(initials))
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.accentWash);
        painter.drawEllipse(rect());
        if (m_initials.isEmpty()) {
            paintPosIcon(painter, PosIcon::personOutline, QRectF(rect()).adjusted(8, 8, -8, -8), tokens.accentOnSurface());
            return;
        }
        painter.setPen(tokens.accentOnSurface());
        QFont font = this->font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

}  // namespace

QString adminInitials(const AdminUserSummary& user)
{
    const QString first = user.firstName.trimmed();
    const QString last = user.lastName.trimmed();
    return (first.left(1) + last.left(1)).toUpper();
}

QString adminSiteCountLabel(int count)
{
    if (count == 0)
        return QStringLiteral("No site");
    if (count == 1)
        return QStringLiteral("1 site");
    return QString::number(count) + QStringLiteral(" sites");
}

QString adminContactLine(const AdminUserSummary& user)
{
    if (!user.email.isEmpty())
        return user.email;
    if (!user.phone.isEmpty())
        return user.phone;
    return QStringLiteral("No email or phone");
}

AdminUserRow::AdminUserRow(ProviderContainer& container, const AdminUserSummary& user, QWidget* parent)
    : QWidget(parent), m_container(container), m_user(user)
{
    setObjectName(QStringLiteral("userRow:") + user.userId);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    row->addWidget(new UserAvatar(adminInitials(user)));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = new QLabel(user.displayName());
    name->setObjectName(QStringLiteral("userName"));
    setTextRole(name, TextRole::bodyLarge);
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    auto* contact = new QLabel(adminContactLine(user));
    contact->setObjectName(QStringLiteral("userContact"));
    contact->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const bool noLogin = user.email.isEmpty() && user.phone.isEmpty();
    setTextRole(contact, TextRole::bodySmall, noLogin ? TextTone::danger : TextTone::muted);
    names->addWidget(contact);
    row->addLayout(names, 1);
    row->addWidget(new StatusPill(StatusTone::neutral, adminSiteCountLabel(user.siteCount())));
    auto* created = new QLabel(formatAdminDate(user.createdDate(container.read(clockProvider).timeZone()),
                                               container.read(clockProvider).timeZone()));
    created->setObjectName(QStringLiteral("userCreated"));
    created->setFixedWidth(88);
    setTextRole(created, TextRole::bodySmall, TextTone::muted);
    row->addWidget(created);

    m_actions = new QToolButton;
    m_actions->setObjectName(QStringLiteral("userActions"));
    m_actions->setIcon(posIcon(PosIcon::moreVert));
    m_actions->setToolTip(tr("Actions"));
    m_actions->setAutoRaise(true);
    m_actions->setMinimumSize(48, 48);
    auto* menu = new QMenu(m_actions);
    connect(m_actions, &QToolButton::clicked, menu,
            [this, menu] { menu->popup(m_actions->mapToGlobal(QPoint(0, m_actions->height()))); });
    const auto entry = [&](const QString& text, const char* value, std::function<void()> action) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QLatin1String(value));
        item->setData(QLatin1String(value));
        connect(item, &QAction::triggered, this, std::move(action));
    };
    entry(tr("Copy user ID"), "copy_id", [this, user] { userRowCopy(this, QStringLiteral("User ID"), user.userId); });
    if (!user.email.isEmpty())
        entry(tr("Copy email"), "copy_email", [this, user] { userRowCopy(this, QStringLiteral("Email"), user.email); });
    menu->addSeparator();
    entry(user.email.isEmpty() ? tr("Add email...") : tr("Change email..."), "change_email",
          [this] { showAdminChangeEmailDialog(m_container, this, m_user); });
    entry(tr("Set password"), "set_password", [this] { showAdminSetPasswordDialog(m_container, this, m_user); });
    menu->addSeparator();
    entry(tr("Delete user..."), "delete_user", [this] { showAdminDeleteUserDialog(m_container, this, m_user); });
    row->addWidget(m_actions);
}

void AdminUserRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void AdminUserRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showAdminUserDetail(m_container, this, m_user);
}

void showAdminUserDetail(ProviderContainer& container, QWidget* context, const AdminUserSummary& user)
{
    if (!context)
        return;
    QWidget* window = context->window();
    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("userDetailDialog"));
    dialog->setWindowTitle(user.displayName());
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(user.displayName());
    setTextRole(title, TextRole::dialogTitle);
    column->addWidget(title);

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    auto* idRow = new QHBoxLayout;
    auto* id = new QLabel(user.userId);
    id->setFont(adminMonoFont(13));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    idRow->addWidget(id, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyUserId"));
    copy->setIcon(posIcon(PosIcon::copy));
    copy->setToolTip(QObject::tr("Copy user ID"));
    copy->setAutoRaise(true);
    QObject::connect(copy, &QToolButton::clicked, dialog, [dialog, user] {
        userRowCopy(dialog, QStringLiteral("User ID"), user.userId);
    });
    idRow->addWidget(copy);
    content->addLayout(idRow);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    content->addWidget(rule);
    const auto detail = [&](const QString& label, const QString& value) {
        auto* line = new QHBoxLayout;
        auto* name = new QLabel(label);
        name->setFixedWidth(80);
        setTextRole(name, TextRole::bodyMedium, TextTone::muted);
        line->addWidget(name);
        auto* text = new QLabel(value.isEmpty() ? QStringLiteral("-") : value);
        text->setObjectName(QStringLiteral("detail:") + label);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(text, 1);
        content->addLayout(line);
    };
    detail(QObject::tr("Email"), user.email);
    detail(QObject::tr("Phone"), user.phone);
    detail(QObject::tr("Country"), user.country);
    detail(QObject::tr("Created"), user.created);
    auto* sitesHeading = new QLabel(QObject::tr("Sites"));
    setTextRole(sitesHeading, TextRole::titleMedium);
    content->addWidget(sitesHeading);
    if (user.sites.isEmpty()) {
        auto* none = new QLabel(QObject::tr("No sites"));
        setTextRole(none, TextRole::bodyMedium, TextTone::muted);
        content->addWidget(none);
    }
    QPointer<QWidget> below(window);
    for (const UserSite& site : user.sites) {
        auto* line = new QHBoxLayout;
        auto* link = new QPushButton(site.name.isEmpty() ? QObject::tr("(unnamed site)") : site.name);
        link->setObjectName(QStringLiteral("site:") + site.id);
        link->setFlat(true);
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        QObject::connect(link, &QPushButton::clicked, dialog, [&container, dialog, site] {
            dialog->close();
            QueryParameters query;
            if (!site.accountId.isEmpty())
                query.insert(QStringLiteral("accountId"), site.accountId);
            container.read(appRouterProvider).goNamed(QStringLiteral("adminSiteConfigure"), {{"siteId", site.id}}, query);
        });
        line->addWidget(link);
        auto* siteId = new QLabel(site.id);
        siteId->setFont(adminMonoFont(11));
        setTextRole(siteId, TextRole::bodySmall, TextTone::muted);
        siteId->setFont(adminMonoFont(11));
        line->addWidget(siteId, 1);
        if (!site.accountId.isEmpty()) {
            auto* open = new QPushButton(QObject::tr("Open"));
            open->setObjectName(QStringLiteral("open:") + site.id);
            QObject::connect(open, &QPushButton::clicked, dialog, [&container, dialog, site] {
                dialog->close();
                openSiteAsAdmin(container, site.accountId, site.id);
            });
            line->addWidget(open);
        }
        content->addLayout(line);
    }
    content->addStretch(1);
    auto* scroll = adminScroll(body);
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox;
    auto* remove = buttons->addButton(QObject::tr("Delete user..."), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteUser"));
    auto* close = buttons->addButton(QObject::tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    QObject::connect(remove, &QPushButton::clicked, dialog, [&container, dialog, below, user] {
        dialog->close();
        if (below)
            showAdminDeleteUserDialog(container, below, user);
    });
    column->addWidget(buttons);
    dialog->resize(520, 520);
    dialog->open();
}

}  // namespace brelvo
