#include "features/admin/ui/widgets/site_actions.h"

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/clients/object_storage.h"
#include "core/session/site_session.h"
#include "core/theme/text_role.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace brelvo {

namespace {

QLabel* siteActionLine(const QString& text, QWidget* parent, TextTone tone = TextTone::ink, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, TextRole::dialogBody, tone);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QLabel* siteActionMono(const QString& text, int size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setFont(adminMonoFont(size));
    return label;
}

// The title of an action's card with its icon before it.
void putIconBeforeTitle(const SetupDialogFrame& frame, PosIcon icon, QColor colour)
{
    auto* column = static_cast<QVBoxLayout*>(frame.card->layout());
    const int at = column->indexOf(frame.title);
    column->removeWidget(frame.title);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconView(posIcon(icon, colour), 24));
    heading->addWidget(frame.title, 1);
    column->insertLayout(at, heading);
}

// The confirmation of a reset or delete: the phrase field, the backup tick, Cancel and the
// confirm button, which does nothing until the phrase is typed exactly.
struct TypedConfirmation {
    QDialog* dialog;
    QCheckBox* backup;
};

TypedConfirmation typedConfirmation(QWidget* context, const QString& title, PosIcon icon, QColor iconColour,
                                    const QList<QWidget*>& content, const QString& backupText,
                                    const QString& backupHint, const QString& typeLine, const QString& hint,
                                    const QString& confirmText, std::function<bool(const QString&)> confirms)
{
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("siteConfirmDialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, title, 472);
    putIconBeforeTitle(frame, icon, iconColour);
    QVBoxLayout* body = frame.content;
    for (QWidget* widget : content)
        body->addWidget(widget);
    auto* backup = new QCheckBox(backupText);
    backup->setObjectName(QStringLiteral("createBackup"));
    backup->setChecked(true);
    body->addWidget(backup);
    body->addWidget(siteActionLine(backupHint, dialog, TextTone::muted));
    body->addWidget(new StatusBanner(StatusTone::fail, QObject::tr("This action CANNOT be undone!")));
    body->addWidget(siteActionLine(typeLine, dialog, TextTone::statusFail, true));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("confirmPhrase"));
    field->setPlaceholderText(hint);
    body->addWidget(field);

    auto* cancel = setupDialogButton(QObject::tr("Cancel"), QStringLiteral("cancel"), SetupButtonLook::text);
    auto* confirm = setupDialogButton(confirmText, QStringLiteral("confirm"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, field, confirms] {
        if (confirms(field->text()))
            dialog->accept();
    });
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(confirm);
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return {dialog, backup};
}

// The progress of one operation: spinner and the latest text while it runs, then its result or
// its failure, and "Close".
class SiteProgressDialog : public QDialog, private SiteOperationPort {
public:
    SiteProgressDialog(ProviderContainer& container, QWidget* parent, SiteOperation operation, Site site,
                       bool createBackup)
        : QDialog(parent),
          m_container(container),
          m_controller(container, operation, std::move(site), createBackup, *this),
          m_tasks([](std::exception_ptr) {})
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("siteProgressDialog"));
        const PosTokens& tokens = PosTokensContext::of(parent);
        const auto [icon, colour] = operation == SiteOperation::backup  ? std::pair{PosIcon::cloudUpload, tokens.accent}
                                    : operation == SiteOperation::reset ? std::pair{PosIcon::refresh, tokens.warn}
                                                                        : std::pair{PosIcon::trash, tokens.danger};
        const SiteOperationView& view = m_controller.view();
        const SetupDialogFrame frame = buildSetupDialogFrame(this, view.title, 412);
        putIconBeforeTitle(frame, icon, colour);
        m_body = frame.content;
        m_spinner = new ProgressSpinner(36);
        m_body->addWidget(m_spinner, 0, Qt::AlignHCenter);
        m_progress = siteActionLine(view.progress, this);
        m_progress->setObjectName(QStringLiteral("progressText"));
        m_progress->setAlignment(Qt::AlignHCenter);
        m_body->addWidget(m_progress);
        m_close = setupDialogButton(tr("Close"), QStringLiteral("close"), SetupButtonLook::filled);
        m_close->hide();
        connect(m_close, &QPushButton::clicked, this, [this] {
            const bool deleted = m_controller.operation() == SiteOperation::remove
                                 && m_controller.view().stage == SiteOperationView::Stage::succeeded;
            ProviderContainer& container = m_container;
            close();
            if (deleted)
                allSitesFutureProvider.invalidateAll(container);
        });
        frame.actions->addWidget(m_close);
    }

    void start() { m_tasks.start(m_controller.run(m_tasks.token())); }

