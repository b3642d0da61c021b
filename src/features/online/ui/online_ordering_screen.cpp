/*
 * Builds the ordering form and keeps it in step with two providers: the current site drives the
 * taking-orders switch, and the stored profile drives pickup, delivery, terms and the alert
 * contacts. A click starts a coroutine in m_tasks, which writes through a service and reports the
 * outcome in a snack bar. The switches save at once, while the three text fields wait for the Save
 * button. m_busy is shared by these writes and disables the switches and Save while one runs.
 * After a wait, the screen may be gone, so the cancellation token is checked before a member is
 * touched.
 */
#include "features/online/ui/online_ordering_screen.h"

#include "base/di/settled.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/model/notify_contact.h"
#include "features/online/ui/online_text.h"
#include "features/online/ui/ordering/delivery_options_section.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "features/online/ui/ordering/service_hours_section.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/services/pub_service.h"
#include "features/settings/services/site_service.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace brelvo {

namespace {

// These strings are both the kind handed to updateFulfilment and the entries looked up in the
// stored profile's offered set, so they have to match what the profile holds.
const QString kPickup = QStringLiteral("pickup");
const QString kDelivery = QStringLiteral("delivery");

// A labelled box with its help line and, under it, the message it shows while it does not pass.
QLabel* addField(QVBoxLayout* column, const QString& label, QWidget* field, const QString& help, const QString& errorName)
{
    // From top to bottom the column gets the label, the box, the message and the help line. The
    // message starts hidden, and the returned label is what the caller fills and shows.
    column->addWidget(setupFieldLabel(label));
    column->addWidget(field);
    QLabel* error = onlineText({}, TextRole::bodySmall, TextTone::danger, errorName);
    error->hide();
    column->addWidget(error);
    column->addWidget(onlineText(help, TextRole::bodySmall, TextTone::muted));
    return error;
}

}  // namespace

OnlineOrderingScreen::OnlineOrderingScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                           QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_frame(this, screens::onlineOrderingScreen, QStringLiteral("Ordering"), leading, QStringLiteral("ordering")),
      m_saveLook{m_busy, [this] { showBusy(); }, [this](const QString& text, bool failed) { report(text, failed); }},
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "OnlineOrderingScreen"))
{
    // The order in which parts are appended is the order of the form. The list is gathered first
    // and handed to the frame once, after the last section is complete.
    QList<QWidget*> parts;
    setupTaking(parts);
    setupFulfilment(parts);
    m_deliveryOptions = new DeliveryOptionsSection(container);
    parts.append(m_deliveryOptions);
    parts.append(sectionDivider());
    m_serviceHours = new ServiceHoursSection(container);
    parts.append(m_serviceHours);
    parts.append(sectionDivider());

    QVBoxLayout* detailsColumn = addSection(parts, QStringLiteral("Order details"));
    detailsColumn->setSpacing(6);
    setupTerms(detailsColumn);
    setupOrderNotices(detailsColumn);
    m_frame.addForm(parts);

    // The watches come last because their callbacks write to widgets created above: showSite needs
    // the taking-orders switch and its subtitle, and showProfile needs the fields and, through
    // showBusy, the Save button.
    m_consumer.watch(currentSiteProvider, [this](const auto&) { showSite(); });
    m_consumer.watch(pubProfileFutureProvider, [this](const auto&) { showProfile(); });
}

void OnlineOrderingScreen::setupTaking(QList<QWidget*>& parts)
{
    QVBoxLayout* takingColumn =
        addSection(parts, QStringLiteral("Taking orders"),
                   QStringLiteral("Close this while you are away, fully booked, or out of stock. Your storefront stays "
                                  "up and customers can still browse — they just can't place an order until you open "
                                  "again."));
    m_taking = new PosSwitch;
    takingColumn->addWidget(switchRow(m_taking, QStringLiteral("Accept online orders"), QString(),
                                      QStringLiteral("ordering-taking"), &m_takingSubtitle));
    // clicked fires for a user's press but not for setChecked, so showSite can move the switch to
    // the stored state without starting another save. The same holds for the pickup and delivery
    // switches.
    connect(m_taking, &QAbstractButton::clicked, this, [this](bool on) { m_tasks.start(setOnlineCheckout(on)); });
    parts.append(sectionDivider());
}

