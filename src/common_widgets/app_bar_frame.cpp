#include "common_widgets/app_bar_frame.h"

#include "core/theme/text_role.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>

namespace brelvo {

AppBarFrame::AppBarFrame(QWidget* leading, const QString& title, QWidget* parent)
    : QToolBar(parent), m_leading(leading), m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("appBar"));
    setProperty("appBar", true);
    setMovable(false);
    setFloatable(false);
    setFixedHeight(kHeight);
    setIconSize(QSize(24, 24));
    flushLayout();
    if (m_leading) {
        m_leading->setParent(this);
        addWidget(m_leading);
    }
    auto* gap = new QWidget(this);
    gap->setFixedWidth(kTitleSpacing);
    addWidget(gap);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    setTextRole(m_title, TextRole::appBarTitle, TextTone::barInk);
    m_titleAction = addWidget(m_title);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
}

// A tool bar takes its margins and spacing from the style at each style change; the bar's
// geometry is its own.
void AppBarFrame::flushLayout()
{
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
}

void AppBarFrame::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        flushLayout();
}

void AppBarFrame::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBarFrame::title() const
{
    return m_title->text();
}

void AppBarFrame::setTitleWidget(QWidget* widget)
{
    // The action owns the widget shown before, so it goes with it.
    delete m_titleWidgetAction;
    m_titleWidgetAction = nullptr;
    m_titleAction->setVisible(widget == nullptr);
    if (widget)
        m_titleWidgetAction = insertWidget(m_titleAction, widget);
}

void AppBarFrame::addTrailing(QWidget* action)
{
    action->setParent(this);
    addWidget(action);
}

}  // namespace brelvo
