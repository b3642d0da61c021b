/*
 * Runs the reports page: it fetches a site's form entries for the chosen period, turns them into a
 * view and shows the body that view calls for. load() and refreshing() put a ReportsRequest in
 * m_request, rebuild() makes the view from it with the forms and categories, and showView() shows
 * or hides the parts of the page. Loading and date picking run as coroutines in m_tasks and check
 * its token after a wait, since the screen may be gone by then. Folds and the opened exceptions
 * list are kept in the screen, so they survive a rebuilt report.
 */
#include "features/food_safety/ui/reports/reports_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"
#include "features/food_safety/services/review_period_digest.h"
#include "features/food_safety/ui/reports/adherence_grid.h"
#include "features/food_safety/ui/reports/exception_card.h"
#include "features/food_safety/ui/reports/records_export_sheet.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace brelvo {

namespace {

constexpr char16_t kBrowseChecklistGlyph = 0xe6b1;
constexpr char16_t kBrowseChevronGlyph = 0xe5cc;

const QString kNoExceptions =
    QStringLiteral("No exceptions in this period. Every completed record passed its checks.");

// The starting value of m_picker; it only adds the dialog's title. The dates come by value, so the
// coroutine keeps its own copies while the dialog is open.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> desktopRangePicker(QWidget* context, std::pair<QDate, QDate> shown,
                                                                        QDate first, QDate last)
{
    co_return co_await pickDayRange(context, shown, first, last, QStringLiteral("Report period"));
}

}  // namespace

// The report's headline figures and its bands, made from one view.
class ReportSections : public QWidget {
public:
    ReportHeadlines* headlines = nullptr;
    QList<ReportBand*> bands;
    AdherenceGrid* grid = nullptr;
    // Stays null when the period has no exceptions, as the reassurance takes the list's place.
    ExceptionsList* exceptions = nullptr;
    QLabel* browse = nullptr;
};

