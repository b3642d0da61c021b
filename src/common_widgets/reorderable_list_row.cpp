/*
 * Lays out a list card and turns mouse input into two outcomes. A press on the handle is caught by
 * the row's event filter and becomes dragRequested with the stored index, while a left release
 * inside the row runs the tap callback. The row does not reorder itself, so after a move setIndex
 * must run to keep both the number and the signalled index right.
 */
#include "common_widgets/reorderable_list_row.h"

#include "common_widgets/elided_label.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {

// Six dots in two columns, the drag-indicator mark.
class DragIndicator : public QWidget {
public:
    DragIndicator()
    {
        setFixedSize(24, 24);
        setCursor(Qt::ClosedHandCursor);
        setAccessibleName(QStringLiteral("Drag to reorder"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint instead of being stored.
        paintPosIcon(painter, PosIcon::dragIndicator, rect(), PosTokensContext::of(this).inkMuted);
    }
};

}  // namespace

ReorderableListRow::ReorderableListRow(int index, const QString& title, QWidget* trailing,
                                       std::function<void()> onTap, bool dimmed, QWidget* parent)
    : QFrame(parent),
      m_index(index),
      m_position(new QLabel(QString::number(index + 1))),
      m_title(new ElidedLabel(title)),
      m_handle(new DragIndicator),
      m_onTap(std::move(onTap))
{
    setProperty("card", true);
    // The handle class declares no signal of its own, so the row watches its presses from outside.
    m_handle->installEventFilter(this);
    m_position->setFixedWidth(24);
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextRole(m_position, TextRole::bodySmall, TextTone::muted);
    setTextRole(m_title, TextRole::bodyLarge, TextTone::ink);
    // Ignored keeps a long title from widening the row: the label takes the width that is left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(m_handle);
    row->addWidget(m_position);
    m_words = new QVBoxLayout;
    m_words->setContentsMargins(0, 0, 0, 0);
    m_words->setSpacing(2);
    m_words->addWidget(m_title);
    row->addLayout(m_words, 1);
    if (trailing)
        row->addWidget(trailing);
    // These add to the layout's margins: 4 + 8 leaves 12 above and below the content.
    setContentsMargins(0, 4, 0, 4);
    if (dimmed) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.6);
        setGraphicsEffect(fade);
    }
}

void ReorderableListRow::setLeading(QWidget* leading)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // With the handle at 0 and the number at 1, the mark goes in at 2, before the words. A second
    // call adds another mark and keeps the first.
    row->insertWidget(row->indexOf(m_position) + 1, leading);
}

void ReorderableListRow::setSubtitle(const QString& subtitle)
{
    // The label is made on the first call; later calls only change its text.
    if (!m_subtitle) {
        m_subtitle = new ElidedLabel;
        setTextRole(m_subtitle, TextRole::bodySmall, TextTone::muted);
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_words->addWidget(m_subtitle);
    }
    m_subtitle->setText(subtitle);
}

void ReorderableListRow::setIndex(int index)
{
    m_index = index;
    m_position->setText(QString::number(index + 1));
}

void ReorderableListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row cancels the tap, and an empty callback is skipped because calling
    // it would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

bool ReorderableListRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_handle && event->type() == QEvent::MouseButtonPress) {
        emit dragRequested(m_index);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace brelvo
