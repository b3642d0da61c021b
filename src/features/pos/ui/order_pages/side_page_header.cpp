/*
 * Builds the shared parts of the order's side pages: a head with back arrow, title and optional
 * order id, a plain dividing line, and a notice for a page with nothing to list. Each call returns
 * a new widget without a parent, so the caller must put it in a layout or own it.
 */
#include "features/pos/ui/order_pages/side_page_header.h"

#include "common_widgets/copyable_id.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

QWidget* orderSidePageHeader(const QString& title, const QString& orderId, std::function<void()> onBack, Clock& clock)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("order-page-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("order-page-back"));
    back->setIcon(posIcon(PosIcon::arrowBack, TextTone::ink));
    back->setIconSize(QSize(24, 24));
    back->setMinimumSize(48, 48);
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Back to cart"));
    // The header is the connection's context object, so the stored callback goes when the header
    // does. An empty onBack is allowed: the arrow still shows and a click does nothing.
    QObject::connect(back, &QToolButton::clicked, header, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    // Top alignment keeps the arrow level with the title when the id below it makes the column
    // taller.
    row->addWidget(back, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("order-page-title"));
    setTextRole(heading, TextRole::titleLarge, TextTone::ink);
    column->addWidget(heading);
    // An empty id leaves the title alone in the column.
    if (!orderId.isEmpty()) {
        auto* id = new CopyableId(orderId, QStringLiteral("Order ID"), nullptr, clock);
        id->setObjectName(QStringLiteral("order-page-id"));
        column->addWidget(id, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    return header;
}

QWidget* orderSidePageDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QWidget* orderSidePageEmpty(PosIcon icon, const QString& text, const QString& objectName)
{
    auto* box = new QWidget;
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 64, 0, 64);
    column->setSpacing(8);
    column->addWidget(new IconView(posIcon(icon, TextTone::muted), 64), 0, Qt::AlignHCenter);
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, TextRole::bodyLarge, TextTone::muted);
    column->addWidget(label);
    return box;
}

}  // namespace brelvo