ReportsScreen::ReportsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_sender(container, *this),
      m_nav(std::move(nav)),
      m_picker(&desktopRangePicker),
      m_send(new QPushButton(posIcon(PosIcon::share, TextTone::accent), QStringLiteral("Send records"))),
      m_area(clearScrollArea(QStringLiteral("fs-reports-scroll"), Qt::Vertical)),
      m_page(new QWidget),
      m_lines(new QVBoxLayout(m_page)),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "ReportsScreen"))
{
    setObjectName(screens::reportsScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupBar(column, leading);
    setupPage(column);
    // The watches come last because their handlers may rebuild the page, which needs the widgets
    // made above.
    setupWatches();
    // Loading starts from the event loop, once the constructor has returned. With the screen as
    // context, the call is dropped if the screen is deleted first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// The title, the connection and "Send records".
void ReportsScreen::setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Reports"), this);
    m_bar->addTrailing(new ConnectivityDot(m_container));
    m_send->setObjectName(QStringLiteral("fs-reports-send"));
    m_send->setProperty("variant", "tonal");
    m_send->setMinimumHeight(48);
    // Stays off until a site is known: load() and refreshing() turn it on once they have a
    // request.
    m_send->setEnabled(false);
    connect(m_send, &QPushButton::clicked, this, [this] { exportRecords(); });
    m_bar->addTrailing(m_send);
    column->addWidget(m_bar);
}

// One part of the page for each body: the spinner, the failure, the period with the empty guide
// or the report; the body shows the parts it needs.
void ReportsScreen::setupPage(QVBoxLayout* column)
{
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(16);
    m_loading = new ProgressSpinner(36, m_container.read(clockProvider));
    m_loading->setObjectName(QStringLiteral("fs-reports-loading"));
    m_lines->addWidget(m_loading, 0, Qt::AlignHCenter);
    m_error = fsWrappedText(QString(), TextRole::bodyLarge, TextTone::danger, QStringLiteral("fs-reports-error"));
    m_lines->addWidget(m_error);
    // The null dates and the 0 are placeholders; showView() fills in the real period whenever it
    // shows the selector.
    m_period = new PeriodSelector(
        m_range, QDate(), QDate(), 0, [this](ReportRange range) { setRange(range); }, [this] { pickCustom(); });
    m_lines->addWidget(m_period);
    m_empty = makeEmptyReportGuide(0, [nav = m_nav] { nav.to(QStringLiteral("foodSafetyForms")); });
    m_lines->addWidget(m_empty);
    auto* report = new QWidget;
    auto* reportLines = new QVBoxLayout(report);
    reportLines->setContentsMargins(0, 0, 0, 0);
    m_reportBox = report;
    m_sections = std::make_unique<KeyedLooks<ReportSections, ReportsView>>(reportLines);
    m_lines->addWidget(report);
    m_lines->addStretch(1);
    m_area->setWidget(new FsContentWidth(m_page, 1100, QMargins(12, 12, 12, 24)));
    column->addWidget(m_area, 1);
    new PullToRefresh(m_area, [this] { refresh(); });
    showView(ReportsView{});
}

void ReportsScreen::setupWatches()
{
    // New forms or categories don't change the entries, so the page is rebuilt without a fetch.
    // While a request is still running nothing is done: fetch() rebuilds when it ends and reads
    // the current values then.
    m_consumer.watch(formsProvider, [this](const auto&) {
        if (m_request && m_request->isDone())
            rebuild();
    });
    m_consumer.watch(formCategoriesProvider, [this](const auto&) {
        if (m_request && m_request->isDone())
            rebuild();
    });
    // Records filed or synced elsewhere show up; the first load waits for the first frame.
    auto seen = std::make_shared<std::optional<int>>();
    // The first revision is only noted, and a later one loads when it differs: 7, 7, 8 gives a
    // single load, at 8. The shared pointer keeps one memory for all copies of the handler.
    m_consumer.watch(entriesRevisionProvider, [this, seen](const int& revision) {
        const bool changed = seen->has_value() && **seen != revision;
        *seen = revision;
        if (changed)
            load();
    });
}

// Defaulted here, after ReportSections is defined, so that tearing down m_sections sees the
// complete type.
ReportsScreen::~ReportsScreen() = default;

// Worked out anew on each call, so the fixed ranges move with the clock's date.
ReportDays ReportsScreen::days() const
{
    return reportDays(m_range, m_custom, m_container.read(clockProvider).now().date());
}

// Midnight at the start of the first day, in the clock's time zone. The fetch has only this lower
// bound; the last day comes in when rebuild() passes it to reportsViewOf().
QDateTime ReportsScreen::fromStart() const
{
    return QDateTime(days().from, QTime(0, 0), m_container.read(clockProvider).timeZone());
}

// Without a site the page stays as it is. Otherwise a fresh request replaces m_request before the
// fetch starts, which makes any running fetch outdated, and the rebuild in between shows the new
// request's state.
void ReportsScreen::load()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        return;
    auto request = std::make_shared<ReportsRequest>();
    m_request = request;
    // On even while the entries are still coming, since exportRecords() hands over the request
    // itself rather than its entries.
    m_send->setEnabled(true);
    rebuild();
    m_tasks.start(fetch(request, *siteId, fromStart()));
}

QCoro::Task<void> ReportsScreen::fetch(std::shared_ptr<ReportsRequest> request, QString siteId, QDateTime from)
{
    // Taken before the first wait, as m_tasks can't be read once the screen is gone.
    const CancellationToken alive = m_tasks.token();
    std::exception_ptr failure;
    QList<FormEntry> entries;
    try {
        entries = co_await m_container.read(formServiceProvider).entriesSince(siteId, from);
    } catch (...) {
        failure = std::current_exception();
    }
    // Stands after the try block so that it covers success and failure alike.
    if (alive.isCancelled())
        co_return;
    // The request gets its result even when a newer one has replaced it, as a send in progress may
    // still hold it.
    if (failure)
        request->fail(failure);
    else
        request->finish(entries);
    // Only the latest request may redraw. Tap 90 days, then 180: if the 90-day answer arrives
    // last, it settles its own request and the page keeps showing 180.
    if (request == m_request)
        rebuild();
}

