/*
 * Runs the page where a shop turns its online ordering on or off and edits the web address
 * customers use. Four stacked bodies cover the states off, loading, error and form, and one method
 * picks between them from the current site and the public profile, both watched through providers.
 * Button presses start coroutines that call the site or profile service, then report the outcome
 * in a snack bar. One busy flag is shared by saving and switching, so the two cannot overlap.
 * Turning off goes through a dialog that requires a typed word first; turning on does not.
 */
#include "features/online/ui/online_setup_screen.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/services/storefront_address.h"
#include "features/online/ui/online_page.h"
#include "features/online/ui/online_text.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/services/pub_service.h"
#include "features/settings/services/site_service.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace brelvo {

namespace {

const QString kTurnOffTitle = QStringLiteral("Turn off online ordering");

// The box round the switch that takes the storefront offline: a thin rounded border in the
// danger colour, faded so the box reads as a warning and not as an alarm.
class DangerZone : public QFrame {
public:
    DangerZone() { setObjectName(QStringLiteral("online-danger-zone")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up on each paint, so a repaint after a theme change picks up the
        // new danger colour.
        QColor border = PosTokensContext::of(this).danger;
        border.setAlphaF(0.4);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-wide pen is centred on its path, so the rectangle is pulled in by half a unit. At a
        // width of 100 the edges sit at 0.5 and 99.5 and the stroke covers 0 to 1 and 99 to 100;
        // without the inset half of it would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

OnlineSetupScreen::OnlineSetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                     QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_bodies(new QStackedWidget),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "OnlineSetupScreen"))
{
    setObjectName(screens::onlineSetupScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Online store"), this);
    column->addWidget(m_bar);
    column->addWidget(m_bodies, 1);

    // All four bodies are built before the watches below are set up, because showProfile()
    // switches between them and writes into the error label and the slug field.
    m_off = buildOffBody();
    m_bodies->addWidget(m_off);
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("online-setup-loading"));
    auto* ring = new QVBoxLayout(m_loading);
    ring->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_loading);
    m_error = new QWidget;
    auto* error = new QVBoxLayout(m_error);
    m_profileError = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("online-setup-profile-error"));
    m_profileError->setAlignment(Qt::AlignCenter);
    error->addWidget(m_profileError, 0, Qt::AlignCenter);
    m_bodies->addWidget(m_error);
    m_form = buildForm();
    m_bodies->addWidget(m_form);

    // With no loaded site, m_selfOrder becomes false and the off body is shown. This callback is
    // also what moves the screen after a switch: setSelfOrder() asks the service for the change
    // and leaves m_selfOrder alone.
    m_consumer.watch(currentSiteProvider, [this](const auto& site) {
        const std::optional<Site> loaded = loadedSite(site);
        m_selfOrder = loaded && loaded->selfOrdering();
        showProfile();
    });
    // The delivered value is ignored because showProfile() reads the provider again. Both watches
    // can then share one decision, whichever of them reports first.
    m_consumer.watch(pubProfileFutureProvider, [this](const auto&) { showProfile(); });
}

OnlineSetupScreen::~OnlineSetupScreen() = default;

// Names the visible body by comparing widget pointers. Whatever is not one of the first three
// counts as the form, so a fifth body would need its own test here.
QString OnlineSetupScreen::shownBody() const
{
    QWidget* shown = m_bodies->currentWidget();
    if (shown == m_off)
        return QStringLiteral("off");
    if (shown == m_loading)
        return QStringLiteral("loading");
    if (shown == m_error)
        return QStringLiteral("error");
    return QStringLiteral("form");
}

