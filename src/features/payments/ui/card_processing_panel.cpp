/*
 * Runs the waiting screen of one card payment, from the first terminal report to the final tick or
 * cross. The first show starts a coroutine that walks the report stream, has the caller store the
 * pending payment before it asks for the next report, and then hands the last report over for
 * recording. The panel's state lives in a few members (last report, failure text, done flag), and
 * one redraw method derives icon, message and buttons from them. While the terminal offers a
 * prompt, a small child widget shows one button for it and sends the press back to the driver.
 * Both widgets run coroutines that may resume after a wait, so they test a cancellation token
 * before touching members again.
 */
#include "card_processing_panel.h"

#include "base/clock_provider.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/payments/services/windcave_service.h"
#include "features/pos/services/payment_cart.h"
#include "utils/beep_sound_manager.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// After a prefix saying what went wrong, why: a refusal's own sentence, else this.
const QString kPaymentNotSaved = QStringLiteral("the till could not save it.");

// The one button picked from a report; shown stays false when the terminal offers none.
struct PromptButton {
    bool shown = false;
    QString name;
    QString label;
};

// Needs both the flag and a label with visible text: an enabled button labelled "  " is not
// offered. A missing key reads as false or empty, and a flag that is not a JSON boolean also reads
// as false.
bool promptOffered(const QJsonObject& map, const char* enabled, const char* label)
{
    return map.value(QLatin1String(enabled)).toBool() && !map.value(QLatin1String(label)).toString().trimmed().isEmpty();
}

}  // namespace

// The task error handler is empty because press catches and logs its own failures. The widget
// starts hidden and appears only when setReport finds an offered button.
WindcaveCancelButton::WindcaveCancelButton(ProviderContainer& container, std::shared_ptr<PaymentApi> api,
                                           QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_api(std::move(api)),
      m_button(new QPushButton(this)),
      m_tasks([](std::exception_ptr) {})
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    m_button->setIcon(posIcon(PosIcon::close, TextTone::statusActionRequired));
    setTextRole(m_button, TextRole::labelLarge, TextTone::statusActionRequired, QFont::Bold);
    // The name and label are passed by value, so a report that arrives during the request cannot
    // change what is being sent.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (!m_sending)
            m_tasks.start(press(m_buttonName, m_label));
    });
    setVisible(false);
}

// Called on each redraw while a prompt is possible. Text that does not parse, is not an object or
// carries another "src" leaves nothing chosen and hides the button.
void WindcaveCancelButton::setReport(const QString& json, const QString& transactionId)
{
    m_transactionId = transactionId;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    const QJsonObject map = document.object();
    PromptButton chosen;
    if (error.error == QJsonParseError::NoError && document.isObject()
        && map.value(QStringLiteral("src")).toString() == WindcaveService::name) {
        const bool first = promptOffered(map, "Button1Enabled", "Button1Label");
        const bool second = promptOffered(map, "Button2Enabled", "Button2Label");
        const QString label1 = map.value(QStringLiteral("Button1Label")).toString();
        const QString label2 = map.value(QStringLiteral("Button2Label")).toString();
        if (first && second)
            logPaymentLine(m_container, QStringLiteral("> WINDCAVE | SIGNATURE PROMPT DETECTED | TxRef: %1 | B1: %2 | "
                                                       "B2: %3 | ACTION: Check Windcave portal auto-accept setting")
                                            .arg(transactionId, label1, label2));
        // The second button wins when both are offered: with B1 "YES" and B2 "NO", only "NO" is
        // shown and a press sends B2.
        if (second)
            chosen = {true, QStringLiteral("B2"), label2};
        else if (first)
            chosen = {true, QStringLiteral("B1"), label1};
    }
    setVisible(chosen.shown);
    if (!chosen.shown)
        return;
    m_buttonName = chosen.name;
    m_label = chosen.label;
    // A redraw during a request must not re-enable the button, so the sending state overrides the
    // new label.
    m_button->setText(m_sending ? QStringLiteral("SENDING...") : chosen.label.toUpper());
    m_button->setEnabled(!m_sending);
}