void ReportsScreen::refresh()
{
    m_tasks.start(refreshing());
}

// Unlike load(), leaves the present report on screen until the new entries are in. A failure is
// only logged, so the old report stays.
QCoro::Task<void> ReportsScreen::refreshing()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    QList<FormEntry> entries;
    try {
        // Records waiting on this device go first, so the report holds them as the cloud does.
        co_await m_container.read(formServiceProvider).drainOutbox();
        // The next call reads m_container, so the screen must still be there.
        if (alive.isCancelled())
            co_return;
        entries = co_await m_container.read(formServiceProvider).entriesSince(*siteId, fromStart());
    } catch (...) {
        qCDebug(lcFoodSafety).noquote() << "reports: refresh failed (" + ErrorLogger::errorText(std::current_exception()) + ")";
        co_return;
    }
    if (alive.isCancelled())
        co_return;
    // Finished before it becomes m_request, so the rebuild goes straight to the result without the
    // spinner.
    auto request = std::make_shared<ReportsRequest>();
    request->finish(entries);
    m_request = request;
    m_send->setEnabled(true);
    rebuild();
}

// Leaves m_custom alone, since days() ignores it unless the range is custom.
void ReportsScreen::setRange(ReportRange range)
{
    m_range = range;
    load();
}

void ReportsScreen::pickCustom()
{
    m_tasks.start(choosing());
}

// The range changes only after a pick, so cancelling the dialog leaves the period, the report and
// the chips untouched.
QCoro::Task<void> ReportsScreen::choosing()
{
    const CancellationToken alive = m_tasks.token();
    const QDate today = m_container.read(clockProvider).now().date();
    const ReportDays shown = days();
    // Opens on the period in force and allows dates from 1 January four years back up to today:
    // any day in 2026 gives 1 January 2022.
    const std::optional<std::pair<QDate, QDate>> picked =
        co_await m_picker(this, {shown.from, shown.to}, QDate(today.year() - 4, 1, 1), today);
    if (alive.isCancelled() || !picked)
        co_return;
    m_custom = picked;
    m_range = ReportRange::custom;
    load();
}

QString ReportsScreen::shownBody() const
{
    return reportsBodyName(m_view.body);
}

QString ReportsScreen::errorText() const
{
    return m_view.body == ReportsBody::error ? m_error->text() : QString();
}

// isHidden() looks at the widget's own flag, which showView() sets, so this works before the
// window is shown; isVisible() would not.
PeriodSelector* ReportsScreen::periodSelector() const
{
    return m_period->isHidden() ? nullptr : m_period;
}

FsEmptyGuide* ReportsScreen::emptyGuide() const
{
    return m_empty->isHidden() ? nullptr : m_empty;
}

// m_sections keeps its last report while another body shows, so the body is checked first and
// hidden sections are not given out.
ReportSections* ReportsScreen::sections() const
{
    if (m_view.body != ReportsBody::report)
        return nullptr;
    const QList<ReportSections*> shown = m_sections->widgets();
    return shown.isEmpty() ? nullptr : shown.first();
}

ReportHeadlines* ReportsScreen::headlines() const
{
    return sections() ? sections()->headlines : nullptr;
}

QList<ReportBand*> ReportsScreen::bands() const
{
    return sections() ? sections()->bands : QList<ReportBand*>{};
}

ReportBand* ReportsScreen::band(const QString& title) const
{
    for (ReportBand* band : bands())
        if (band->title() == title)
            return band;
    return nullptr;
}

AdherenceGrid* ReportsScreen::grid() const
{
    return sections() ? sections()->grid : nullptr;
}

