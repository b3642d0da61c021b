/*
 * Builds small widgets that are styled and wired here and placed by the caller. The functions
 * return them without a parent, so they belong to the caller until a layout or parent takes them
 * over. Outside events come in through a callback, a paint function or the dialog passed in.
 */
#include "features/tables/ui/plan_parts.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace brelvo {

QScrollArea* planChipRow(const QList<Layout>& plans, std::function<void(qsizetype)> choose, QList<PosChip*>& chips)
{
    auto* row = new QWidget;
    auto* chipRow = new QHBoxLayout(row);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (qsizetype i = 0; i < plans.size(); ++i) {
        // The chip gets its parent when the layout of `row` takes it, and the scroll area later
        // takes over `row`, so the returned widget owns the whole tree.
        auto* chip = new PosChip(plans[i].name);
        chip->setObjectName(QStringLiteral("plan-chip-%1").arg(i));
        // Exclusive among buttons with the same parent, which here is `row`: checking one chip
        // unchecks the others.
        chip->setAutoExclusive(true);
        chip->setMinimumHeight(48);
        // `i` is the plan's place when the row was built, so a changed list needs a new row. Each
        // connection holds its own copy of `choose`.
        QObject::connect(chip, &PosChip::clicked, chip, [choose, i] { choose(i); });
        chipRow->addWidget(chip);
        // Appends without clearing, so chips already in the list stay in front and would shift the
        // indices.
        chips.append(chip);
    }
    chipRow->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("plan-chips"));
    scroller->setProperty("clear", true);
    scroller->setWidget(row);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(56);
    return scroller;
}

PlanLegendKey::PlanLegendKey(Mark mark, const QString& text, QWidget* parent) : QWidget(parent), m_mark(std::move(mark))
{
    auto* row = new QHBoxLayout(this);
    // The left margin of 24 is where paintEvent() draws the mark: it spans 1 to 17, which leaves 7
    // before the text.
    row->setContentsMargins(24, 0, 0, 0);
    row->setSpacing(0);
    auto* label = new QLabel(text);
    setTextTone(label, TextTone::muted);
    row->addWidget(label);
}

void PlanLegendKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred in height: a key 30 high puts the mark's top at 7. The function is called without a
    // test, so a key needs a non-empty `mark`.
    m_mark(painter, QRectF(1, height() / 2.0 - 8, 16, 16), *this);
}

QWidget* planEmptyPanel(const QString& name, PosIcon icon, const QString& title, const QString& message,
                        int messageWidth)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which keeps the group between
    // them centred.
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(icon, TextTone::muted), 56), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(title);
    heading->setObjectName(name + QStringLiteral("-title"));
    setTextRole(heading, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* text = new QLabel(message);
    setTextTone(text, TextTone::muted);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(messageWidth);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

QToolButton* planBarButton(PosIcon icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::barInk));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    return button;
}

QToolButton* dialogCloseButton(const QString& name, QDialog* dialog)
{
    auto* close = new QToolButton;
    close->setObjectName(name);
    close->setIcon(posIcon(PosIcon::close, TextTone::ink));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setMinimumSize(48, 48);
    // reject() ends the dialog with the Rejected result, so waiting code can tell the cross from a
    // choice that was accepted.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    return close;
}

}  // namespace brelvo