QCoro::Task<void> WindcaveCancelButton::press(QString buttonName, QString label)
{
    const CancellationToken alive = m_tasks.token();
    m_sending = true;
    m_button->setText(QStringLiteral("SENDING..."));
    m_button->setEnabled(false);
    // Held as a local because the catch block logs before it tests alive, when the widget's
    // members may already be gone.
    ProviderContainer& container = m_container;
    logPaymentLine(container,
                   QStringLiteral("> WINDCAVE | UI BUTTON CLICKED | TxRef: %1 | %2/%3").arg(m_transactionId, buttonName, label));
    // Gives null for another driver or none at all; the throw below then takes the same path as a
    // failed request, which logs it and frees the button.
    auto* windcave = dynamic_cast<WindcaveService*>(m_api.get());
    try {
        if (!windcave)
            throw std::logic_error("The terminal is not a Windcave terminal");
        std::shared_ptr<PaymentApi> keep = m_api;   // the driver outlives the request
        const QString transactionId = m_transactionId;
        // The answer is not shown: the terminal's next state comes with its reports.
        const PaymentApiResult answer = co_await windcave->pressUiButton(transactionId, buttonName, label);
        Q_UNUSED(answer);
    } catch (...) {
        logPaymentLine(container, QStringLiteral("> WINDCAVE | UI BUTTON ERROR: ") + ErrorLogger::errorText(std::current_exception()));
        if (!alive)
            co_return;
        m_sending = false;
        // Uses the member, not the parameter: a report received meanwhile may have brought a new
        // label.
        m_button->setText(m_label.toUpper());
        m_button->setEnabled(true);
    }
}

// The prompt button takes its driver from m_inputs, not from the moved-from parameter, so m_inputs
// has to be initialised before m_windcave.
CardProcessingPanel::CardProcessingPanel(ProviderContainer& container, PaymentReports reports, Inputs inputs,
                                         QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_reports(std::move(reports)),
      m_inputs(std::move(inputs)),
      m_status(new QStackedWidget(this)),
      // The wall clock: the spinner only turns, and the terminal's timers keep the injected one to themselves.
      m_spinner(new ProgressSpinner(64, Clock::system())),
      m_tick(new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 72)),
      m_cross(new IconView(posIcon(PosIcon::cancel, TextTone::danger), 72)),
      m_windcave(new WindcaveCancelButton(container, m_inputs.api, this)),
      m_message(new QLabel(this)),
      m_action(new QPushButton(this)),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("cardProcessingPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    m_status->setFixedSize(88, 88);
    // The order fixes the page numbers redraw uses: 0 spinner, 1 tick, 2 cross.
    for (QWidget* icon : {static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_tick), static_cast<QWidget*>(m_cross)}) {
        auto* cell = new QWidget;
        auto* centre = new QVBoxLayout(cell);
        centre->addWidget(icon, 0, Qt::AlignCenter);
        m_status->addWidget(cell);
    }
    layout->addWidget(m_status, 0, Qt::AlignHCenter);
    layout->addWidget(m_windcave);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    m_action->setMinimumWidth(200);
    // One button with two meanings: before the end it leaves the running payment, afterwards it
    // closes the panel.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (!m_done) {
            if (m_inputs.onLeave)
                m_inputs.onLeave();
        } else if (m_inputs.onClose) {
            m_inputs.onClose();
        }
    });
    redraw();
}

void CardProcessingPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, but the stream can be consumed only once.
    if (m_started)
        return;
    m_started = true;
    if (m_inputs.onStart)
        m_inputs.onStart();
    // The stream moves into the coroutine's own parameter, so it lives as long as the loop that
    // reads it.
    m_tasks.start(listen(std::move(*m_reports)));
    m_reports.reset();
}

// Consumes the reports one at a time. The stream is not advanced until the callbacks for the
// current report have finished, which is what holds the driver back while the payment is being
// stored.
QCoro::Task<void> CardProcessingPanel::listen(PaymentReports reports)
{
    const CancellationToken alive = m_tasks.token();
    std::shared_ptr<PaymentApi> keep = m_inputs.api;   // the driver outlives its reports
    try {
        auto it = co_await reports.begin();
        while (alive && it != reports.end()) {
            const PaymentApiResult result = *it;
            // Only the first report with JSON creates the pending record; reports without JSON
            // before it are just displayed.
            if (!m_pendingReported && result.apiResponseJson) {
                m_pendingReported = true;
                // Nothing more reaches the terminal until the pending record exists.
                std::exception_ptr pendingFailure;
                try {
                    co_await m_inputs.onPending(result);
                } catch (...) {
                    pendingFailure = std::current_exception();
                }
                if (!alive)
                    co_return;
                if (pendingFailure && result.result == QStringLiteral("SENT")) {
                    // The terminal has it already: its outcome is still to be shown, but it
                    // cannot be recorded without the pending record.
                    m_pendingFailure = staffSentence(pendingFailure, kPaymentNotSaved, lcPayments());
                    m_container.read(errorLoggerProvider).logError(pendingFailure);
                } else if (pendingFailure) {
                    // Reached when storing failed before a SENT report, for example at CONNECTING.
                    // Returning here drops the stream without resuming it, so the driver goes no
                    // further, and finish is not run.
                    m_last = result;
                    m_failure = notStoredPrefix + staffSentence(pendingFailure, kPaymentNotSaved, lcPayments());
                    m_completed = true;
                    m_done = true;
                    redraw();
                    m_tasks.start(BeepSoundManager::playBeep());
                    co_return;
                } else {
                    m_pendingJson = result.apiResponseJson;
                }
            } else if (m_pendingJson && m_inputs.onPendingAnswer && result.result == QStringLiteral("SENT")
                       && result.apiResponseJson && result.apiResponseJson != m_pendingJson) {
                // A record that keeps the first JSON still holds the payment; only its check would
                // learn less, so a failure here is logged and the payment followed on.
                try {
                    co_await m_inputs.onPendingAnswer(result);
                    // Updated only after a successful store, so after a failure the next SENT
                    // report whose JSON differs from the stored one is tried again.
                    m_pendingJson = result.apiResponseJson;
                } catch (...) {
                    if (alive)
                        m_container.read(errorLoggerProvider).logError(std::current_exception());
                }
                // The panel may have been destroyed during the wait; the lines below write to its
                // members.
                if (!alive)
                    co_return;
            }
            m_last = result;
            redraw();
            co_await ++it;
        }
    } catch (...) {
        // A failing stream counts as its end.
    }
    if (!alive)
        co_return;
    co_await finish();
}

