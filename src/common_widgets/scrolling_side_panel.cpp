#include "common_widgets/scrolling_side_panel.h"

#include <QVBoxLayout>

namespace brelvo {

ScrollingSidePanel::ScrollingSidePanel(const std::vector<Child>& children, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column is resized to the viewport unless its minimum height is taller; then it scrolls.
    setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    for (const Child& child : children) {
        if (child.widget)
            m_column->addWidget(child.widget, child.flex);
        else
            m_column->addStretch(std::max(1, child.flex));
    }
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

}  // namespace brelvo