ExceptionsList* ReportsScreen::exceptionsList() const
{
    return sections() ? sections()->exceptions : nullptr;
}

QString ReportsScreen::browseText() const
{
    return sections() ? sections()->browse->text() : QString();
}

void ReportsScreen::rebuild()
{
    // Lists that have no value yet count as empty; the watches rebuild the page when they arrive.
    const QList<FoodSafetyForm>* forms = m_container.read(formsProvider).valueOrNull();
    const QList<FormCategory>* categories = m_container.read(formCategoriesProvider).valueOrNull();
    const ReportDays period = days();
    showView(reportsViewOf(m_request.get(), forms ? *forms : QList<FoodSafetyForm>{},
                       categories ? *categories : QList<FormCategory>{}, period.from, period.to,
                       m_container.read(clockProvider).timeZone()));
}

void ReportsScreen::showView(ReportsView view)
{
    m_view = std::move(view);
    const ReportsBody body = m_view.body;
    m_loading->setVisible(body == ReportsBody::loading);
    m_error->setVisible(body == ReportsBody::error);
    m_error->setText(m_view.error);
    const bool done = body == ReportsBody::empty || body == ReportsBody::report;
    m_period->setVisible(done);
    // Taken from the report and not from days(), so the dates and the count match the figures
    // below them.
    if (done)
        m_period->setPeriod(m_range, m_view.report.period.from.date(), m_view.report.period.to.date(),
                            m_view.report.period.dayCount);
    m_empty->setVisible(body == ReportsBody::empty);
    m_empty->titleLabel()->setText(emptyReportTitle(m_view.report.period.dayCount));
    m_reportBox->setVisible(body == ReportsBody::report);
    // A reload that reads the same keeps the bands, their folds and the grid's scroll.
    if (body == ReportsBody::report)
        m_sections->set({m_view}, [](const ReportsView&) { return QStringLiteral("report"); },
                        [this](const ReportsView& shown) { return makeSections(shown); });
}

