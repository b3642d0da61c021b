/*
 * Builds the business details page and keeps it in step with its controller. Input flows one way:
 * fields and tiles call the controller, its changed signal runs refresh(), and refresh() sets the
 * tiles, labels, error lines and buttons from the state. The page needs a proven address, taken
 * from the holder or from an unfinished account creation; without one it shows a spinner and goes
 * to the welcome page. A created account leads to the site choice and a cancelled one back to the
 * welcome page, with the used holders cleared before the route changes.
 */
#include "features/auth/ui/create_account/create_account_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/theme/text_role.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/services/create_account_controller.h"
#include "features/auth/services/signup_progress.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Both sizes are used for measuring and for painting a tile, so sizeHint() and paintEvent() stay
// in agreement.
constexpr int kTileIcon = 28;
constexpr int kTilePad = 14;

// A name field with "Required" under it.
QVBoxLayout* fieldWithRequired(QLineEdit* field, QLabel* required)
{
    // Made without a parent: the caller must add it to a layout, which then takes ownership.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(field);
    column->addWidget(required);
    column->addStretch(1);   // a field without "Required" stays level with its neighbour
    return column;
}

QLineEdit* nameField(const QString& label, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(label);
    // The placeholder disappears once something is typed, so the accessible name keeps the field
    // identified for screen readers.
    field->setAccessibleName(label);
    return field;
}

}  // namespace

// --- FeatureTile ---

FeatureTile::FeatureTile(PosIcon icon, const QString& label, QWidget* parent) : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Measured in bold even while the tile is not chosen, because the label turns bold when it is and
// the tile would otherwise ask for more room. A label 40 wide and 16 high gives 2 * 14 + 40 = 68
// by 2 * 14 + 28 + 8 + 16 = 80.
QSize FeatureTile::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return {2 * kTilePad + std::max(kTileIcon, metrics.horizontalAdvance(text())),
            2 * kTilePad + kTileIcon + 8 + metrics.height()};
}

void FeatureTile::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const bool chosen = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = chosen ? 2.5 : 1.0;
    painter.setPen(QPen(chosen ? tokens.accent : tokens.rule, border));
    painter.setBrush(chosen ? tokens.accentWash : tokens.surface);
    // A pen is drawn centred on its path, so the outline moves in by half its width, 1.25 for a
    // chosen tile and 0.5 otherwise; without this the outer half would be cut off at the widget's
    // edge.
    const qreal inset = border / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
    const QRectF icon((width() - kTileIcon) / 2.0, kTilePad, kTileIcon, kTileIcon);
    paintPosIcon(painter, m_icon, icon, chosen ? tokens.accent : tokens.inkMuted);
    QFont label = font();
    label.setBold(chosen);
    painter.setFont(label);
    painter.setPen(tokens.ink);
    // The text starts at 14 + 28 + 8 = 50, below the icon and its gap, as sizeHint() reckons.
    painter.drawText(QRect(0, kTilePad + kTileIcon + 8, width(), height() - kTilePad - kTileIcon - 8),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

// --- CreateAccountScreen ---

CreateAccountScreen::CreateAccountScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CreateAccountScreen"); })
{
    setObjectName(QStringLiteral("CreateAccountScreen"));
    QVBoxLayout* layout = authPageColumn(this);
    // The setup methods parent their widgets to the column's own widget, not to the page itself.
    QWidget* content = layout->parentWidget();

    // After a restart no address is held, but an account creation left unfinished is taken up.
    const std::optional<SignupProgress>& unfinished = container.read(signupProgressProvider);
    // An address held from the code step wins over the one of an unfinished creation.
    const QString identifier =
        container.read(verifiedIdentifierProvider).value_or(unfinished ? unfinished->identifier : QString());
    if (identifier.isEmpty()) {
        layout->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
        // Put off until the event loop runs again, so the route does not change while this page is
        // still being constructed. With `this` as context, the call is dropped if the page goes
        // first.
        QTimer::singleShot(0, this, [this] {
            appMessengerKey.showSnackBar(tr("Please complete OTP verification first"));
            m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome));
        });
        // The controller and the field pointers stay null on this path, which is why refresh() and
        // submit() test the controller first.
        return;
    }
    const auto& provider = createAccountControllerProvider(identifier);
    // The listener does nothing; the subscription is held so that the provider stays built and the
    // plain pointer taken on the next line stays valid.
    m_keep = container.listen(provider, [](const auto&) {});
    m_controller = &container.read(provider);
    connect(m_controller, &CreateAccountController::changed, this, &CreateAccountScreen::refresh);

    layout->addWidget(authHeading(tr("About your business"), content));
    // Only decides which icon is shown: an identifier with an @ gets the e-mail icon, one made of
    // digits the phone icon.
    const bool isEmail = identifier.contains(QLatin1Char('@'));
    m_identifier = new AuthToneBox(StatusTone::pass, PosIcon::verified, identifier,
                                   isEmail ? PosIcon::email : PosIcon::phoneIphone, content);
    m_identifier->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_identifier);
    setupFeatureTiles(layout, content);
    setupNames(layout, content);
    setupActions(layout, content);

    // Must follow the three setup calls, because it touches the widgets they create.
    refresh();
    // Focus is asked for once the constructor has returned; the field is the timer's context, so
    // nothing runs if it was deleted meanwhile.
    QTimer::singleShot(0, m_firstName, [field = m_firstName] { field->setFocus(); });
}

