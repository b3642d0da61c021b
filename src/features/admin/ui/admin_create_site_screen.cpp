#include "features/admin/ui/admin_create_site_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/theme/text_role.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "features/admin/model/admin_log.h"
#include "utils/log_categories.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QString capitaliseWords(const QString& text)
{
    QString result = text;
    bool start = true;
    for (QChar& c : result) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    return result;
}

}  // namespace

AdminCreatedNotice adminCreatedNotice(const AdminCreateSiteState& state)
{
    if (state.productsNotAddedReason)
        return {QStringLiteral("Site created, but its products were not added (") + *state.productsNotAddedReason
                    + QStringLiteral(")"),
                true};
    if (state.passwordNotSetReason)
        return {QStringLiteral("Site created, but the password was not set (") + *state.passwordNotSetReason
                    + QStringLiteral("). Set it from Users."),
                true};
    return {QStringLiteral("✅ Site created successfully!"), false};
}

// A labelled text field of the form with its error line below, each edit going to `update`.
QLineEdit* AdminCreateSiteScreen::formField(QVBoxLayout* form, const char* name, const QString& label,
                                            const QString& hint, bool capitalise,
                                            void (AdminCreateSiteController::*update)(const QString&))
{
    form->addWidget(adminLabel(label, TextRole::labelLarge));
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(44);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, capitalise, update](const QString& text) {
        if (capitalise) {
            const QString shaped = capitaliseWords(text);
            if (shaped != text) {
                const int at = edit->cursorPosition();
                edit->setText(shaped);
                edit->setCursorPosition(at);
            }
        }
        (m_controller.*update)(edit->text());
    });
    form->addWidget(edit);
    auto* error = adminLabel(QString(), TextRole::bodySmall, TextTone::danger);
    error->setObjectName(QLatin1String(name) + QStringLiteral("Error"));
    error->hide();
    form->addWidget(error);
    return edit;
}

AdminCreateSiteScreen::AdminCreateSiteScreen(ProviderContainer& container, std::optional<QString> accountId,
                                             std::optional<QString> accountLabel, std::optional<QString> copyFrom,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_controller(container), m_copyFrom(std::move(copyFrom)),
      m_tasks(logFailureTo(lcAdmin(), "AdminCreateSiteScreen"))
{
    setObjectName(QStringLiteral("AdminCreateSiteScreen"));
    auto* card = new QWidget;
    card->setMaximumWidth(600);
    auto* form = new QVBoxLayout(card);
    form->setSpacing(8);
    setupHeading(form);

    QLineEdit* email = formField(form, "email", tr("User Email *"), QStringLiteral("owner@example.com"), false,
                                 &AdminCreateSiteController::updateEmail);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    formField(form, "firstName", tr("First Name *"), QString(), true, &AdminCreateSiteController::updateFirstName);
    formField(form, "lastName", tr("Last Name *"), QString(), true, &AdminCreateSiteController::updateLastName);
    QLineEdit* siteName = formField(form, "siteName", tr("Business/Site Name *"), QString(), true,
                                    &AdminCreateSiteController::updateSiteName);
    connect(siteName, &QLineEdit::returnPressed, this, [this] { submit(); });
    m_siteHelp = adminLabel(QString(), TextRole::bodySmall, TextTone::muted);
    form->addWidget(m_siteHelp);

    setupJoin(form, accountLabel.value_or(accountId.value_or(QString())));

    formField(form, "phone", tr("Phone (optional)"), QStringLiteral("+64 21 555 0123"), false,
              &AdminCreateSiteController::updatePhone)
        ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit* password = formField(form, "password", tr("Password (optional)"), tr("For new users only"), false,
                                    &AdminCreateSiteController::updatePassword);
    password->setEchoMode(QLineEdit::Password);
    form->addWidget(adminLabel(tr("Only used if creating a new user"), TextRole::bodySmall, TextTone::muted));

    setupActions(form);

    setupPage(card);

    connect(&m_controller, &AdminCreateSiteController::stateChanged, this, [this] { follow(); });
    if (accountId && !accountId->isEmpty()) {
        const QString id = *accountId;
        const QString shown = accountLabel.value_or(id);
        // After the first frame: the timer goes with the page.
        QTimer::singleShot(0, this, [this, id, shown] { m_controller.joinAccount(id, shown); });
    }
    follow();
    email->setFocus();
}

void AdminCreateSiteScreen::setupHeading(QVBoxLayout* form)
{
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconView(posIcon(PosIcon::verified), 28));
    auto* titles = new QVBoxLayout;
    titles->addWidget(adminLabel(tr("Admin: Create Site"), TextRole::titleLarge));
    titles->addWidget(adminLabel(tr("Create a new site without email verification"), TextRole::bodySmall,
                                      TextTone::muted));
    heading->addLayout(titles, 1);
    form->addLayout(heading);
    auto* note = new QHBoxLayout;
    note->addWidget(new IconView(posIcon(PosIcon::infoOutline), 20), 0, Qt::AlignTop);
    note->addWidget(adminLabel(tr("If user exists, site will be added to their account. Otherwise, a new "
                                       "verified user will be created."),
                                    TextRole::bodyMedium),
                    1);
    form->addLayout(note);
}