protected:
    void reject() override
    {
        if (m_close->isVisible())
            QDialog::reject();   // Escape closes only a finished dialog
    }

private:
    void redraw() override
    {
        const SiteOperationView& view = m_controller.view();
        m_progress->setText(view.progress);
        if (view.stage == SiteOperationView::Stage::running || m_close->isVisible())
            return;
        m_spinner->hide();
        m_progress->hide();
        m_close->show();
        if (view.stage == SiteOperationView::Stage::succeeded)
            showSuccess(view);
        else
            showFailure(view.failure);
    }
    void showSuccess(const SiteOperationView& view)
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        m_body->addWidget(new IconView(posIcon(PosIcon::checkCircle, tokens.success), 48), 0, Qt::AlignHCenter);
        auto* heading = siteActionLine(view.heading, this, TextTone::ink, true);
        heading->setObjectName(QStringLiteral("successHeading"));
        heading->setAlignment(Qt::AlignHCenter);
        m_body->addWidget(heading);
        auto* text = new QWidget;
        auto* column = new QVBoxLayout(text);
        for (const SiteResultLine& line : view.lines) {
            using Look = SiteResultLine::Look;
            QLabel* label =
                line.look == Look::objectKey
                    ? siteActionMono(line.text, 11, text)
                    : siteActionLine(line.text, text, line.look == Look::done ? TextTone::statusPass : TextTone::ink,
                                     line.look == Look::heading || line.look == Look::done);
            column->addWidget(label);
        }
        column->setSpacing(2);
        column->addStretch(1);
        text->setObjectName(QStringLiteral("successLines"));
        m_body->addWidget(text, 1);
    }
    void showFailure(const QString& sentence)
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        m_body->addWidget(new IconView(posIcon(PosIcon::warning, tokens.danger), 48), 0, Qt::AlignHCenter);
        auto* line = siteActionLine(sentence, this, TextTone::danger);
        line->setObjectName(QStringLiteral("failureText"));
        m_body->addWidget(line);
    }

    ProviderContainer& m_container;
    SiteOperationController m_controller;
    QVBoxLayout* m_body;
    ProgressSpinner* m_spinner;
    QLabel* m_progress;
    QPushButton* m_close;
    TaskScope m_tasks;   // last: goes first
};

void runSiteOperation(ProviderContainer& container, QWidget* context, SiteOperation operation, const Site& site,
                      bool createBackup)
{
    if (!context)
        return;
    auto* progress = new SiteProgressDialog(container, context->window(), operation, site, createBackup);
    progress->open();
    progress->start();
}

}  // namespace

void openSiteAsAdmin(ProviderContainer& container, const QString& accountId, const QString& siteId)
{
    container.read(siteSessionProvider).openSite(accountId, siteId);
    container.read(appRouterProvider).goNamed(QStringLiteral("home"));
}

