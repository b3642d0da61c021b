/*
 * Builds a centred page with a title, the failure text and two buttons, and passes the clicks on
 * as signals. It neither retries nor closes anything itself: whoever shows it connects to tryAgain
 * and quit.
 */
#include "startup_failure_page.h"
#include "core/theme/text_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

StartupFailurePage::StartupFailurePage(const QString& details, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startupFailure"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the one after the buttons share the spare height equally, which holds the
    // content at mid-height.
    layout->addStretch(1);
    auto* title = new QLabel(QStringLiteral("Brelvo could not start"), this);
    title->setObjectName(QStringLiteral("startupFailureTitle"));
    setTextRole(title, TextRole::titleLarge, TextTone::inherit, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = new QLabel(details, this);
    text->setObjectName(QStringLiteral("startupFailureDetails"));
    text->setAlignment(Qt::AlignCenter);
    // The details can be a long error text, so they wrap; mouse selection lets them be copied.
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* retry = new QPushButton(QStringLiteral("Try again"), this);
    retry->setObjectName(QStringLiteral("startupTryAgain"));
    retry->setDefault(true);
    auto* quit = new QPushButton(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("startupQuit"));
    buttons->addWidget(quit);
    buttons->addWidget(retry);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &StartupFailurePage::tryAgain);
    connect(quit, &QPushButton::clicked, this, &StartupFailurePage::quit);
}

}  // namespace brelvo
