/*
 * Shows a modal alert and turns the way it was closed into a coroutine's result: true for the
 * default button, false for cancel, none for a dismissal. The buttons and reject() end the dialog
 * through done(); the waiting coroutine maps that code and deletes the dialog. QPointer guards the
 * deletion, since a parent window may destroy the dialog first. reportingFailure runs another task
 * and shows such an alert if it throws.
 */
#include "common_widgets/alert_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

std::optional<bool> alertAnswerOf(int outcome)
{
    if (outcome == AlertDialog::yes)
        return true;
    if (outcome == AlertDialog::no)
        return false;
    return std::nullopt;
}

constexpr int kCardMinWidth = 280;
constexpr int kCardMaxWidth = 560;
}  // namespace

// The parent is the top-level window of the given widget, so the alert survives if only that
// widget is destroyed.
AlertDialog::AlertDialog(const QString& title, const std::optional<QString>& content,
                         const std::optional<QString>& cancelActionText,
                         const std::optional<QString>& defaultActionText, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_card(inWindowCard(this)),
      m_default(new QPushButton(literalAmpersands(defaultActionText.value_or(QStringLiteral("OK")))))
{
    setModal(true);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(title);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (content) {
        auto* body = new QLabel(*content);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(body);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    if (cancelActionText) {
        m_cancel = new QPushButton(literalAmpersands(*cancelActionText));
        m_cancel->setProperty("variant", "text");
        // Keeps focus on this button from making it the default: Enter still presses m_default,
        // while Space presses the focused button.
        m_cancel->setAutoDefault(false);
        actions->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] { done(no); });
    }
    m_default->setObjectName(QStringLiteral("dialog-default-key"));
    m_default->setDefault(true);
    actions->addWidget(m_default);
    connect(m_default, &QPushButton::clicked, this, [this] { done(yes); });
    // The buttons have no parent until this call attaches their row to the card's layout, which
    // then owns them through the card.
    column->addLayout(actions);
    m_card->setMinimumWidth(kCardMinWidth);
    m_card->setMaximumWidth(kCardMaxWidth);
    m_default->setFocus();
}

// A dialog shown as a child widget gets no window activation to pass focus on, so the button takes
// it here. A top-level one relies on the setFocus in the constructor.
void AlertDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!isWindow())
        m_default->setFocus();
}

// Escape and closing the window arrive here. Without a cancel button the request is ignored and
// the alert stays until its one button is pressed.
void AlertDialog::reject()
{
    if (m_cancel)
        done(dismissed);
}

// The reference parameters are read only before the first suspension, as the caller's strings may
// be gone after it. `prepare` runs before the wait, so it can still adjust the dialog.
QCoro::Task<std::optional<bool>> showAlertDialog(QWidget* context, const QString& title,
                                                 const std::optional<QString>& content,
                                                 const std::optional<QString>& cancelActionText,
                                                 const std::optional<QString>& defaultActionText,
                                                 std::function<void(AlertDialog&)> prepare)
{
    QPointer<AlertDialog> dialog = new AlertDialog(title, content, cancelActionText, defaultActionText, context);
    if (prepare)
        prepare(*dialog);
    // Deleted once answered, not on close: a child widget closing itself would go before the
    // answer reaches this coroutine.
    const int outcome = co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return alertAnswerOf(outcome);
}

// Here the wait also completes when the dialog is destroyed unanswered. The caller gets none for
// that and for a dismissal alike, so it cannot tell them apart.
QCoro::Task<std::optional<bool>> showAlertDialogOrItsEnd(QWidget* context, const QString& title,
                                                         const std::optional<QString>& content,
                                                         const std::optional<QString>& cancelActionText,
                                                         const std::optional<QString>& defaultActionText,
                                                         std::function<void(AlertDialog&)> prepare)
{
    QPointer<AlertDialog> dialog = new AlertDialog(title, content, cancelActionText, defaultActionText, context);
    if (prepare)
        prepare(*dialog);
    const std::optional<int> outcome = co_await awaitDialogOrItsEnd(dialog);
    if (!outcome)
        co_return std::nullopt;   // it went with its window: nothing of it may be touched
    if (dialog)
        dialog->deleteLater();
    co_return alertAnswerOf(*outcome);
}

QCoro::Task<void> showExceptionAlertDialog(QWidget* context, const QString& title, const std::exception_ptr& error)
{
    co_await showAlertDialog(context, title, ErrorLogger::errorText(error), std::nullopt, QStringLiteral("OK"));
}

// `where` is read after the task has finished, so it must outlive the wait, as a string literal
// does. A failure of the task is not rethrown to the caller.
QCoro::Task<void> reportingFailure(QCoro::Task<void> running, QPointer<QWidget> window, const char* where)
{
    std::exception_ptr failure;
    try {
        co_await running;
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch handler.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Comes before the window check, so the failure is reported even when no window is left to
    // show it.
    reportInterfaceError(failure, where);
    if (!window)
        co_return;
    // Nothing after the wait touches anything, so an alert that goes unanswered with its window
    // may end it there.
    QPointer<AlertDialog> dialog =
        new AlertDialog(QStringLiteral("Error"), ErrorLogger::errorText(failure), std::nullopt, QStringLiteral("OK"), window);
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
    if (answer && dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
