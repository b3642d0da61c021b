#pragma once

// What the summary, revenue and stock changes reports share: their labels, their cards, the
// slot their result goes in and the texts a test reads off it.

#include "core/theme/text_role.h"

#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brelvo {

QLabel* reportLabel(const QString& text, TextRole role, TextTone tone = TextTone::ink,
                    std::optional<QFont::Weight> weight = std::nullopt);

// A raised card: the surface with a rule outline.
class ReportCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override;
};

// Puts `next` in `area` in place of `current`, centred when asked.
void replaceReportBody(QVBoxLayout* area, QWidget*& current, QWidget* next, bool centred = false);
// A lone label's text, else every label's under `body` that is not empty, top to bottom.
QStringList reportTexts(const QWidget* body);

}  // namespace brelvo
