#pragma once

// The small pieces of the scheduling screen and its two dialogs: the row that shows a date or
// an hour and opens its picker, and the "This week" card with a row per day.

#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/schedule_views.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class ToneGlyph;

// Looks like an outlined field: the icon in front, the label as the field's caption, the value
// and a small pencil; a tap anywhere on it runs the action.
class PickerRow : public QWidget {
public:
    PickerRow(PosIcon icon, const QString& label, const QString& value, std::function<void()> onTap, const QString& key,
              QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setValue(const QString& value);
    QString label() const;
    QString value() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_label;
    QLabel* m_value;
    std::function<void()> m_onTap;
};

// A list of addresses typed into one box: its label, the box, the check's message under it (hidden
// until the check fails) and a note.
struct EmailListField {
    QWidget* box = nullptr;
    QLineEdit* field = nullptr;
    QLabel* message = nullptr;
};
EmailListField emailListField(const QString& label, const QString& key, const QString& text, const QString& note,
                              bool icon);
// Marks the first piece that is no address ("\"x\" is not a valid email address"); false then.
bool checkEmailList(const EmailListField& list);

// An item is done once its day has begun, it names a form, and every form it names was filed
// that day.
bool weekItemDone(const ScheduleItem& item, const QDateTime& dayStart, const QSet<QString>& filedFormIds,
                  const QDateTime& now);

// One item of a day: a done tick, a flag for a follow-up or an open circle, and the title.
class WeekItem : public QWidget {
public:
    WeekItem(const ScheduleItem& item, bool done, bool isPast, QWidget* parent = nullptr);
    bool done() const { return m_done; }
    QString titleText() const;

private:
    bool m_done;
    QLabel* m_title;
};

// One day of the week: "Mon 3" in a column of its own, then its items wrapping, or "—".
class WeekDayRow : public QWidget {
public:
    WeekDayRow(const ScheduleDay& day, bool isToday, bool isPast, const QSet<QString>& filedFormIds,
               const QDateTime& now, QWidget* parent = nullptr);
    QString dayText() const;
    QList<WeekItem*> items() const { return m_items; }

private:
    QLabel* m_day;
    QList<WeekItem*> m_items;
};

// The "This week" card; takes no space while the week has no item at all.
class WeekView : public QWidget {
public:
    explicit WeekView(QWidget* parent = nullptr);
    ~WeekView() override;
    void setWeek(const QList<ScheduleDay>& week, const FiledByDay& filed, const QDateTime& now);
    QList<WeekDayRow*> rows() const { return m_rows->widgets(); }

private:
    // What a day's row shows: a row whose look is unchanged stays.
    struct DayLook {
        QString key;
        ScheduleDay day;
        bool isToday = false;
        bool isPast = false;
        QSet<QString> filed;
        QList<bool> done;
        bool operator==(const DayLook&) const = default;
    };

    QVBoxLayout* m_days;
    std::unique_ptr<KeyedLooks<WeekDayRow, DayLook>> m_rows;
};

}  // namespace brelvo