void OnlineOrderingScreen::setupFulfilment(QList<QWidget*>& parts)
{
    QVBoxLayout* waysColumn =
        addSection(parts, QStringLiteral("How customers get their order"),
                   QStringLiteral("Turn off anything you do not do — a store with no counter should not be offering "
                                  "pickup. Customers only see what is left, and the order will be refused if they "
                                  "somehow ask for the other one. Table ordering is unaffected: that comes from the QR "
                                  "on the table."));
    m_pickup = new PosSwitch;
    waysColumn->addWidget(switchRow(m_pickup, QStringLiteral("Pickup"), QStringLiteral("They collect it from you."),
                                    QStringLiteral("ordering-pickup")));
    // By the time this runs the switch has already flipped, so updateFulfilment has to put it back
    // when it refuses the change.
    connect(m_pickup, &QAbstractButton::clicked, this, [this](bool on) { m_tasks.start(updateFulfilment(kPickup, on)); });
    m_delivery = new PosSwitch;
    waysColumn->addWidget(switchRow(m_delivery, QStringLiteral("Delivery"), QStringLiteral("You get it to them."),
                                    QStringLiteral("ordering-delivery")));
    connect(m_delivery, &QAbstractButton::clicked, this,
            [this](bool on) { m_tasks.start(updateFulfilment(kDelivery, on)); });
    parts.append(sectionDivider());
}

void OnlineOrderingScreen::setupTerms(QVBoxLayout* detailsColumn)
{
    m_terms = new QPlainTextEdit;
    m_terms->setObjectName(QStringLiteral("ordering-terms"));
    m_terms->setPlaceholderText(QStringLiteral("e.g. No refunds on chilled goods. Deliveries are left at the door if nobody "
                                               "is home."));
    // The height follows the font: with a line spacing of 20 the box is at least 3 * 20 + 16 = 76
    // high and at most 8 * 20 + 16 = 176, and longer text scrolls inside it.
    const int line = m_terms->fontMetrics().lineSpacing();
    m_terms->setMinimumHeight(3 * line + 16);
    m_terms->setMaximumHeight(8 * line + 16);
    detailsColumn->addWidget(setupFieldLabel(QStringLiteral("Terms and conditions (optional)")));
    detailsColumn->addWidget(m_terms);
    m_termsCount = onlineText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("ordering-terms-count"));
    m_termsCount->setAlignment(Qt::AlignRight);
    detailsColumn->addWidget(m_termsCount);
    detailsColumn->addWidget(onlineText(QStringLiteral("Customers must tick to accept these before they can place an "
                                                       "order. Leave blank to ask for nothing."),
                                        TextRole::bodySmall, TextTone::muted));
    connect(m_terms, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_terms->toPlainText();
        // setPlainText emits textChanged again, so the slot runs a second time inside this call.
        // With 4003 characters the text is cut to 4000, the inner run writes "4000/4000", and the
        // outer run returns without writing its outdated size. The cut is strictly above the
        // limit, which is what stops the recursion.
        if (text.size() > kTermsLimit) {
            m_terms->setPlainText(text.left(kTermsLimit));
            // Replacing the text puts the cursor at the start; without this, someone typing at the
            // limit would go on at the top of the box.
            m_terms->moveCursor(QTextCursor::End);
            return;
        }
        m_termsCount->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTermsLimit));
    });
    // An empty box has not sent textChanged yet, so the first count is written by hand.
    m_termsCount->setText(QStringLiteral("0/%1").arg(kTermsLimit));
}