// Builds the pitch and the turn-on button, centred vertically by equal stretches above and below.
// The returned page has no parent until the constructor adds it to m_bodies, which then owns it.
QWidget* OnlineSetupScreen::buildOffBody()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("online-setup-off"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    QLabel* pitch = onlineText(
        QStringLiteral("Let customers browse your menu and order from their own phone — no app to install. They scan a "
                       "QR code or open your ordering link; orders arrive in your Orders list just like counter sales, "
                       "and customers pay when they collect."),
        TextRole::bodyLarge, TextTone::ink, QStringLiteral("online-setup-pitch"));
    pitch->setAlignment(Qt::AlignCenter);
    column->addWidget(pitch);
    m_turnOn = new PrimaryButton(QStringLiteral("Turn on online ordering"),
                                 [this] { m_tasks.start(setSelfOrder(true)); });
    m_turnOn->setObjectName(QStringLiteral("online-setup-turn-on"));
    m_turnOn->setIcon(posIcon(PosIcon::qrCode, TextTone::onAccent));
    column->addWidget(m_turnOn);
    auto* page = new QWidget;
    auto* centred = new QVBoxLayout(page);
    centred->addStretch(1);
    centred->addWidget(new ResponsiveCenter(box, OnlinePage::kWidth, QMargins(OnlinePage::kInset, OnlinePage::kInset,
                                                                              OnlinePage::kInset, OnlinePage::kInset)));
    centred->addStretch(1);
    return page;
}

// Builds the address field with its live check, the save button and the boxed turn-off section. It
// sets m_slug, m_save and m_turnOff, which showProfile() and setBusy() use without a null check.
QWidget* OnlineSetupScreen::buildForm()
{
    QLabel* heading = onlineText(QStringLiteral("Web address"), TextRole::titleMedium, TextTone::ink,
                                QStringLiteral("online-setup-heading"));
    QLabel* note = onlineText(QStringLiteral("Changing this stops old links and QR codes from working, including any "
                                            "already printed. Change it only before you share it."),
                             TextRole::bodyMedium, TextTone::muted);

    auto* field = new QWidget;
    auto* fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(4);
    fieldColumn->addWidget(onlineText(QStringLiteral("Store web address (slug)"), TextRole::labelMedium, TextTone::muted));
    m_slug = new QLineEdit;
    m_slug->setObjectName(QStringLiteral("online-setup-slug"));
    m_slug->setMaxLength(kSlugMaxLength);
    m_slug->setMinimumHeight(48);
    m_slug->setAccessibleName(QStringLiteral("Store web address (slug)"));
    fieldColumn->addWidget(m_slug);
    auto* under = new QHBoxLayout;
    m_slugMessage = onlineText({}, TextRole::bodySmall, TextTone::danger, QStringLiteral("online-setup-slug-message"));
    // The message and the help text share the same place under the field, and validateSlug() shows
    // one or the other. Hiding the message here makes the help text the starting state.
    m_slugMessage->hide();
    m_slugHelp = onlineText(QStringLiteral("yourstore → ") + storefrontAddress(QStringLiteral("yourstore")),
                           TextRole::bodySmall, TextTone::muted, QStringLiteral("online-setup-slug-help"));
    m_slugCount = onlineText(QStringLiteral("0/%1").arg(kSlugMaxLength), TextRole::bodySmall, TextTone::muted,
                            QStringLiteral("online-setup-slug-count"));
    m_slugCount->setWordWrap(false);
    under->addWidget(m_slugMessage, 1);
    under->addWidget(m_slugHelp, 1);
    under->addWidget(m_slugCount, 0, Qt::AlignRight | Qt::AlignTop);
    fieldColumn->addLayout(under);
    // textChanged also fires when code calls setText(), so the first fill from the stored profile
    // updates the counter and runs the check just as typing does. A four-letter slug shows 4
    // before the slash.
    connect(m_slug, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_slugCount->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kSlugMaxLength));
        validateSlug();
    });
    // Enter does not go through the save button, so its loading state cannot hold this path back;
    // the busy flag has to be tested here.
    connect(m_slug, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            m_tasks.start(save());
    });

    m_save = new PrimaryButton(QStringLiteral("Save"), [this] { m_tasks.start(save()); });
    m_save->setObjectName(QStringLiteral("online-setup-save"));
    m_save->setMinimumWidth(120);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("online-setup-divider"));

    auto* zone = new DangerZone;
    auto* zoneColumn = new QVBoxLayout(zone);
    zoneColumn->setContentsMargins(16, 16, 16, 16);
    zoneColumn->setSpacing(12);
    zoneColumn->addWidget(onlineText(kTurnOffTitle, TextRole::titleMedium, TextTone::danger,
                                    QStringLiteral("online-danger-title")));
    zoneColumn->addWidget(onlineText(
        QStringLiteral("Turning off online ordering takes your storefront offline immediately. Customers who scan your "
                       "QR code or open your link will see nothing, and no new online orders can arrive. Your menu, "
                       "profile and settings are kept — you can turn it back on anytime."),
        TextRole::bodyMedium, TextTone::ink));
    m_turnOff = new QPushButton(kTurnOffTitle);
    m_turnOff->setObjectName(QStringLiteral("online-setup-turn-off"));
    m_turnOff->setProperty("variant", "outlined");
    m_turnOff->setProperty("tone", "danger");
    m_turnOff->setMinimumHeight(48);
    connect(m_turnOff, &QPushButton::clicked, this, [this] { m_tasks.start(confirmTurnOff()); });
    zoneColumn->addWidget(m_turnOff, 0, Qt::AlignLeft);

    return new OnlinePage({heading, note, field, m_save, divider, zone});
}