// Settles the outcome once the stream has ended. With no report at all m_last is empty, which
// counts as no success, and onComplete still receives the empty value.
QCoro::Task<void> CardProcessingPanel::finish()
{
    const CancellationToken alive = m_tasks.token();
    const bool success = m_last && m_last->isSuccess();
    if (!success)
        m_tasks.start(BeepSoundManager::playBeep());
    // An INVALID last report is shown but never passed to onComplete.
    const bool report = !m_completed && !(m_last && m_last->result == QStringLiteral("INVALID"));
    // A failed payment shows its cross at once, before onComplete runs. A successful one keeps the
    // spinner until the recording has ended, so no tick appears for a payment that is not yet
    // recorded.
    if (!success || !report) {
        m_done = true;
        redraw();
    }
    if (!report)
        co_return;
    m_completed = true;
    // Without a pending record onComplete is skipped. Approved money then gets the not-recorded
    // message, while a decline keeps the terminal's own text.
    if (m_pendingFailure) {
        if (success)
            m_failure = notRecordedPrefix + *m_pendingFailure;
        m_done = true;
        redraw();
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_inputs.onComplete(m_last);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // For a payment that did not succeed the terminal's message stays on screen and the recording
    // error goes only to the log.
    if (failure) {
        if (success)
            m_failure = notRecordedPrefix + staffSentence(failure, kPaymentNotSaved, lcPayments());
        else
            m_container.read(errorLoggerProvider).logError(failure);
    }
    // Set after m_failure, because the tick depends on both.
    m_done = true;
    redraw();
}

// An approved payment with a failure text does not count, so a payment that was taken but not
// recorded shows the cross.
bool CardProcessingPanel::isSuccessShown() const
{
    return m_done && m_last && m_last->isSuccess() && !m_failure;
}

QString CardProcessingPanel::messageText() const
{
    return m_message->text();
}

// Rebuilds the whole view from the members, so it can be called after any change to them.
void CardProcessingPanel::redraw()
{
    const bool success = isSuccessShown();
    m_status->setCurrentIndex(!m_done ? 0 : success ? 1 : 2);

    // The prompt button needs a running payment, a SENT or PROCESSING report, its JSON and a
    // transaction id; both optionals are dereferenced just below.
    const bool prompt = !m_done && m_last && (m_last->result == QStringLiteral("SENT") || m_last->result == QStringLiteral("PROCESSING"))
                        && m_last->apiResponseJson && m_last->pendingTxnId;
    if (prompt)
        m_windcave->setReport(*m_last->apiResponseJson, *m_last->pendingTxnId);
    else
        m_windcave->setVisible(false);

    // A failure text outranks the terminal's message, and an empty message falls back to the
    // result code.
    QString text;
    if (m_failure)
        text = *m_failure;
    else if (m_last)
        text = !m_last->message.isEmpty() ? m_last->message : m_last->result;
    m_message->setText(text);
    // Caps the message at three lines: a line spacing of 20 gives 64 pixels.
    m_message->setMaximumHeight(m_message->fontMetrics().lineSpacing() * 3 + 4);
    setTextRole(m_message, TextRole::headlineSmall, m_done && !success ? TextTone::danger : TextTone::statusPass);

    if (!m_done) {
        m_action->setIcon(posIcon(PosIcon::stop));
        m_action->setText(QStringLiteral("Don't wait"));
    } else if (success) {
        m_action->setIcon(posIcon(PosIcon::check, TextTone::statusPass));
        m_action->setText(m_inputs.doneLabel);
    } else {
        m_action->setIcon(posIcon(PosIcon::close, TextTone::danger));
        m_action->setText(QStringLiteral("CANCEL"));
    }
    emit redrawn();
}

}  // namespace brelvo