void OnlineOrderingScreen::setupOrderNotices(QVBoxLayout* detailsColumn)
{
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("ordering-email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_emailError = addField(detailsColumn, QStringLiteral("New-order email"), m_email,
                            QStringLiteral("We'll email here when an online order arrives"),
                            QStringLiteral("ordering-email-error"));
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("ordering-phone"));
    m_phone->setPlaceholderText(QStringLiteral("e.g. 021 123 4567"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phoneError = addField(detailsColumn, QStringLiteral("New-order text (optional)"), m_phone,
                            QStringLiteral("We'll also text this mobile the moment an online order arrives. Useful when "
                                           "nobody's at the till."),
                            QStringLiteral("ordering-phone-error"));
    // Checks while typing, so a message goes away as soon as the text passes. These handlers only
    // show the problem; it is validate that stops a save.
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<QString> problem = notifyEmailProblem(text);
        m_emailError->setText(problem.value_or(QString()));
        m_emailError->setVisible(problem.has_value());
    });
    connect(m_phone, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<QString> problem = notifyPhoneProblem(text);
        m_phoneError->setText(problem.value_or(QString()));
        m_phoneError->setVisible(problem.has_value());
    });
    m_save = new PrimaryButton(QStringLiteral("Save"), [this] { m_tasks.start(save()); });
    m_save->setObjectName(QStringLiteral("ordering-save"));
    detailsColumn->addWidget(m_save, 0, Qt::AlignLeft);
}

OnlineOrderingScreen::~OnlineOrderingScreen() = default;

void OnlineOrderingScreen::showSite()
{
    // While no site is loaded the switch shows off with the closed subtitle, the same as for a
    // site without the onlineCheckout feature.
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    const bool on = site && site->enabledFeatures.contains(SiteFeature::onlineCheckout);
    m_taking->setChecked(on);
    m_takingSubtitle->setText(on ? QStringLiteral("Customers can place orders now.")
                                 : QStringLiteral("Customers can browse, but not order."));
}

void OnlineOrderingScreen::showProfile()
{
    // With no profile to show, the fields and switches keep what they had; what the frame shows
    // then is left to readProfile.
    const std::optional<PubProfile> read = m_frame.readProfile(m_container);
    if (!read)
        return;
    const PubProfile& stored = *read;
    const QSet<QString> offered = stored.offeredFulfilment();
    m_pickup->setChecked(offered.contains(kPickup));
    m_delivery->setChecked(offered.contains(kDelivery));
    // The text fields go through followStored instead of a plain setText because this also runs
    // after a fulfilment change, when unsaved text may be in them. An absent value is passed on as
    // an empty string.
    followStored(m_terms, stored.terms.value_or(QString()));
    followStored(m_email, stored.notifyEmail.value_or(QString()));
    followStored(m_phone, stored.notifyPhone.value_or(QString()));
    showBusy();
    // Comes after the fields are filled and the busy look is applied, so the form does not appear
    // with blank or wrongly enabled controls.
    m_frame.showForm();
}

void OnlineOrderingScreen::showBusy()
{
    // The text fields are left out on purpose of the list: they stay editable during a save, and
    // save works from a copy taken when it started.
    for (QWidget* control : std::initializer_list<QWidget*>{m_taking, m_pickup, m_delivery, m_save})
        control->setEnabled(!m_busy);
    m_save->setLoading(m_busy);
}

void OnlineOrderingScreen::report(const QString& text, bool danger)
{
    SnackBar::showOn(this, text, danger ? SnackBar::Tone::danger : SnackBar::Tone::plain);
}

bool OnlineOrderingScreen::validate()
{
    // Both checks run before either result is used, so two bad fields show two messages at once.
    // They are repeated here because a field that was never edited has not gone through its
    // textChanged handler.
    const std::optional<QString> email = notifyEmailProblem(m_email->text());
    const std::optional<QString> phone = notifyPhoneProblem(m_phone->text());
    m_emailError->setText(email.value_or(QString()));
    m_emailError->setVisible(email.has_value());
    m_phoneError->setText(phone.value_or(QString()));
    m_phoneError->setVisible(phone.has_value());
    return !email && !phone;
}