// Chooses the body in a fixed order: ordering off wins over everything, then loading, then error,
// then the form. The profile's value is read only after loading and error are ruled out.
void OnlineSetupScreen::showProfile()
{
    if (!m_selfOrder) {
        m_bodies->setCurrentWidget(m_off);
        return;
    }
    const AsyncValue<std::optional<PubProfile>> profile = m_container.read(pubProfileFutureProvider);
    if (profile.isLoading()) {
        m_bodies->setCurrentWidget(m_loading);
        return;
    }
    if (profile.hasError()) {
        m_profileError->setText(failureAfterLead(QStringLiteral("Error loading profile: "), profile.error()));
        m_bodies->setCurrentWidget(m_error);
        return;
    }
    // Filled once: later reloads leave what the shop is typing alone.
    if (!m_slugFilled) {
        // The bodies are only hidden when another is shown, so typed text survives a passing
        // loading or error state. The flag is never cleared here, so a slug that changes elsewhere
        // does not reach a screen already filled.
        m_slugFilled = true;
        const std::optional<PubProfile>& stored = profile.value();
        // A missing profile and a profile without a slug both give an empty field. Setting empty
        // text on an already empty field emits no textChanged, so no problem is shown before the
        // user types or saves.
        m_slug->setText(stored ? stored->slug.value_or(QString()) : QString());
    }
    m_bodies->setCurrentWidget(m_form);
}

// Checks the text as typed, before any normalising, and returns true when slugProblem() finds
// nothing. It updates the labels as well, so calling it from save() also brings up the message for
// a field nobody has touched.
bool OnlineSetupScreen::validateSlug()
{
    const std::optional<QString> problem = slugProblem(m_slug->text());
    m_slugMessage->setText(problem.value_or(QString()));
    m_slugMessage->setVisible(problem.has_value());
    m_slugHelp->setVisible(!problem.has_value());
    return !problem;
}

// Sets the flag that the coroutines test on entry and the look of the buttons together. Buttons on
// both the off body and the form are covered, because the visible body can change while a request
// is running.
void OnlineSetupScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_turnOn->setLoading(busy);
    m_save->setLoading(busy);
    m_turnOff->setEnabled(!busy);
}