void CreateAccountScreen::setupFeatureTiles(QVBoxLayout* layout, QWidget* content)
{
    auto* question = new QLabel(tr("What will you mainly use Brelvo for?"), content);
    question->setWordWrap(true);
    setTextRole(question, TextRole::titleMedium, TextTone::ink);
    layout->addWidget(question);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_selling = new FeatureTile(PosIcon::pointOfSale, tr("Selling"), content);
    m_foodSafety = new FeatureTile(PosIcon::thermostat, tr("Food safety"), content);
    for (const std::pair<FeatureTile*, SiteFeature>& choice :
         {std::pair{m_selling, SiteFeature::pos}, std::pair{m_foodSafety, SiteFeature::foodSafety}}) {
        FeatureTile* tile = choice.first;
        // Uses clicked, which setChecked() does not emit, so refresh() can set the tiles without
        // calling back into the controller.
        connect(tile, &QAbstractButton::clicked, this, [this, feature = choice.second] {
            // A press while the account is being created changes nothing, and the refresh below
            // puts the tile back as it was.
            if (!m_controller->state().isLoading)
                m_controller->updatePrimaryFeature(feature);
            refresh();   // a tile's own press flips it; the state decides
        });
        tiles->addWidget(tile);
    }
    layout->addLayout(tiles);
}

void CreateAccountScreen::setupNames(QVBoxLayout* layout, QWidget* content)
{
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    m_firstName = nameField(tr("First name"), content);
    m_lastName = nameField(tr("Last name"), content);
    m_firstRequired = authRequiredLine(content);
    m_lastRequired = authRequiredLine(content);
    names->addLayout(fieldWithRequired(m_firstName, m_firstRequired), 1);
    names->addLayout(fieldWithRequired(m_lastName, m_lastRequired), 1);
    layout->addLayout(names);
    m_siteName = nameField(tr("Business name"), content);
    addFieldIcon(m_siteName, posIcon(PosIcon::store), QLineEdit::LeadingPosition);
    m_siteRequired = authRequiredLine(content);
    layout->addLayout(fieldWithRequired(m_siteName, m_siteRequired));
    // What an earlier visit typed, when it left account creation unfinished.
    m_firstName->setText(m_controller->state().firstName);
    m_lastName->setText(m_controller->state().lastName);
    m_siteName->setText(m_controller->state().siteName);
    // Connected after the fields were filled, so the starting texts are not sent back to the
    // controller as if they had been typed.
    connect(m_firstName, &QLineEdit::textChanged, this, [this](const QString& text) { m_controller->updateFirstName(text); });
    connect(m_lastName, &QLineEdit::textChanged, this, [this](const QString& text) { m_controller->updateLastName(text); });
    connect(m_siteName, &QLineEdit::textChanged, this, [this](const QString& text) { m_controller->updateSiteName(text); });
    // Enter in the last field works like the button, but only when the form is complete and no
    // creation is running.
    connect(m_siteName, &QLineEdit::returnPressed, this, [this] {
        if (m_controller->state().canSubmit() && !m_controller->state().isLoading)
            submit();
    });
}

