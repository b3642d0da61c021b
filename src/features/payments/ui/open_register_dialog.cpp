/*
 * Builds the form for opening a closed register and runs it as an awaitable question. The
 * coroutine first checks the register against the loaded site and may stop there, with or without
 * an alert. Otherwise it shows the dialog, waits for its outcome and turns the two text fields
 * into an amount and a note. The dialog stores no result of its own: the answer is read from its
 * fields after the wait, before it is deleted.
 */
#include "open_register_dialog.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/register_status.h"
#include "common_widgets/window_overlay.h"
#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/settings/services/register_status_look.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace brelvo {

OpenRegisterDialog::OpenRegisterDialog(const Register& till, double defaultFloat, const Clock& clock, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_amount(new QLineEdit(QString::number(defaultFloat, 'f', 2))),
      m_note(new QLineEdit),
      m_open(new QPushButton(QStringLiteral("OPEN"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(360);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Open Register: ") + till.name);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*[.,]?\\d{0,2}$")), m_amount));
    m_amount->setObjectName(QStringLiteral("opening-float"));
    m_amount->setPlaceholderText(QStringLiteral("Opening cash amount..."));
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setMinimumHeight(48);
    m_note->setObjectName(QStringLiteral("opening-note"));
    m_note->setPlaceholderText(QStringLiteral("Optional note..."));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setMinimumHeight(48);
    column->addWidget(m_amount);
    column->addWidget(m_note);
    // A snapshot: the section is filled from the register's state as the dialog is built and does
    // not follow later changes.
    const RegisterStatusLook look = registerStatusLook(till.state, clock);
    m_status = new CollapsibleSection(QStringLiteral("Register current status"),
                                      new RegisterStatus(look.status, look.setOn, look.setBy, look.amount, look.note));
    column->addWidget(m_status);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel->setProperty("variant", "text");
    actions->addWidget(m_cancel);
    actions->addWidget(m_open);
    column->addLayout(actions);
    const auto update = [this] { m_open->setEnabled(!m_amount->text().isEmpty() || !m_note->text().isEmpty()); };
    connect(m_amount, &QLineEdit::textChanged, this, update);
    connect(m_note, &QLineEdit::textChanged, this, update);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_open, &QPushButton::clicked, this, &QDialog::accept);
    // The fields got their first text before the signals were connected, so the button's state is
    // set once by hand.
    update();
}

QCoro::Task<std::optional<std::pair<double, QString>>> openRegisterDialog(QWidget* context, ProviderContainer& container,
                                                                          Register till, double defaultFloat)
{
    const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
    if (site && *site) {
        bool listed = false;
        bool anyOn = false;
        // Goes by the site's own entries, not by the flag on the copy passed in. With A off and B
        // on, asking for A leaves listed false and anyOn true.
        for (const Register& candidate : (*site)->registers) {
            if (candidate.switchedOff)
                continue;
            anyOn = true;
            listed = listed || candidate.id == till.id;
        }
        if (!listed) {
            // A register that is on by its own copy, yet missing from a site with others on, ends
            // without an alert.
            if (till.switchedOff || !anyOn) {
                const QString title = till.name + QStringLiteral(" is switched off");
                const QString text = QStringLiteral("Switch it on in Sales setup to open it.");
                co_await showAlertDialog(context, title, text);
            }
            co_return std::nullopt;
        }
    }
    // The parent window may destroy the dialog during the wait, so the pointer is checked again
    // before each use afterwards.
    QPointer<OpenRegisterDialog> dialog = new OpenRegisterDialog(till, defaultFloat, container.read(clockProvider), context);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<std::pair<double, QString>> answer;
    if (dialog && outcome == QDialog::Accepted) {
        // The filter admits a comma as the decimal mark; an empty float (a note alone) is 0.
        QString amount = dialog->amountField()->text();
        answer = std::pair{amount.replace(u',', u'.').toDouble(), dialog->noteField()->text()};
    }
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

}  // namespace brelvo