QToolButton* siteActionsButton(ProviderContainer& container, const Site& site, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("siteActions:") + site.id);
    button->setIcon(posIcon(PosIcon::moreVert));
    button->setToolTip(QObject::tr("Site actions"));
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    auto* menu = new QMenu(button);
    QObject::connect(button, &QToolButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    const PosTokens& tokens = PosTokensContext::of(parent);
    QPointer<QToolButton> context(button);
    const auto entry = [&](PosIcon icon, QColor colour, const QString& text, const char* value,
                           std::function<void()> action) {
        QAction* item = menu->addAction(posIcon(icon, colour), text);
        item->setObjectName(QLatin1String(value));
        item->setData(QLatin1String(value));
        QObject::connect(item, &QAction::triggered, button, std::move(action));
    };
    entry(PosIcon::tune, tokens.success, QObject::tr("Configure Features"), "configure", [&container, site] {
        container.read(appRouterProvider)
            .goNamed(QStringLiteral("adminSiteConfigure"), {{"siteId", site.id}}, {{"accountId", site.accountId}});
    });
    menu->addSeparator();
    entry(PosIcon::addBusiness, tokens.accent, QObject::tr("Add Shop to This Account"), "add-shop", [&container, site] {
        container.read(appRouterProvider)
            .goNamed(QStringLiteral("adminCreateSite"), {},
                     {{"accountId", site.accountId}, {"accountLabel", site.name}, {"copyFrom", site.id}});
    });
    menu->addSeparator();
    entry(PosIcon::cloudUpload, tokens.accent, QObject::tr("Backup to S3"), "backup",
          [&container, site, context] { showBackupSiteDialog(container, context, site); });
    menu->addSeparator();
    entry(PosIcon::refresh, tokens.warn, QObject::tr("Reset Site Data"), "reset",
          [&container, site, context] { showResetSiteDialog(container, context, site); });
    entry(PosIcon::trash, tokens.danger, QObject::tr("Delete Site Permanently"), "delete",
          [&container, site, context] { showDeleteSiteDialog(container, context, site); });
    return button;
}

QWidget* openSiteButton(ProviderContainer& container, const QString& accountId, const QString& siteId, QWidget* parent)
{
    auto* button = new QPushButton(posIcon(PosIcon::openInNew), QObject::tr("Open"), parent);
    button->setObjectName(QStringLiteral("openSite:") + siteId);
    button->setMinimumHeight(48);
    QObject::connect(button, &QPushButton::clicked, button,
                     [&container, accountId, siteId] { openSiteAsAdmin(container, accountId, siteId); });
    return button;
}

QToolButton* copyIconButton(const QString& value, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("copy:") + label);
    button->setIcon(posIcon(PosIcon::copy));
    button->setIconSize(QSize(16, 16));
    button->setMinimumSize(48, 48);
    button->setAutoRaise(true);
    button->setToolTip(QObject::tr("Copy ") + label);
    QObject::connect(button, &QToolButton::clicked, button, [button, value, label] {
        QGuiApplication::clipboard()->setText(value);
        SnackBar::showOn(button, label + QObject::tr(" copied"));
    });
    return button;
}

namespace {

// Where a backup goes: the bucket the settings name, the site's folder in it.
QString siteBackupLocation(ProviderContainer& container, const Site& site)
{
    QString bucket;
    try {
        bucket = container.read(siteBackupsStorageProvider).bucket();
    } catch (...) {
        // Without a backups bucket the backup fails and says so; the folder is still the one.
    }
    const QString folder = QStringLiteral("site-backups/") + site.id + QLatin1Char('/');
    return bucket.isEmpty() ? folder : QStringLiteral("s3://") + bucket + QLatin1Char('/') + folder;
}

}  // namespace