QCoro::Task<void> OnlineOrderingScreen::save()
{
    // The busy check comes first, so a second press during a save does nothing, not even refresh
    // the messages.
    if (m_busy || !validate())
        co_return;
    // Copied before the first wait, so typing during the save does not change what is sent. A
    // phone that normalizes to nothing is sent as an empty string.
    const PubProfileChanges changes{.terms = m_terms->toPlainText().trimmed(),
                                    .notifyEmail = m_email->text().trimmed(),
                                    .notifyPhone = normalizeNotifyPhone(m_phone->text().trimmed()).value_or(QString())};
    co_await saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, changes] { return container.read(pubServiceProvider).updateProfile(changes); },
        QStringLiteral("Order details saved"), QStringLiteral("Error saving: "));
}

QCoro::Task<void> OnlineOrderingScreen::setOnlineCheckout(bool on)
{
    // Hands back the task of saveSetting directly. The last argument replaces nothing in the
    // message; it redraws the busy look and then the switch from the site as it is now known,
    // which undoes the flip of a click that did not take effect.
    return saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, on] { return container.read(siteServiceProvider).updateOnlineCheckoutEnabled(on); },
        on ? QStringLiteral("Now taking online orders")
           : QStringLiteral("Closed for online orders — customers can still browse"),
        QStringLiteral("Error updating online orders: "),
        [this] {
            showBusy();
            showSite();
        });
}

// The kind is taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> OnlineOrderingScreen::updateFulfilment(QString kind, bool on)
{
    const CancellationToken shown = m_tasks.token();
    const AsyncValue<std::optional<PubProfile>> profile = m_container.read(pubProfileFutureProvider);
    // The value is a pointer obtained from profile, which is why that is kept as a named local.
    // With no profile read yet, the set starts from what a default PubProfile offers.
    const std::optional<PubProfile>* value = profile.latestValue();
    QSet<QString> next = (value && *value ? **value : PubProfile()).offeredFulfilment();
    if (on)
        next.insert(kind);
    else
        next.remove(kind);
    // At least one way has to stay on. From {pickup, delivery}, turning pickup off leaves
    // {delivery} and is saved; turning delivery off as well leaves an empty set, which is refused
    // before anything is written.
    if (next.isEmpty()) {
        report(QStringLiteral("Offer at least one. To stop taking orders altogether, use Taking orders above."), false);
        showProfile();   // the switch shows the stored state
        co_return;
    }
    // Set before the first wait, so the controls are already disabled when control returns to the
    // event loop.
    m_busy = true;
    showBusy();
    bool stored = false;
    try {
        co_await m_container.read(pubServiceProvider).setFulfilment(next);
        stored = true;
        // The stored profile is dropped only after the write has succeeded, and the wait that
        // follows holds the busy state until the new one has been read. Otherwise showProfile
        // below could put the switches back to the old set.
        m_container.invalidate(pubProfileFutureProvider);
        co_await settledValue(m_container, pubProfileFutureProvider);
    } catch (...) {
        // A change that was stored is never reported as failed; only its read-back is.
        if (!shown.isCancelled())
            report(failureAfterLead(stored ? QStringLiteral("Saved, but it could not be read back: ")
                                           : QStringLiteral("Could not save: "),
                                    std::current_exception()),
                   false);
    }
    // A cancelled token means the screen is going or gone, so neither m_busy nor a widget may be
    // touched from here on.
    if (shown.isCancelled())
        co_return;
    m_busy = false;
    showBusy();
    // Runs after success and failure alike, so the switches end up on the profile last read and
    // not on what was clicked.
    showProfile();
}

}  // namespace brelvo
