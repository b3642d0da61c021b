/*
 * Lays out five fixed titles with their values in a two-column grid. The value labels are kept in
 * row order, so setValues() can replace the texts without rebuilding the grid.
 */
#include "common_widgets/register_status.h"

#include "core/theme/text_role.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>

namespace brelvo {

RegisterStatus::RegisterStatus(const QString& status, const QString& setOn, const QString& setBy,
                                       const QString& amount, const QString& note, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("register-status"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const std::pair<const char*, QString> rows[] = {
        {"Current status:", status}, {"Set on:", setOn}, {"Set by:", setBy}, {"Amount:", amount}, {"Note:", note}};
    int row = 0;
    for (const auto& [title, value] : rows) {
        // Created without a parent; adding it to the grid hands it to this widget, which then
        // deletes it.
        auto* label = new QLabel(QString::fromUtf8(title));
        setTextTone(label, TextTone::muted);
        auto* shown = new QLabel(value);
        shown->setWordWrap(true);
        shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Row 4 is the note, the last entry above. It is held to four lines, for example 64 pixels
        // at a line spacing of 16, so a long one cannot stretch the panel.
        if (row == 4)
            shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 4);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(shown, row, 1);
        m_values.append(shown);
        ++row;
    }
    grid->setColumnStretch(1, 1);
}

void RegisterStatus::setValues(const QString& status, const QString& setOn, const QString& setBy, const QString& amount,
                               const QString& note)
{
    // The order must match the rows built in the constructor, since values are paired with labels
    // by index alone.
    const QString values[] = {status, setOn, setBy, amount, note};
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(values[i]);
}

}  // namespace brelvo
