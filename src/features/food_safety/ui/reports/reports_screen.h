#pragma once

// "Reports": the site's food-safety records of a chosen period side by side for a manager or an
// inspector: the headline figures, which form was filed on which day or week, the records that
// failed a check with what was done about them, and the way into every record. "Send records"
// hands the period's records on as one archive of spreadsheets and notes that it did.

#include "base/async/shared_result.h"
#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/ui/reports/report_parts.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class AdherenceGrid;
class AdherenceLegend;
class AppBarFrame;
class BottomSheet;
class ExportSheet;
class ReportTile;

class ReportsScreen : public QWidget {
public:
    ReportsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                  QWidget* parent = nullptr);
    ~ReportsScreen() override;

    ReportRange range() const { return m_range; }
    ReportDays days() const;
    // "none" before the first load, "loading", "error", "empty" or "report".
    QString shownBody() const { return m_body; }
    QString errorText() const;
    QPushButton* sendButton() const { return m_send; }
    PeriodSelector* periodSelector() const { return m_period; }
    ReportHeadlines* headlines() const { return m_headlines; }
    QList<ReportBand*> bands() const { return m_bands; }
    ReportBand* band(const QString& title) const;
    AdherenceGrid* grid() const { return m_grid; }
    ExceptionsList* exceptionsList() const { return m_exceptions; }
    FsEmptyGuide* emptyGuide() const { return m_empty; }
    QString browseText() const;
    // The open sheets, for as long as they show.
    ExportSheet* exportSheet() const;
    QWidget* cellSheet() const { return m_cellSheet; }
    QStringList cellSheetTexts() const;
    QList<ReportTile*> cellSheetTiles() const;

    void setRange(ReportRange range);
    void pickCustom();
    void refresh();
    void exportRecords();
    // The date-range picker; the desktop's by default, a scripted one in tests.
    using RangePicker = std::function<QCoro::Task<std::optional<std::pair<QDate, QDate>>>(
        QWidget* context, std::pair<QDate, QDate> shown, QDate first, QDate last)>;
    void setRangePicker(RangePicker picker) { m_picker = std::move(picker); }

private:
    // One fetch of the period's records: what it gave once done, and a result the export awaits.
    struct Request {
        SharedResult<QList<FormEntry>> settled;
        std::optional<QList<FormEntry>> entries;
        std::exception_ptr failure;

        bool isDone() const { return entries.has_value() || failure; }
        void finish(QList<FormEntry> value)
        {
            entries = value;
            settled.setValue(std::move(value));
        }
        void fail(std::exception_ptr error)
        {
            failure = error;
            settled.setError(error);
        }
    };

    void load();
    void rebuild();
    void showCell(const AdherenceRow& row, const AdherenceCell& cell);
    QCoro::Task<void> fetch(std::shared_ptr<Request> request, QString siteId, QDateTime from);
    QCoro::Task<void> refreshing();
    QCoro::Task<void> choosing();
    QCoro::Task<void> exporting();
    QDateTime fromStart() const;

    ProviderContainer& m_container;
    FsNav m_nav;
    ReportRange m_range = ReportRange::quarter;
    std::optional<std::pair<QDate, QDate>> m_custom;
    std::shared_ptr<Request> m_request;
    // What the page shows, indexed for the cell sheet.
    FoodSafetyReport m_report;
    QHash<QString, FormEntry> m_entriesById;
    QHash<QString, FormCategory> m_categoriesById;
    QHash<QString, bool> m_bandOpen;
    bool m_allExceptions = false;
    QString m_body = QStringLiteral("none");
    RangePicker m_picker;

    AppBarFrame* m_bar;
    QPushButton* m_send;
    QScrollArea* m_area;
    QWidget* m_page;
    QVBoxLayout* m_lines;
    QLabel* m_error = nullptr;
    PeriodSelector* m_period = nullptr;
    ReportHeadlines* m_headlines = nullptr;
    QList<ReportBand*> m_bands;
    AdherenceGrid* m_grid = nullptr;
    ExceptionsList* m_exceptions = nullptr;
    FsEmptyGuide* m_empty = nullptr;
    QLabel* m_browse = nullptr;
    QPointer<QWidget> m_exportSheet;
    QPointer<QWidget> m_cellSheet;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