// Sends the normalised slug, while the field keeps what was typed. A second call during a save, or
// a slug with a problem, returns before anything is sent.
QCoro::Task<void> OnlineSetupScreen::save()
{
    if (m_busy || !validateSlug())
        co_return;
    // The token is taken before the first suspension, so that after the await the coroutine can
    // ask whether the screen's tasks were cancelled without touching the screen itself.
    const CancellationToken shown = m_tasks.token();
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await m_container.read(pubServiceProvider).updateProfile(PubProfileChanges{.slug = normalizeSlug(m_slug->text())});
    } catch (...) {
        // The exception is stored rather than reported here, so that success and failure both pass
        // the cancellation check below before any widget is used.
        failure = std::current_exception();
    }
    // After cancellation the screen may be gone, so this leaves without a snack bar and without
    // resetting the busy state.
    if (shown.isCancelled())
        co_return;
    if (failure)
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Error saving: "), failure), SnackBar::Tone::danger);
    else
        SnackBar::showOn(this, QStringLiteral("Web address saved"));
    setBusy(false);
}

// Serves both directions: the turn-on button passes true and confirmTurnOff() passes false. It
// sets the busy state itself, so a caller must not set it beforehand or the call would return at
// once.
QCoro::Task<void> OnlineSetupScreen::setSelfOrder(bool on)
{
    if (m_busy)
        co_return;
    const CancellationToken shown = m_tasks.token();
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await m_container.read(siteServiceProvider).updateSelfOrderEnabled(on);
    } catch (...) {
        failure = std::current_exception();
    }
    if (shown.isCancelled())
        co_return;
    if (failure)
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Error updating online ordering: "), failure),
                         SnackBar::Tone::danger);
    else
        SnackBar::showOn(this, on ? QStringLiteral("Online ordering turned on") : QStringLiteral("Online ordering turned off"));
    setBusy(false);
}

QCoro::Task<void> OnlineSetupScreen::confirmTurnOff()
{
    if (m_busy)
        co_return;
    const CancellationToken shown = m_tasks.token();
    const bool sure = co_await confirmTurnOffOnlineOrdering(this);
    // The token is tested first because the screen may have been closed while the dialog was open.
    // The busy flag is not held during the dialog, so setSelfOrder() tests it again.
    if (shown.isCancelled() || !sure)
        co_return;
    co_await setSelfOrder(false);
}

// Gives true only when the dialog ends with its yes outcome; any other ending counts as a refusal.
QCoro::Task<bool> confirmTurnOffOnlineOrdering(QWidget* context)
{
    // A QPointer is used because the dialog can be destroyed together with its parent while the
    // coroutine waits. It then reads as null and the deleteLater() below is skipped.
    QPointer<AlertDialog> dialog = new AlertDialog(
        QStringLiteral("Turn off online ordering?"),
        QStringLiteral("Your storefront goes offline immediately and no new online orders can arrive. Type confirm "
                       "below to turn it off."),
        QStringLiteral("Cancel"), QStringLiteral("Turn off"), context);
    dialog->setObjectName(QStringLiteral("online-turn-off-dialog"));
    QPushButton* turnOff = dialog->defaultButton();
    turnOff->setProperty("tone", "danger");
    // textChanged does not fire for the initial empty field, so the button has to start disabled
    // explicitly.
    turnOff->setEnabled(false);
    // The word goes in above the actions; the field goes with the dialog.
    auto* word = new QLineEdit(dialog->card());
    word->setObjectName(QStringLiteral("online-turn-off-word"));
    word->setMinimumHeight(48);
    word->setAccessibleName(QStringLiteral("Type confirm"));
    // Inserting at count - 1 puts the field just before the last item: with three items it goes in
    // at index 2 and the last one moves to 3.
    if (auto* column = qobject_cast<QBoxLayout*>(dialog->card()->layout()))
        column->insertWidget(column->count() - 1, word);
    QObject::connect(word, &QLineEdit::textChanged, turnOff, [turnOff](const QString& text) {
        // Case and surrounding spaces are forgiven, so " Confirm " enables the button while
        // "confirmed" does not. Editing the word afterwards disables it again.
        turnOff->setEnabled(text.trimmed().toLower() == QLatin1String("confirm"));
    });
    word->setFocus();
    const int outcome = co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return outcome == AlertDialog::yes;
}

}  // namespace brelvo
