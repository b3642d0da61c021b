#pragma once

// "Reports": the site's food-safety records of a chosen period side by side for a manager or an
// inspector: the headline figures, which form was filed on which day or week, the records that
// failed a check with what was done about them, and the way into every record. "Send records"
// hands the period's records on as one archive of spreadsheets and notes that it did.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/services/reports_view.h"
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
class ReportSections;
class ReportTile;

class ReportsScreen : public QWidget, private RecordsSendScreenPort {
public:
    ReportsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                  QWidget* parent = nullptr);
    ~ReportsScreen() override;

    ReportRange range() const { return m_range; }
    ReportDays days() const;
    // "none" before the first load, "loading", "error", "empty" or "report".
    QString shownBody() const;
    QString errorText() const;
    QPushButton* sendButton() const { return m_send; }
    // The parts of the body shown, else null.
    PeriodSelector* periodSelector() const;
    ReportHeadlines* headlines() const;
    QList<ReportBand*> bands() const;
    ReportBand* band(const QString& title) const;
    AdherenceGrid* grid() const;
    ExceptionsList* exceptionsList() const;
    FsEmptyGuide* emptyGuide() const;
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
    void setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading);
    void setupPage(QVBoxLayout* column);
    void setupWatches();
    void load();
    void rebuild();
    void showView(ReportsView view);
    ReportSections* makeSections(const ReportsView& view);
    ReportSections* sections() const;
    void showCell(const AdherenceRow& row, const AdherenceCell& cell);
    QCoro::Task<void> fetch(std::shared_ptr<ReportsRequest> request, QString siteId, QDateTime from);
    QCoro::Task<void> refreshing();
    QCoro::Task<void> choosing();
    // RecordsSendScreenPort
    QCoro::Task<std::optional<QSet<QString>>> choose(RecordsSendChoice choice) override;
    QCoro::Task<ShareResult> share(QByteArray archive, QString fileName) override;
    void showMessage(const QString& text, Tone tone) override;
    QDateTime fromStart() const;

    ProviderContainer& m_container;
    RecordsSendController m_sender;
    FsNav m_nav;
    ReportRange m_range = ReportRange::quarter;
    std::optional<std::pair<QDate, QDate>> m_custom;
    std::shared_ptr<ReportsRequest> m_request;
    ReportsView m_view;   // what the page shows
    QHash<QString, bool> m_bandOpen;
    bool m_allExceptions = false;
    RangePicker m_picker;

    AppBarFrame* m_bar;
    QPushButton* m_send;
    QScrollArea* m_area;
    QWidget* m_page;
    QVBoxLayout* m_lines;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    PeriodSelector* m_period = nullptr;
    FsEmptyGuide* m_empty = nullptr;
    QWidget* m_reportBox = nullptr;
    std::unique_ptr<KeyedLooks<ReportSections, ReportsView>> m_sections;   // the last report shown
    QPointer<QWidget> m_exportSheet;
    QPointer<QWidget> m_cellSheet;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