void AdminCreateSiteScreen::setupJoin(QVBoxLayout* form, const QString& label)
{
    m_joinBox = new QWidget;
    auto* join = new QVBoxLayout(m_joinBox);
    join->setContentsMargins(0, 8, 0, 8);
    m_joinBanner = new StatusBanner(StatusTone::neutral,
                                    tr("Another shop for ") + label
                                        + tr(". It joins the same account, so the two can share products."),
                                    {.glyph = PosIcon::addBusiness});
    m_joinBanner->setObjectName(QStringLiteral("joinBanner"));
    setTextRole(m_joinBanner->messageLabel(), TextRole::statusMessage, TextTone::ink);
    join->addWidget(m_joinBanner);
    join->addWidget(adminLabel(tr("Start from"), TextRole::titleMedium));
    m_starter = new QRadioButton(tr("Starter catalogue"));
    m_starter->setObjectName(QStringLiteral("starter"));
    m_starter->setMinimumHeight(48);
    join->addWidget(m_starter);
    join->addWidget(adminLabel(tr("The default set of products, as any new site gets"), TextRole::bodySmall,
                                    TextTone::muted));
    m_copy = new QRadioButton(tr("Copy of ") + label);
    m_copy->setObjectName(QStringLiteral("copyOfSibling"));
    m_copy->setMinimumHeight(48);
    join->addWidget(m_copy);
    auto* copyNote = adminLabel(tr("Its products, departments and filters. Independent from then on."),
                                     TextRole::bodySmall, TextTone::muted);
    join->addWidget(copyNote);
    const bool copyOffered = m_copyFrom && !m_copyFrom->isEmpty();
    m_copy->setVisible(copyOffered);
    copyNote->setVisible(copyOffered);
    connect(m_starter, &QRadioButton::clicked, this,
            [this] { m_controller.updateCatalogueSource(SiteCatalogueSource::starter); });
    connect(m_copy, &QRadioButton::clicked, this, [this] {
        m_controller.updateCatalogueSource(SiteCatalogueSource::copyOfSibling);
        m_controller.updateCopyFromSite(m_copyFrom);
    });
    form->addWidget(m_joinBox);
}

void AdminCreateSiteScreen::setupActions(QVBoxLayout* form)
{
    m_error = new StatusBanner(StatusTone::fail, QString(), {.icon = StatusIcon::crossCircle});
    m_error->setObjectName(QStringLiteral("createError"));
    m_error->hide();
    form->addWidget(m_error);
    m_create = new QPushButton(posIcon(PosIcon::addBusiness, TextTone::onAccent), tr("Create Site"));
    m_create->setObjectName(QStringLiteral("createSite"));
    m_create->setProperty("warning", true);
    m_create->setMinimumHeight(48);
    connect(m_create, &QPushButton::clicked, this, [this] { submit(); });
    form->addWidget(m_create);
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites")); });
    form->addWidget(m_cancel);
}

void AdminCreateSiteScreen::setupPage(QWidget* card)
{
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->addStretch(1);
    centring->addWidget(card, 10);
    centring->addStretch(1);
    auto* scroll = adminScroll(centred);
    auto* back = new QPushButton(posIcon(PosIcon::arrowBack), tr("Back to sites"));
    back->setObjectName(QStringLiteral("backToSites"));
    connect(back, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites")); });
    auto* page = new AdminPageBody(tr("Create site"), {back}, nullptr, scroll, this);
    page->setSubtitle(tr("Creates the account and site on behalf of a user, skipping email verification"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

AdminCreateSiteScreen::~AdminCreateSiteScreen() = default;

QLineEdit* AdminCreateSiteScreen::field(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

QLabel* AdminCreateSiteScreen::fieldError(const QString& name) const
{
    return findChild<QLabel*>(name + QStringLiteral("Error"));
}

void AdminCreateSiteScreen::follow()
{
    const AdminCreateSiteState& state = m_controller.state();
    const auto error = [&](const char* name, const std::optional<QString>& text) {
        QLabel* label = fieldError(QLatin1String(name));
        label->setText(text.value_or(QString()));
        label->setVisible(text.has_value());
    };
    const auto required = [&](const QString& value) {
        return state.submitted && value.trimmed().isEmpty() ? std::optional<QString>(tr("Required")) : std::nullopt;
    };
    error("email", state.submitted && (state.email.trimmed().isEmpty() || !state.email.contains(QLatin1Char('@')))
                       ? std::optional<QString>(tr("Valid email required"))
                       : std::nullopt);
    error("firstName", required(state.firstName));
    error("lastName", required(state.lastName));
    error("siteName", required(state.siteName));
    error("phone", std::nullopt);
    error("password", state.submitted && state.passwordTooShort() ? std::optional<QString>(tr("At least 8 characters"))
                                                                   : std::nullopt);
    m_siteHelp->setText(state.isJoiningAccount() ? tr("The name of this shop") : tr("The name of the business site"));
    m_joinBox->setVisible(state.isJoiningAccount());
    m_starter->setChecked(state.catalogueSource == SiteCatalogueSource::starter);
    m_copy->setChecked(state.catalogueSource == SiteCatalogueSource::copyOfSibling);
    m_starter->setEnabled(!state.isLoading);
    m_copy->setEnabled(!state.isLoading);
    m_error->messageLabel()->setText(state.errorMessage.value_or(QString()));
    m_error->setVisible(state.errorMessage.has_value());
    m_create->setEnabled(state.canSubmit() && !state.isLoading);
    m_create->setText(state.isLoading ? tr("Creating...") : tr("Create Site"));
    m_cancel->setEnabled(!state.isLoading);
}

void AdminCreateSiteScreen::submit()
{
    if (!m_controller.state().canSubmit() || m_controller.state().isLoading)
        return;
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        const bool created = co_await m_controller.submit();
        if (!alive || !created)
            co_return;
        allSitesFutureProvider.invalidateAll(m_container);
        const AdminCreatedNotice notice = adminCreatedNotice(m_controller.state());
        SnackBar::showLeaving(this, notice.text, notice.warning ? SnackBar::Tone::warning : SnackBar::Tone::plain);
        m_container.read(appRouterProvider).goNamed(QStringLiteral("adminSites"));
    });
}

}  // namespace brelvo
