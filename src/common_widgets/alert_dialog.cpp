#include "common_widgets/alert_dialog.h"

#include "common_widgets/await_dialog.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {
constexpr int kCardMinWidth = 280;
constexpr int kCardMaxWidth = 560;
constexpr int kWindowMargin = 40;
constexpr float kScrimOpacity = 0.54f;
}  // namespace

AlertDialog::AlertDialog(const QString& title, const std::optional<QString>& content,
                         const std::optional<QString>& cancelActionText,
                         const std::optional<QString>& defaultActionText, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_card(new QFrame(this)),
      m_default(new QPushButton(defaultActionText.value_or(QStringLiteral("OK"))))
{
    setModal(true);
    setWindowTitle(title);
    if (QWidget* host = parentWidget()) {
        // Inside the window, over a scrim that covers it and takes every press.
        setWindowFlags(Qt::Widget);
        setProperty("overlay", true);
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setProperty("dialogCard", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
    outer->addWidget(m_card, 0, Qt::AlignCenter);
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
        m_cancel = new QPushButton(*cancelActionText);
        m_cancel->setProperty("variant", "text");
        m_cancel->setAutoDefault(false);
        actions->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] { done(no); });
    }
    m_default->setObjectName(QStringLiteral("dialog-default-key"));
    m_default->setDefault(true);
    actions->addWidget(m_default);
    connect(m_default, &QPushButton::clicked, this, [this] { done(yes); });
    column->addLayout(actions);
    m_card->setMinimumWidth(kCardMinWidth);
    m_card->setMaximumWidth(kCardMaxWidth);
    m_default->setFocus();
}

bool AlertDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QDialog::eventFilter(watched, event);
}

void AlertDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!isWindow()) {
        setGeometry(parentWidget()->rect());
        raise();
        m_default->setFocus();
    }
}

void AlertDialog::paintEvent(QPaintEvent* event)
{
    if (isWindow()) {
        QDialog::paintEvent(event);
        return;
    }
    QColor scrim(Qt::black);
    scrim.setAlphaF(kScrimOpacity);
    QPainter(this).fillRect(rect(), scrim);
}

void AlertDialog::mousePressEvent(QMouseEvent* event)
{
    // A tap outside the card is a dismissal, which only a dialog with a cancel button takes.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void AlertDialog::reject()
{
    if (m_cancel)
        done(dismissed);
}

QCoro::Task<std::optional<bool>> showAlertDialog(QWidget* context, const QString& title,
                                                 const std::optional<QString>& content,
                                                 const std::optional<QString>& cancelActionText,
                                                 const std::optional<QString>& defaultActionText)
{
    QPointer<AlertDialog> dialog = new AlertDialog(title, content, cancelActionText, defaultActionText, context);
    // Deleted once answered, not on close: a child widget closing itself would go before the
    // answer reaches this coroutine.
    const int outcome = co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (outcome == AlertDialog::yes)
        co_return true;
    if (outcome == AlertDialog::no)
        co_return false;
    co_return std::nullopt;
}

QCoro::Task<void> showExceptionAlertDialog(QWidget* context, const QString& title, const std::exception_ptr& error)
{
    co_await showAlertDialog(context, title, ErrorLogger::errorText(error), std::nullopt, QStringLiteral("OK"));
}

QCoro::Task<void> reportingFailure(QCoro::Task<void> running, QPointer<QWidget> window, const char* where)
{
    std::exception_ptr failure;
    try {
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    reportInterfaceError(failure, where);
    if (!window)
        co_return;
    QCoro::Task<void> telling = showExceptionAlertDialog(window.data(), QStringLiteral("Error"), failure);
    co_await telling;
}

}  // namespace brelvo
