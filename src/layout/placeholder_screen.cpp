/*
 * Plain widgets that show their own name, used by ScreenRegistry when no factory is registered for
 * a screen, frame or part. The name also becomes the object name, so the widget can be found by
 * it.
 */
#include "layout/placeholder_screen.h"

#include "core/theme/text_role.h"
#include "layout/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QLabel* centredName(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(name, parent);
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, TextRole::headlineSmall, TextTone::muted);
    return label;
}

}  // namespace

PlaceholderScreen::PlaceholderScreen(const QString& screenName, QWidget* parent)
    : QWidget(parent), m_screenName(screenName)
{
    setObjectName(screenName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, screenName));
    // The stretch gives the label all the height under the bar, so the name is centred in that
    // space.
    layout->addWidget(centredName(screenName, this), 1);
}

PlaceholderFrame::PlaceholderFrame(const QString& frameName, QWidget* nestedStack, QWidget* parent)
    : QWidget(parent), m_frameName(frameName)
{
    setObjectName(frameName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // PageStack makes the nested stack as a child of the route page. From here the frame is its
    // parent and deletes it along with itself.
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