void showBackupSiteDialog(ProviderContainer& container, QWidget* context, const Site& site)
{
    if (!context)
        return;
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("backupConfirmDialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QObject::tr("Backup Site: ") + site.name, 472);
    QVBoxLayout* column = frame.content;
    column->addWidget(siteActionLine(QObject::tr("This will export all site data to S3 as JSON:"), dialog));
    for (const char* line : {"• Site configuration", "• Products and pricing", "• Customer records",
                             "• Staff records and time clock data", "• All orders and sales", "• All payments",
                             "• All cashup records", "• Layout configuration"})
        column->addWidget(siteActionLine(QString::fromUtf8(line), dialog));
    auto* place = new QFrame;
    place->setObjectName(QStringLiteral("backupLocation"));
    place->setFrameShape(QFrame::StyledPanel);
    auto* placeLines = new QVBoxLayout(place);
    placeLines->addWidget(siteActionLine(QObject::tr("Backup location:"), dialog, TextTone::ink, true));
    placeLines->addWidget(siteActionMono(siteBackupLocation(container, site), 12, dialog));
    column->addWidget(place);
    column->addWidget(siteActionLine(QObject::tr("Site ID: "), dialog));
    column->addWidget(siteActionMono(site.id, 12, dialog));
    auto* cancel = setupDialogButton(QObject::tr("Cancel"), QStringLiteral("cancel"), SetupButtonLook::text);
    auto* confirm = setupDialogButton(QObject::tr("Create Backup"), QStringLiteral("confirm"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(confirm);
    QPointer<QWidget> alive(context);
    QObject::connect(dialog, &QDialog::accepted, context, [&container, alive, site] {
        runSiteOperation(container, alive, SiteOperation::backup, site, true);
    });
    dialog->open();
}

void showResetSiteDialog(ProviderContainer& container, QWidget* context, const Site& site)
{
    if (!context)
        return;
    const PosTokens& tokens = PosTokensContext::of(context);
    QList<QWidget*> content{siteActionLine(QObject::tr("This will DELETE all transactional data:"), nullptr,
                                           TextTone::ink, true)};
    for (const char* line : {"• All orders and sales", "• All payments", "• All cashup records",
                             "• All staff time clock records", "• All customer transaction history"})
        content.append(siteActionLine(QString::fromUtf8(line), nullptr));
    content.append(siteActionLine(QObject::tr("This will KEEP:"), nullptr, TextTone::statusPass, true));
    for (const char* line : {"• Products", "• Customers (but transaction history cleared)", "• Staff members",
                             "• Site settings", "• Table layouts"})
        content.append(siteActionLine(QString::fromUtf8(line), nullptr));
    const TypedConfirmation confirmation = typedConfirmation(
        context, QObject::tr("Reset Site: ") + site.name, PosIcon::refresh, tokens.warn, content,
        QObject::tr("Create backup before reset"), QObject::tr("Recommended: Export data to S3"),
        QObject::tr("Type \"RESET\" to confirm:"), QStringLiteral("RESET"), QObject::tr("Reset Site"),
        &resetPhraseConfirms);
    QPointer<QWidget> alive(context);
    QCheckBox* backup = confirmation.backup;
    QObject::connect(confirmation.dialog, &QDialog::accepted, context, [&container, alive, site, backup] {
        runSiteOperation(container, alive, SiteOperation::reset, site, backup->isChecked());
    });
    confirmation.dialog->open();
}

void showDeleteSiteDialog(ProviderContainer& container, QWidget* context, const Site& site)
{
    if (!context)
        return;
    const PosTokens& tokens = PosTokensContext::of(context);
    auto* warning = siteActionLine(QString(QChar(0x26A0)) + QChar(0xFE0F)
                                       + QObject::tr("  WARNING: This will PERMANENTLY DELETE:"),
                                   nullptr, TextTone::statusFail, true);
    QList<QWidget*> content{warning};
    for (const char* line : {"• ALL site data (orders, payments, cashups, transactions)",
                             "• ALL configuration (products, customers, staff, layouts)", "• The site record itself",
                             "• Site access for all users"})
        content.append(siteActionLine(QString::fromUtf8(line), nullptr));
    auto* untouched = siteActionLine(QObject::tr("User/Email/Phone records will NOT be deleted."), nullptr);
    QFont italic = untouched->font();
    italic.setItalic(true);
    untouched->setFont(italic);
    content.append(untouched);
    const QString phrase = deletePhraseFor(site);
    const TypedConfirmation confirmation = typedConfirmation(
        context, QObject::tr("Delete Site: ") + site.name, PosIcon::trash, tokens.danger, content,
        QObject::tr("Create backup before deletion"), QObject::tr("Strongly recommended: Export data to S3"),
        QObject::tr("Type exactly: ") + phrase, phrase, QObject::tr("Delete Permanently"),
        [site](const QString& typed) { return deletePhraseConfirms(typed, site); });
    QPointer<QWidget> alive(context);
    QCheckBox* backup = confirmation.backup;
    QObject::connect(confirmation.dialog, &QDialog::accepted, context, [&container, alive, site, backup] {
        runSiteOperation(container, alive, SiteOperation::remove, site, backup->isChecked());
    });
    confirmation.dialog->open();
}

}  // namespace brelvo
