/*
 * Asks for an e-mail's address, subject and message in a modal form and hands them back as one
 * value. The coroutine at the end creates the dialog, waits for its answer and disposes of it.
 * Pressing Send validates only the address and stores the three texts before the dialog closes, so
 * an accepted answer has a result to read. Cancelling yields an empty optional.
 */
#include "features/print/ui/previews/email_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/setup_dialog_frame.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

// An empty return means that the address is accepted. The checks run from the plainest mistake to
// the finest, so an empty field gets its own message.
QString emailAddressProblem(const QString& typed)
{
    if (typed.isEmpty())
        return QStringLiteral("Please enter an email address");
    if (!typed.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email address");
    // The text is not trimmed, so a space left by pasting is refused as well. Refusing commas and
    // semicolons keeps the field to a single recipient.
    for (const QChar ch : typed)
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch == QLatin1Char(',') || ch == QLatin1Char(';'))
            return QStringLiteral("Please enter a valid email address");
    return {};
}

EmailDialog::EmailDialog(std::optional<QString> email, QString subject, QString message, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("email-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Send Email"), kWidth);

    frame.content->addWidget(setupFieldLabel(QStringLiteral("Email Address")));
    m_email = new QLineEdit(email.value_or(QString()));
    m_email->setObjectName(QStringLiteral("email-address"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    addFieldIcon(m_email, posIcon(PosIcon::email), QLineEdit::LeadingPosition);
    frame.content->addWidget(m_email);
    // The note sits directly under the address and stays hidden until a press of Send finds a
    // problem.
    m_error = noteLabel(QString(), TextTone::danger);
    m_error->setObjectName(QStringLiteral("email-address-error"));
    m_error->hide();
    frame.content->addWidget(m_error);

    frame.content->addWidget(setupFieldLabel(QStringLiteral("Subject")));
    m_subject = new QLineEdit(std::move(subject));
    m_subject->setObjectName(QStringLiteral("email-subject"));
    frame.content->addWidget(m_subject);

    frame.content->addWidget(setupFieldLabel(QStringLiteral("Message")));
    m_message = new QPlainTextEdit(std::move(message));
    m_message->setObjectName(QStringLiteral("email-message"));
    // Tab would otherwise type a tab into the message and trap keyboard users in it.
    m_message->setTabChangesFocus(true);
    const QMargins inner = m_message->contentsMargins();
    // Room for three lines plus everything around them. With a line spacing of 16, frame margins
    // of 1 and a document margin of 4, this is 48 + 2 + 8 + 4 = 62.
    m_message->setFixedHeight(QFontMetrics(m_message->font()).lineSpacing() * 3 + inner.top() + inner.bottom() +
                              2 * int(m_message->document()->documentMargin()) + 4);
    frame.content->addWidget(m_message);
    frame.content->addStretch(1);

    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("email-cancel"), SetupButtonLook::text);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    frame.actions->addWidget(m_cancel);
    m_send = setupDialogButton(QStringLiteral("Send"), QStringLiteral("email-send"), SetupButtonLook::filled);
    // Enter in the address or the subject sends, while in the message it still starts a new line.
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    frame.actions->addWidget(m_send);
}

void EmailDialog::send()
{
    const QString problem = emailAddressProblem(m_email->text());
    // The note is rewritten on every press, so a corrected address also clears the earlier
    // complaint.
    m_error->setText(problem);
    m_error->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        m_email->setFocus();
        return;
    }
    // The result must be stored before done(), which ends the wait that reads it.
    m_result = EmailDialogResult{m_email->text(), m_subject->text(), m_message->toPlainText()};
    done(Accepted);
}

QCoro::Task<std::optional<EmailDialogResult>> showEmailDialog(QWidget* context, std::optional<QString> email,
                                                              QString subject, QString message,
                                                              CancellationToken cancel)
{
    if (!context)
        co_return std::nullopt;
    // The context's window is the parent and may delete the dialog during the wait; the guarded
    // pointer then turns null.
    QPointer<EmailDialog> dialog = new EmailDialog(std::move(email), std::move(subject), std::move(message), context);
    const int answer = co_await awaitDialog(dialog.data(), cancel);
    std::optional<EmailDialogResult> result;
    if (dialog) {
        // An accepted answer is dropped if the caller was cancelled meanwhile. The texts are
        // copied out before the dialog is released.
        if (answer == QDialog::Accepted && !cancel.isCancelled())
            result = dialog->result();
        // Deletion waits for the event loop, because this code may be resumed from within one of
        // the dialog's own signals.
        dialog->deleteLater();
    }
    co_return result;
}

}  // namespace brelvo
