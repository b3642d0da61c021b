#pragma once

// The "Daily" tab of the reports: one day's trading of the current site as key figures and
// sections of figures beside charts, read afresh for each day chosen and on every retry.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/wastage_log.h"
#include "features/settings/services/day_reports_controller.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace brelvo {

class DayReportView;
class ReportLoadError;

class DayReportsPage : public QWidget {
    Q_OBJECT
public:
    enum class Shows { loading, failed, report };

    // The page's own selected day starts at today.
    explicit DayReportsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~DayReportsPage() override;

    QDate selectedDay() const { return m_day; }
    // Stores the day and reads its report again, as the day selector does.
    void selectDay(QDate day);
    // Reads the selected day's report again.
    void reload();

    Shows shows() const { return m_shows; }
    ReportLoadError* loadError() const;
    DayReportView* report() const { return m_report; }

private:
    QCoro::Task<void> load(QDate day, int generation);
    void showBody(QWidget* body);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QDate m_day;
    int m_generation = 0;
    Shows m_shows = Shows::loading;
    QVBoxLayout* m_area;
    QWidget* m_body = nullptr;
    DayReportView* m_report = nullptr;
    TaskScope m_tasks;   // last: goes first
};

// A loaded day: the key figures and the eight sections, with the day's wastage read beside.
class DayReportView : public QWidget {
    Q_OBJECT
public:
    DayReportView(ProviderContainer& container, const DayReportData& data, QDate day, QWidget* parent = nullptr);
    ~DayReportView() override;

    // Label to value of each key-figure card.
    QMap<QString, QString> keyFigures() const;
    QStringList sectionTitles() const;
    // The visible texts of the section with that title, top to bottom.
    QStringList sectionTexts(const QString& title) const;
    QWidget* chart(const QString& objectName) const;

private:
    void showWastage(const AsyncValue<QList<WastageLog>>& logs);

    ProviderContainer& m_container;
    std::unique_ptr<ProviderConsumer> m_wastageReads;
    QLabel* m_wastageCard = nullptr;
    QVBoxLayout* m_wastageSlot = nullptr;
    QWidget* m_wastageShown = nullptr;
};

}  // namespace brelvo
