/*
 * Makes plain Qt widgets and hands them back, mostly without a parent, so each still has to be put
 * into a layout by the caller. Nothing is remembered here between calls: the state sits in the
 * widgets, as the page a stack shows or a property on a field. A waiting body is built once, then
 * showsValue picks its page for each read; when that returns true, the screen has to bring up its
 * own page. Both followStored versions rely on one helper to decide whether stored text may
 * replace what a field shows.
 */
#include "features/online/ui/ordering/ordering_parts.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/online/ui/online_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>

namespace brelvo {

ScreenColumn screenColumn(QWidget* screen, const QString& name, const QString& title,
                          const std::function<QWidget*(QWidget*)>& leading)
{
    screen->setObjectName(name);
    // Installs itself as the screen's layout, so `screen` must not have one yet.
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBarFrame(leading ? leading(screen) : nullptr, title, screen);
    column->addWidget(bar);
    return {.column = column, .bar = bar};
}

void addSectionHeading(QVBoxLayout* column, const QString& heading, const QString& explanation)
{
    column->addWidget(onlineText(heading, TextRole::titleMedium));
    if (!explanation.isEmpty())
        column->addWidget(onlineText(explanation, TextRole::bodySmall, TextTone::muted));
}

QVBoxLayout* addSection(QList<QWidget*>& parts, const QString& heading, const QString& explanation)
{
    // Has no parent until the caller lays out what is in `parts`. The returned column belongs to
    // the section, so it lives as long as the section does.
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    addSectionHeading(column, heading, explanation);
    parts.append(section);
    return column;
}

QWidget* switchRow(PosSwitch* toggle, const QString& title, const QString& subtitle, const QString& name,
                   QLabel** subtitleOut)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(onlineText(title, TextRole::bodyLarge));
    QLabel* under = onlineText(subtitle, TextRole::bodySmall, TextTone::muted, name + QStringLiteral("-subtitle"));
    words->addWidget(under);
    line->addLayout(words, 1);
    toggle->setObjectName(name);
    toggle->setCheckable(true);
    toggle->setMinimumSize(48, 48);   // a thumb's target
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    if (subtitleOut)
        *subtitleOut = under;
    return row;
}

QToolButton* rowToolButton(PosIcon icon, const QString& tip, const QString& name, bool enabled)
{
    auto* tool = new QToolButton;
    tool->setObjectName(name);
    tool->setIcon(posIcon(icon, TextTone::muted));
    tool->setToolTip(tip);
    tool->setAutoRaise(true);
    tool->setMinimumSize(40, 40);
    tool->setEnabled(enabled);
    return tool;
}

QProgressBar* loadingBar()
{
    auto* bar = new QProgressBar;
    // An equal minimum and maximum put the bar in its busy state, with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

QFrame* sectionDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

WaitingBody waitingBody(const QString& noticeName)
{
    WaitingBody body{.stack = new QStackedWidget, .loading = new QWidget, .noticePage = new QWidget, .notice = nullptr};
    (new QVBoxLayout(body.loading))->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    // The first page added becomes the current one, so a new body reports "loading" before any
    // read.
    body.stack->addWidget(body.loading);
    body.notice = onlineText({}, TextRole::bodyMedium, TextTone::danger, noticeName);
    body.notice->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(body.noticePage))->addWidget(body.notice, 0, Qt::AlignCenter);
    body.stack->addWidget(body.noticePage);
    return body;
}

QString WaitingBody::waitingState() const
{
    QWidget* shown = stack->currentWidget();
    return shown == loading ? QStringLiteral("loading") : shown == noticePage ? QStringLiteral("error") : QString();
}

bool WaitingBody::showsValue(bool has, std::exception_ptr error, const QString& what) const
{
    // A value wins over an error, so a failed reload does not hide data already there. The stack
    // is left as it is.
    if (has)
        return true;
    if (error) {
        notice->setText(failureAfterLead(QStringLiteral("Error loading ") + what + QStringLiteral(": "), error));
        stack->setCurrentWidget(noticePage);
    } else {
        stack->setCurrentWidget(loading);
    }
    return false;
}

namespace {

// Whether the stored text changed since the field last followed it; remembers it when it did.
bool storedChanged(QWidget* field, const QString& stored)
{
    // The property is unset before the first call, which therefore counts as a change even for
    // empty text. With "10" stored and "12" typed, another "10" leaves the field alone, while "15"
    // replaces what was typed.
    const QVariant last = field->property("storedText");
    if (last.isValid() && last.toString() == stored)
        return false;
    field->setProperty("storedText", stored);
    return true;
}

}  // namespace

void followStored(QLineEdit* field, const QString& stored)
{
    // When the field already holds the new text, as after saving what was typed, it is only
    // remembered; setText would move the cursor.
    if (storedChanged(field, stored) && field->text() != stored)
        field->setText(stored);
}

void followStored(QPlainTextEdit* field, const QString& stored)
{
    if (storedChanged(field, stored) && field->toPlainText() != stored)
        field->setPlainText(stored);
}

}  // namespace brelvo
