#include "layout/placeholder_screen.h"

#include "layout/app_menu_button.h"

#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QLabel* centredName(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(name, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

PlaceholderScreen::PlaceholderScreen(const QString& screenName, QWidget* parent)
    : QWidget(parent), m_screenName(screenName)
{
    setObjectName(screenName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setProperty("appBar", true);
    if (QWidget* leading = AppMenuButton::leadingFor(this))
        bar->addWidget(leading);
    bar->addWidget(new QLabel(screenName, bar));
    layout->addWidget(bar);
    layout->addWidget(centredName(screenName, this), 1);
}

PlaceholderFrame::PlaceholderFrame(const QString& frameName, QWidget* nestedStack, QWidget* parent)
    : QWidget(parent), m_frameName(frameName)
{
    setObjectName(frameName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(frameName, this);
    label->setObjectName(QStringLiteral("frameName"));
    layout->addWidget(label);
    nestedStack->setParent(this);
    layout->addWidget(nestedStack, 1);
}

PlaceholderPart::PlaceholderPart(const QString& partName, QWidget* parent) : QWidget(parent), m_partName(partName)
{
    setObjectName(partName);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(centredName(partName, this));
}

}  // namespace brelvo
