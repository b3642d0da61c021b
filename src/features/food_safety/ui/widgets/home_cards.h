#pragma once

// The pieces the food-safety home's cards are made of: the round badge at a card's head, the
// day's progress ring, the line naming yesterday's missed forms, the dictation button, the two
// bodies of the temperature card, the labelled rows of form chips and one line of what is coming.
// Every status colour comes from a `StatusTone` (a form's through `FormStatusX::tone`).

#include "core/theme/pos_tokens.h"
#include "core/theme/status_tone.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/services/missed_yesterday.h"
#include "features/food_safety/services/schedule_views.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace brelvo {

// The colour of a tone's marks on a card: success, warning, danger, muted text, the info ink.
QColor inkOn(StatusTone tone, const PosTokens& tokens);

// A card of the home: the surface, and for every tone but neutral a 2-wide outline in its ink.
class HomeCard : public QFrame {
public:
    explicit HomeCard(QWidget* parent = nullptr);
    void setOutline(std::optional<StatusTone> tone);
    std::optional<StatusTone> outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<StatusTone> m_outline;
};

// The 38-across circle at the head of a card: the tone's fill, the icon in its ink; neutral is
// drawn as info.
class CardBadge : public QWidget {
public:
    CardBadge(char16_t glyph, StatusTone tone, QWidget* parent = nullptr);
    StatusTone tone() const { return m_tone; }
    void setTone(StatusTone tone);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_glyph;
    StatusTone m_tone;
};

// The day's forms done out of due: a calendar badge with nothing due, else a ring filled to
// done ÷ total with "done/total" in it, and a tick once all are done.
class ProgressRing : public QWidget {
public:
    ProgressRing(int done, int total, QWidget* parent = nullptr);
    int done() const { return m_done; }
    int total() const { return m_total; }
    double fraction() const { return m_total > 0 ? std::min(1.0, double(m_done) / m_total) : 0; }
    // "3/5", "" once done or with nothing due.
    QString centreText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_done;
    int m_total;
    CardBadge* m_badge = nullptr;
};

// "Missed yesterday: " and the forms' names (a blank one as "Form"); a tap opens the reports.
class MissedYesterdayLine : public FsTapRow {
public:
    MissedYesterdayLine(const QList<MissedForm>& items, FsNav nav, QWidget* parent = nullptr);
    static QString textFor(const QList<MissedForm>& items);
};

// "Dictate entry" with a microphone, at most 360 wide: opens voice entry.
QPushButton* dictateEntryButton(const FsNav& nav);
// The button in a row of the column's width.
QWidget* dictateEntryRow(const FsNav& nav);

// What the temperature card says of the site's sensors.
struct TempCardState {
    StatusTone tone;
    QString headline;
    std::optional<QString> detail;

    bool operator==(const TempCardState&) const = default;
};
TempCardState resolveTempCard(const QList<SensorWithReading>& sensors);

// The temperature card of a site with sensors: its state, the sensor count, "Check by hand" and
// "View Monitor".
class AutoTempBody : public HomeCard {
public:
    AutoTempBody(const TempMonitoringData& data, FsNav nav, QWidget* parent = nullptr);
    const TempCardState& state() const { return m_state; }
    QString chipText() const;

private:
    TempCardState m_state;
    QLabel* m_chip;
};

// The temperature card of a site that checks by hand: "Check fridges now" and "Automate".
class ManualTempBody : public HomeCard {
public:
    explicit ManualTempBody(FsNav nav, QWidget* parent = nullptr);
};

// One form on the today card, in the colours of its status's tone; a press opens the form.
class FormChip : public QAbstractButton {
public:
    FormChip(const QString& formId, const QString& label, char16_t glyph, FormStatus status,
             std::optional<QString> tooltip, FsNav nav, QWidget* parent = nullptr);
    FormStatus status() const { return m_status; }
    char16_t glyph() const { return m_glyph; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FormStatus m_status;
    char16_t m_glyph;
};

// A title in a 92-wide column, then its chips wrapping beside it.
class TodayRow : public QWidget {
public:
    TodayRow(const QString& title, const QList<QWidget*>& chips, QWidget* parent = nullptr);
    QString title() const;
    QList<QWidget*> chips() const { return m_chips; }

private:
    QList<QWidget*> m_chips;
};

// One reminder to come: a flag for a follow-up, the title, the detail; a tap opens its first
// form, and without forms it does nothing.
class ComingUpRow : public FsTapRow {
public:
    ComingUpRow(const ScheduleItem& item, FsNav nav, QWidget* parent = nullptr);
    bool opens() const { return m_opens; }

private:
    bool m_opens;
};

// Glyphs of the icon font the home's cards use that `PosIcon` does not name.
namespace homeGlyphs {
inline constexpr char16_t assignment = 0xe85d;  // clipboard
inline constexpr char16_t calendar = 0xe916;    // calendar
inline constexpr char16_t folder = 0xe2c7;      // folder
inline constexpr char16_t schedule = 0xe8b5;    // clock
inline constexpr char16_t warning = 0xf083;     // warning
inline constexpr char16_t editNote = 0xe745;    // note with a pencil
inline constexpr char16_t today = 0xe8df;       // calendar day
inline constexpr char16_t thermostat = 0xf076;  // thermometer
inline constexpr char16_t sensors = 0xe51e;     // sensors
inline constexpr char16_t history = 0xe889;     // history
inline constexpr char16_t flag = 0xe153;        // flag
}  // namespace homeGlyphs

}  // namespace brelvo
