#include "layout/app_bar.h"

#include "core/theme/text_role.h"
#include "layout/app_menu_button.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>

namespace brelvo {

AppBar::AppBar(QWidget* context, const QString& title) : QToolBar(context), m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("appBar"));
    setProperty("appBar", true);
    setMovable(false);
    setFloatable(false);
    setFixedHeight(kHeight);
    setIconSize(QSize(24, 24));
    flushLayout();
    m_leading = AppMenuButton::leadingFor(context);
    if (m_leading) {
        m_leading->setParent(this);
        addWidget(m_leading);
    }
    auto* gap = new QWidget(this);
    gap->setFixedWidth(kTitleSpacing);
    addWidget(gap);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    setTextRole(m_title, TextRole::appBarTitle, TextTone::barInk);
    addWidget(m_title);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
}

// A tool bar takes its margins and spacing from the style at each style change; the bar's
// geometry is its own.
void AppBar::flushLayout()
{
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
}

void AppBar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        flushLayout();
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::addTrailing(QWidget* action)
{
    action->setParent(this);
    addWidget(action);
}

}  // namespace brelvo
