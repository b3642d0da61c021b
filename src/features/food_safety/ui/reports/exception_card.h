#pragma once

// One failed record of the report period, as a verifier reads it: which form, who checked it
// and when, which checks failed and, above all, what was done about it: its own corrective
// answer, a record that answers it, an amendment, or nothing.

#include "core/theme/status_tone.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QString>
#include <QStringList>

#include <optional>

class QVBoxLayout;

namespace brelvo {

// The outcome note of an exception.
struct ExceptionOutcome {
    enum class Icon { editNote, wrench, link, fail };
    Icon icon = Icon::fail;
    StatusTone tone = StatusTone::fail;   // of the icon
    QString title;
    QString detail;
    bool strong = false;

    bool operator==(const ExceptionOutcome&) const = default;
};

// A status tone's icon in the tone's ink (or its text colour), or one glyph of the icon font in
// it; the theme gives the colours on each paint.
class ToneMark : public QWidget {
public:
    ToneMark(StatusTone tone, std::optional<char16_t> glyph, int size, bool textColour = false, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StatusTone m_tone;
    std::optional<char16_t> m_glyph;
    bool m_textColour;
};

class ExceptionCard : public FsCardButton {
public:
    ExceptionCard(ReportException exception, std::optional<FormEntry> entry, FsNav nav, QWidget* parent = nullptr);

    static ExceptionOutcome outcome(const ReportException& exception);
    // Who, and the day and time it covers (or the day filed when that was another day).
    static QString whoLine(const ReportException& exception);

    const ReportException& exception() const { return m_exception; }
    bool amended() const { return m_exception.resolutionReason.has_value(); }
    QStringList pillTexts() const;
    QString outcomeTitle() const;
    QString outcomeDetail() const;

private:
    void setupHeader(QVBoxLayout* column, StatusTone headTone);
    void setupPills(QVBoxLayout* column, StatusTone headTone);
    void setupOutcome(QVBoxLayout* column);

    ReportException m_exception;
};

}  // namespace brelvo