// Builds the whole report column from one view: the headlines, then the Adherence, Exceptions and
// Records bands. The result has no parent yet; m_sections places it.
ReportSections* ReportsScreen::makeSections(const ReportsView& view)
{
    auto* sections = new ReportSections;
    auto* lines = new QVBoxLayout(sections);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(16);
    const FoodSafetyReport& report = view.report;
    sections->headlines = new ReportHeadlines(report);
    lines->addWidget(sections->headlines);

    const auto addBand = [this, sections, lines](const QString& title, const std::optional<QString>& subtitle,
                                                 QWidget* content, bool foldable) {
        // Fold states are stored under the band's title, so titles must differ. A title not stored
        // yet starts open, and a band the user folded comes back folded after a rebuild.
        auto* band = new ReportBand(title, subtitle, content, foldable, m_bandOpen.value(title, true),
                                    [this, title](bool open) { m_bandOpen.insert(title, open); });
        sections->bands.append(band);
        lines->addWidget(band);
    };

    auto* adherence = new QWidget;
    auto* adherenceLines = new QVBoxLayout(adherence);
    adherenceLines->setContentsMargins(0, 0, 0, 0);
    adherenceLines->setSpacing(12);
    sections->grid =
        new AdherenceGrid(report, [this](const AdherenceRow& row, const AdherenceCell& cell) { showCell(row, cell); });
    adherenceLines->addWidget(sections->grid);
    adherenceLines->addWidget(new AdherenceLegend);
    if (!report.dormantForms.isEmpty())
        adherenceLines->addWidget(makeDormantFormsNote(report.dormantForms));
    addBand(QStringLiteral("Adherence"), view.adherenceSubtitle, adherence, false);

    // The subtitle's presence decides between the list and the reassurance; only the list can be
    // folded.
    if (view.exceptionsSubtitle) {
        // m_allExceptions turns true when the rest of the cards are asked for and is not reset, so
        // later rebuilds start with the full list.
        sections->exceptions = new ExceptionsList(report.exceptions, view.entriesById, m_nav, m_allExceptions,
                                                  [this] { m_allExceptions = true; });
        addBand(QStringLiteral("Exceptions"), view.exceptionsSubtitle, sections->exceptions, true);
    } else {
        addBand(QStringLiteral("Exceptions"), std::nullopt, makeReportReassurance(kNoExceptions), false);
    }

    auto* browse = new FsCardButton;
    browse->setObjectName(QStringLiteral("fs-reports-browse"));
    browse->setCursor(Qt::PointingHandCursor);
    browse->setAccessibleName(QStringLiteral("Browse all records"));
    auto* browseLine = new QHBoxLayout(browse);
    browseLine->setContentsMargins(16, 10, 12, 10);
    browseLine->setSpacing(12);
    auto* listIcon = new ToneGlyph(kBrowseChecklistGlyph, 24, [](const PosTokens& tokens) { return tokens.accent; });
    listIcon->setProperty("decorative", true);
    browseLine->addWidget(listIcon, 0, Qt::AlignVCenter);
    auto* browseWords = new QVBoxLayout;
    browseWords->setSpacing(2);
    QLabel* browseTitle = fsText(QStringLiteral("Browse all records"), TextRole::bodyLarge, TextTone::ink);
    setTextRole(browseTitle, TextRole::bodyLarge, TextTone::ink, QFont::DemiBold);
    browseWords->addWidget(browseTitle);
    sections->browse =
        fsWrappedText(view.browseText, TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-reports-browse-text"));
    browseWords->addWidget(sections->browse);
    browseLine->addLayout(browseWords, 1);
    auto* chevron = new ToneGlyph(kBrowseChevronGlyph, 20, [](const PosTokens& tokens) { return tokens.inkMuted; });
    chevron->setProperty("decorative", true);
    browseLine->addWidget(chevron, 0, Qt::AlignVCenter);
    connect(browse, &QAbstractButton::clicked, this, [nav = m_nav] { nav.to(QStringLiteral("foodSafetyEntries")); });
    addBand(QStringLiteral("Records"), QStringLiteral("The entries themselves"), browse, false);
    return sections;
}

void ReportsScreen::showCell(const AdherenceRow& row, const AdherenceCell& cell)
{
    QList<FormEntry> records;
    for (const QString& id : cell.entryIds)
        if (const auto found = m_view.entriesById.constFind(id); found != m_view.entriesById.constEnd())
            records.append(*found);
    // Newest first; records with the same time keep the order of the cell's ids.
    std::stable_sort(records.begin(), records.end(),
                     [](const FormEntry& a, const FormEntry& b) { return a.submittedAt > b.submittedAt; });
    const FoodSafetyReport& report = m_view.report;
    // The category comes from the row's form and serves all tiles of the sheet. If the form or the
    // category can't be found it stays empty, and the tiles get no colour.
    const auto rowFound = report.forms.constFind(row.formId);
    const FoodSafetyForm* rowForm = rowFound == report.forms.constEnd() ? nullptr : &*rowFound;
    std::optional<FormCategory> category;
    if (rowForm && rowForm->categoryId)
        if (const auto found = m_view.categoriesById.constFind(*rowForm->categoryId);
            found != m_view.categoriesById.constEnd())
            category = *found;

    // The sheet hangs on the window and can vanish with it; the QPointer turns null then.
    QPointer<BottomSheet> sheet = new BottomSheet(window());
    sheet->setObjectName(QStringLiteral("fs-report-cell-sheet"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    QLabel* title = fsText(row.name, TextRole::titleMedium, TextTone::ink, QStringLiteral("fs-cell-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    column->addWidget(title);
    // A weekly cell is named by its first day, as in "Week of 2 Mar 2026"; otherwise the date
    // stands alone.
    column->addWidget(fsText((report.bucket == ReportBucket::week ? QStringLiteral("Week of ") : QString())
                                 + humanDate(cell.start.date()),
                             TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-cell-date")));
    auto* list = new QWidget;
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    const QDateTime now = m_container.read(clockProvider).now();
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    for (const FormEntry& record : records) {
        const auto form = report.forms.constFind(record.formId);
        // The time is shown in the clock's zone: 13:05 UTC reads 14:05 in a zone one hour ahead.
        tiles->addWidget(new ReportTile(record, form == report.forms.constEnd() ? std::nullopt : std::optional(*form),
                                        categoryIconFor(category ? category->icon : std::nullopt),
                                        category ? category->color : std::nullopt,
                                        record.submittedAt.toTimeZone(zone).toString(QStringLiteral("HH:mm")), now, m_nav));
    }
    tiles->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("fs-cell-list"), Qt::Vertical);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // Caps the sheet's content at nine tenths of the window, 720 of 800 pixels; a longer list
    // scrolls inside.
    body->setMaximumHeight(int(window()->height() * 0.9));
    sheet->setContent(body);
    m_cellSheet = sheet.data();
    m_tasks.start(openSheetUntilClosed(sheet));
}

ExportSheet* ReportsScreen::exportSheet() const
{
    return static_cast<ExportSheet*>(m_exportSheet.data());
}

QStringList ReportsScreen::cellSheetTexts() const
{
    QStringList texts;
    // The keys are object names given in showCell(); their order here puts the title before the
    // date.
    if (m_cellSheet)
        for (const char* key : {"fs-cell-title", "fs-cell-date"})
            if (const QLabel* label = m_cellSheet->findChild<QLabel*>(QString::fromLatin1(key)))
                texts.append(label->text());
    return texts;
}

QList<ReportTile*> ReportsScreen::cellSheetTiles() const
{
    return m_cellSheet ? m_cellSheet->findChildren<ReportTile*>() : QList<ReportTile*>{};
}

void ReportsScreen::exportRecords()
{
    const ReportDays period = days();
    // Passes the request as it is, running or done, with the period in force at the click.
    m_tasks.start(m_sender.send(m_request, period.from, period.to, m_tasks.token()));
}

// Shows the export sheet and waits for it to close. Gives the chosen keys, or nothing when the
// sheet is closed without a choice.
QCoro::Task<std::optional<QSet<QString>>> ReportsScreen::choose(RecordsSendChoice offered)
{
    // Shared between this coroutine and the sheet's callback, as either may outlast the other when
    // the window closes.
    auto chosen = std::make_shared<std::optional<QSet<QString>>>();
    QPointer<BottomSheet> sheet = new BottomSheet(window());
    sheet->setObjectName(QStringLiteral("fs-export-bottom-sheet"));
    // The keys are stored before the sheet closes, because closing lets the wait below end and the
    // result is read right after it.
    auto* choice = new ExportSheet(std::move(offered), [sheet, chosen](QSet<QString> keys) {
        *chosen = std::move(keys);
        if (sheet)
            sheet->close();
    });
    choice->setMaximumHeight(int(window()->height() * 0.9));
    sheet->setContent(choice);
    m_exportSheet = choice;
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window: nothing of it may be touched
    co_return *chosen;
}

QCoro::Task<ShareResult> ReportsScreen::share(QByteArray archive, QString fileName)
{
    return m_container.read(shareSheetProvider)
        .shareFileWithResult(std::move(archive), fileName, QStringLiteral("application/zip"), fileName);
}

// Any tone other than danger or success looks plain. The four seconds are measured with the
// container's clock.
void ReportsScreen::showMessage(const QString& text, Tone tone)
{
    const SnackBar::Tone look = tone == Tone::danger    ? SnackBar::Tone::danger
                                : tone == Tone::success ? SnackBar::Tone::success
                                                        : SnackBar::Tone::plain;
    SnackBar::showOn(this, text, look)->lastFor(std::chrono::seconds(4), m_container.read(clockProvider));
}

}  // namespace brelvo