void CreateAccountScreen::setupActions(QVBoxLayout* layout, QWidget* content)
{
    m_error = authErrorLine(content);
    layout->addWidget(m_error);
    m_create = new AuthPrimaryButton(tr("Create account"), content);
    connect(m_create, &QPushButton::clicked, this, &CreateAccountScreen::submit);
    layout->addWidget(m_create);
    m_cancel = authTextButton(tr("Cancel"), content);
    connect(m_cancel, &QPushButton::clicked, this, &CreateAccountScreen::cancel);
    layout->addWidget(m_cancel);
}

// Safe to repeat, as it reads the whole state each time instead of tracking what changed. It does
// not write the field texts, so typing keeps its cursor position.
void CreateAccountScreen::refresh()
{
    if (!m_controller)
        return;
    const CreateAccountState& state = m_controller->state();
    const bool foodSafety = state.primaryFeature == SiteFeature::foodSafety;
    m_selling->setChecked(!foodSafety);
    m_foodSafety->setChecked(foodSafety);
    m_selling->setAccessibleDescription(foodSafety ? QString() : tr("Selected"));
    m_foodSafety->setAccessibleDescription(foodSafety ? tr("Selected") : QString());
    // The same field is called a site for food safety and a business for selling, for the eye and
    // for screen readers alike.
    const QString siteLabel = foodSafety ? tr("Site name") : tr("Business name");
    m_siteName->setPlaceholderText(siteLabel);
    m_siteName->setAccessibleName(siteLabel);
    const auto required = [&](QLineEdit* field, QLabel* line, const QString& value) {
        // Blank fields are marked only after a first attempt to submit, so a fresh form shows no
        // complaints. A value of spaces alone counts as blank.
        const bool missing = state.submitted && value.trimmed().isEmpty();
        line->setVisible(missing);
        field->setProperty("error", missing);
    };
    required(m_firstName, m_firstRequired, state.firstName);
    required(m_lastName, m_lastRequired, state.lastName);
    required(m_siteName, m_siteRequired, state.siteName);
    showAuthError(m_error, state.errorMessage);
    m_create->setAllowed(state.canSubmit());
    m_create->setLoading(state.isLoading);
    // Cancelling is held back while a creation is running, since cancel() would clear the address
    // and leave the page.
    m_cancel->setEnabled(!state.isLoading);
}

// Runs as a task of the page's scope, so a page that goes away during the wait is noticed through
// the token. The controller's own state carries the errors, and refresh() shows them.
void CreateAccountScreen::submit()
{
    if (!m_controller)
        return;
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        QCoro::Task<bool> submitting = m_controller->submit();
        const bool created = co_await submitting;
        // The token is tested before any member is used, since the page may be gone by now. A
        // failed creation also stops here and leaves the address held for another try.
        if (!alive || !created)
            co_return;
        setHeld(m_container, verifiedIdentifierProvider, std::nullopt);
        setHeld(m_container, isNewUserSignupProvider, false);
        m_container.read(appRouterProvider).goNamed(routeName(AppRoute::selectSite));
    });
}

// The controller drops its side first, then the address and the password from the sign-up form are
// cleared; those holders live as long as the application and would otherwise carry over into the
// next sign-up.
void CreateAccountScreen::cancel()
{
    m_controller->cancel();
    setHeld(m_container, verifiedIdentifierProvider, std::nullopt);
    setHeld(m_container, signupPasswordProvider, std::nullopt);
    m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome));
}

}  // namespace brelvo
