/*
 * Stacks the given widgets in one column and centres that column in a scroll area that does not
 * scroll sideways. The widgets are placed in the order of the list, and the column stays reachable
 * for later additions.
 */
#include "features/online/ui/online_page.h"

#include "common_widgets/responsive_center.h"

#include <QAbstractButton>
#include <QBoxLayout>

namespace brelvo {

OnlinePage::OnlinePage(const QList<QWidget*>& children, QWidget* parent) : QScrollArea(parent), m_column(new QWidget)
{
    setObjectName(QStringLiteral("online-page"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_column->setObjectName(QStringLiteral("online-page-column"));
    auto* parts = new QVBoxLayout(m_column);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(12);
    for (QWidget* child : children) {
        // Buttons keep their own width at the start edge; text and fields take the column's.
        if (qobject_cast<QAbstractButton*>(child))
            parts->addWidget(child, 0, Qt::AlignLeft);
        else
            parts->addWidget(child);
    }
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* centred = new QVBoxLayout(content);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    // The equal stretches above and below centre the box when the window is taller than it; when
    // it is not, they shrink to nothing and the page scrolls.
    centred->addWidget(new ResponsiveCenter(m_column, kWidth, QMargins(kInset, kInset, kInset, kInset)));
    centred->addStretch(1);
    setWidget(content);
}

}  // namespace brelvo
