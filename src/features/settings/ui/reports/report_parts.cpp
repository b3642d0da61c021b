/*
 * Small helpers that report pages build on: a styled label, a painted card, the swap of one result
 * widget for the next, and a reader that collects label texts.
 */
#include "features/settings/ui/reports/report_parts.h"

#include "common_widgets/pos_tokens_context.h"

#include <QPainter>
#include <QVBoxLayout>

namespace brelvo {

QLabel* reportLabel(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone, weight);
    return label;
}

void ReportCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void replaceReportBody(QVBoxLayout* area, QWidget*& current, QWidget* next, bool centred)
{
    if (current) {
        current->hide();
        // Deletion waits for the event loop, as the swap can start from a click inside the old
        // body, such as Retry; hiding it takes it off screen at once.
        current->deleteLater();
    }
    current = next;
    area->addWidget(next, 1, centred ? Qt::AlignCenter : Qt::Alignment());
}

QStringList reportTexts(const QWidget* body)
{
    if (!body)
        return {};
    if (auto* label = qobject_cast<const QLabel*>(body))
        return {label->text()};
    QStringList texts;
    for (QLabel* label : body->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

}  // namespace brelvo
