#pragma once

// The sheet of "Send records": which forms of the report's period (and the fridge alerts, when
// the site has sensors) go into the archive for the inspector. It only chooses; the reports
// screen builds, shares and notes the send.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/services/reports_view.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ExportSheet : public QWidget {
public:
    static inline const QString kAlertsKey = RecordsSendChoice::alertsKey;
    using Input = RecordsSendChoice;

    ExportSheet(Input input, std::function<void(QSet<QString>)> onSend, QWidget* parent = nullptr);

    // "5/03/2026 to 2/06/2026".
    static QString periodLabel(const QDate& from, const QDate& to) { return recordsPeriodText(from, to); }
    static QString day(const QDate& date) { return recordsDayText(date); }

    QSet<QString> chosen() const { return m_selected; }
    QStringList tickable() const;
    int totalRecords() const;
    int chosenRecords() const;
    QString headerText() const;
    QPushButton* allNoneButton() const { return m_allNone; }
    QPushButton* sendButton() const { return m_send; }
    // The main button's words as shown (its text doubles the "&", which a button reads as a shortcut mark).
    QString sendText() const { return m_sendText; }
    // The tick of a form id or of the alerts key; none when it has no tick row.
    QCheckBox* tick(const QString& key) const;
    // Title and subtitle of every row, ticked or not, as "Title · subtitle".
    QStringList rowTexts() const;
    // Those of the rows that cannot be ticked.
    QStringList disabledRowTexts() const;

private:
    void setupHead(QVBoxLayout* column);
    void setupRows(QVBoxLayout* column);
    void addTickRow(QVBoxLayout* rows, const QString& key, const QString& rowTitle, const QString& subtitle);
    void addEmptyRow(QVBoxLayout* rows, const QString& rowTitle, const QString& subtitle);
    void setupFoot(QVBoxLayout* column);
    void setChosen(const QString& key, bool chosen);
    void refresh();
    QList<FoodSafetyForm> withRecords() const;
    QList<FoodSafetyForm> withoutRecords() const;
    int alerts() const { return m_input.counts.value(kAlertsKey); }

    Input m_input;
    QSet<QString> m_selected;
    std::function<void(QSet<QString>)> m_onSend;
    QLabel* m_header;
    QPushButton* m_allNone;
    QPushButton* m_send;
    QHash<QString, QCheckBox*> m_ticks;
    QStringList m_rows;
    QStringList m_disabledRows;
    QString m_sendText;
};

}  // namespace brelvo
