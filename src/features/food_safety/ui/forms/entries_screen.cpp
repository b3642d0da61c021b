/*
 * Shows the records filed on one day, with day arrows, a search field and category chips to narrow
 * them. A change of day goes through setDay() to load(), which starts run(); the answer lands in
 * m_records, m_error and the loading flags, and showList() draws from those. Searching, choosing a
 * chip or news of forms and categories skips the read and calls showList() directly. Each read
 * carries a number from m_generation, and an answer whose number is no longer the newest is
 * dropped. The pages, chips and tile list must be set up before the watches start, because
 * showList() uses them all.
 */
#include "features/food_safety/ui/forms/entries_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/small_controls.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/form_service.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// Both tables start at index 0 while QDate counts from 1, with Monday as day 1; hence the "- 1" at
// each lookup.
const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// A record stays when it passes both the category filter and the search, and the order is kept.
// Without a filter every category passes. A form whose category id is not among the known ones
// counts as uncategorised: with "c9" deleted, a form still pointing to "c9" is found under the
// uncategorised filter.
QList<FormEntry> filterDayEntries(const QList<FormEntry>& records, const std::optional<QString>& categoryFilter,
                                  const QHash<QString, QString>& categoryIdByFormId, const QSet<QString>& knownCategoryIds,
                                  const QString& query)
{
    // Trimmed and lowered once for all records: " FRI " becomes "fri" and finds "Fridge check". A
    // search of blanks alone becomes empty and lets everything through.
    const QString needle = query.trimmed().toLower();
    QList<FormEntry> kept;
    for (const FormEntry& record : records) {
        if (categoryFilter) {
            const QString category = categoryIdByFormId.value(record.formId);
            const bool uncategorised = category.isEmpty() || !knownCategoryIds.contains(category);
            // The uncategorised filter is a marker value and not a category's id, so it is tested
            // first and never compared with the form's own id.
            if (*categoryFilter == kUncategorisedFilter ? !uncategorised : category != *categoryFilter)
                continue;
        }
        if (!needle.isEmpty() && !record.formName.toLower().contains(needle) && !record.verifiedBy.toLower().contains(needle))
            continue;
        kept.append(record);
    }
    return kept;
}

// With 3 March 2025 as the day this gives "Today, 3 Mar" on that date and "Mon 3 Mar 2025" seen
// from any other. The day must be valid, since its month and weekday are used as table indexes.
QString dayNavLabel(const QDate& day, const QDate& today)
{
    const QString month = QString::fromLatin1(kMonths[day.month() - 1]);
    if (day == today)
        return QStringLiteral("Today, %1 %2").arg(day.day()).arg(month);
    return QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(kWeekdays[day.dayOfWeek() - 1])).arg(day.day()).arg(month).arg(day.year());
}

EntriesScreen::EntriesScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_nav(std::move(nav)),
      m_day(container.read(clockProvider).now().date()),
      m_previous(iconButton(PosIcon::chevronLeft, QStringLiteral("Previous day"), QStringLiteral("entries-previous-day"), TextTone::ink)),
      m_label(new QPushButton),
      m_today(new QPushButton(QStringLiteral("Today"))),
      m_next(iconButton(PosIcon::chevronRight, QStringLiteral("Next day"), QStringLiteral("entries-next-day"), TextTone::ink)),
      m_area(clearScrollArea(QStringLiteral("entries-scroll"), Qt::Vertical)),
      m_pages(new QStackedWidget),
      m_spinner(new QWidget),
      m_errorLabel(new QLabel),
      m_search(new QLineEdit),
      m_chipArea(clearScrollArea(QStringLiteral("entries-chips"), Qt::Horizontal)),
      m_chipRow(new QWidget),
      m_items(new QVBoxLayout),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "EntriesScreen"))
{
    setObjectName(screens::entriesScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Records"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    column->addWidget(m_bar);

    // The day bar sits outside the scroll area, so the arrows stay in reach while the records
    // scroll and while a page shows the spinner or an error.
    setupDayBar(column);
    setupPages();
    m_area->setWidget(new FsContentWidth(m_pages, 1100, QMargins(12, 12, 12, 12)));
    column->addWidget(m_area, 1);
    new PullToRefresh(m_area, [this] { refresh(); });

    setupWatches();
    // The first read starts once the screen is drawn; until then it shows as loading.
    m_loading = container.read(currentSiteIdProvider).has_value();
    // Draws the first frame before anything is read: the spinner when a site is chosen, and
    // otherwise the empty day straight away.
    showDay();
    showList();
    // The screen is the timer's context, so if it is destroyed before the next turn, load() is not
    // called.
    QTimer::singleShot(0, this, [this] { load(); });
}

void EntriesScreen::setupDayBar(QVBoxLayout* column)
{
    auto* dayBar = new QWidget;
    dayBar->setObjectName(QStringLiteral("entries-day-bar"));
    auto* dayRow = new QHBoxLayout(dayBar);
    dayRow->setContentsMargins(8, 4, 8, 4);
    dayRow->setSpacing(4);
    m_label->setObjectName(QStringLiteral("entries-day-label"));
    m_label->setProperty("variant", QStringLiteral("text"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_today->setObjectName(QStringLiteral("entries-today"));
    m_today->setProperty("variant", QStringLiteral("text"));
    dayRow->addWidget(m_previous);
    dayRow->addWidget(m_label, 1);
    dayRow->addWidget(m_today);
    dayRow->addWidget(m_next);
    column->addWidget(new FsContentWidth(dayBar, 1100));
    connect(m_previous, &QToolButton::clicked, this, [this] { setDay(m_day.addDays(-1)); });
    connect(m_next, &QToolButton::clicked, this, [this] { setDay(m_day.addDays(1)); });
    // Asks the clock at the tap and not when the screen is built, so a screen left open past
    // midnight goes to the new day.
    connect(m_today, &QPushButton::clicked, this, [this] { setDay(m_container.read(clockProvider).now().date()); });
    connect(m_label, &QPushButton::clicked, this, [this] { m_tasks.start(pickDay()); });
}

// The order of the pages is fixed: spinner 0, error 1, content 2. showList() picks the last two by
// index, so a page added in between would shift them.
void EntriesScreen::setupPages()
{
    auto* spinnerLine = new QVBoxLayout(m_spinner);
    spinnerLine->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_pages->addWidget(m_spinner);
    auto* errorPage = new QWidget;
    m_errorLabel->setObjectName(QStringLiteral("entries-error"));
    setTextRole(m_errorLabel, TextRole::bodyLarge, TextTone::danger);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(errorPage))->addWidget(m_errorLabel, 0, Qt::AlignCenter);
    m_pages->addWidget(errorPage);

    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    m_clear = makeSearchField(m_search, QStringLiteral("entries-search"), QStringLiteral("Search by form or verifier…"));
    lines->addWidget(m_search);
    // Each keystroke filters the records already held; nothing is read again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        showList();
    });
    auto* chipLine = new QHBoxLayout(m_chipRow);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(8);
    auto* chipRun = new QHBoxLayout;
    chipRun->setContentsMargins(0, 0, 0, 0);
    chipRun->setSpacing(8);
    chipLine->addLayout(chipRun);
    chipLine->addStretch(1);
    // The filter is stored at once but the redraw waits for the next turn, because showList() sets
    // the chips anew and would otherwise do so while their own callback is still running.
    m_chips = std::make_unique<CategoryChips>(chipRun, [this](const std::optional<QString>& filter) {
        m_filter = filter;
        QTimer::singleShot(0, this, [this] { showList(); });
    });
    m_chipArea->setWidget(m_chipRow);
    m_chipArea->setFixedHeight(60);
    lines->addWidget(m_chipArea);
    setupItems(lines);
    lines->addStretch(1);
    m_pages->addWidget(content);
}

// When a provider has no value to give, the lists read before are kept, so the tiles do not lose
// their names, icons and colours. Each piece of news redraws, as both lists decide which chips
// exist and how a tile looks.
void EntriesScreen::setupWatches()
{
    m_consumer.watch(formsProvider, [this](const AsyncValue<QList<FoodSafetyForm>>& forms) {
        if (const auto* latest = forms.latestValue())
            m_forms = *latest;
        showList();
    });
    m_consumer.watch(formCategoriesProvider, [this](const AsyncValue<QList<FormCategory>>& categories) {
        if (const auto* latest = categories.latestValue())
            m_categories = *latest;
        showList();
    });
}

EntriesScreen::~EntriesScreen() = default;

// The category filter is dropped because the chips are built from one day's records and the new
// day may lack that category. The search text stays and applies to the new day too.
void EntriesScreen::setDay(const QDate& day)
{
    m_day = day;
    m_filter.reset();
    showDay();
    load();
}

// Without a site there is nothing to read, so the day counts as loaded and empty. Otherwise the
// spinner replaces the list until run() ends, and any earlier error is forgotten.
void EntriesScreen::load()
{
    if (!m_container.read(currentSiteIdProvider)) {
        m_loaded = true;
        m_records.clear();
        showList();
        return;
    }
    m_loading = true;
    m_error.clear();
    showList();
    // Raising the number makes older reads stale. Two quick taps on "Previous day" start reads 1
    // and 2; if 1 answers last, it no longer matches m_generation and cannot put its records under
    // the wrong date.
    m_tasks.start(run(++m_generation, false));
}

// Does not set m_loading, so the records stay in view while the pull runs.
void EntriesScreen::refresh()
{
    if (!m_container.read(currentSiteIdProvider))
        return;
    m_tasks.start(run(++m_generation, true));
}

// Reads the records of the day that m_day holds when the read begins; with drainFirst it waits for
// the outbox to be drained before that. An error in either step is caught and held, so both
// outcomes go through the same check for a stale or cancelled run.
QCoro::Task<void> EntriesScreen::run(int generation, bool drainFirst)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString site = container.read(currentSiteIdProvider).value_or(QString());
    // A day begins at midnight in the clock's own time zone, which need not be the device's.
    const QDateTime day(m_day, QTime(0, 0), container.read(clockProvider).timeZone());
    QList<FormEntry> records;
    std::exception_ptr failure;
    try {
        if (drainFirst)
            co_await container.read(formServiceProvider).drainOutbox();
        // Checked between the two steps, so that a screen closed during the drain does not start a
        // read nobody will see.
        if (alive.isCancelled())
            co_return;
        records = co_await container.read(formServiceProvider).entriesForDay(site, day);
    } catch (...) {
        failure = std::current_exception();
    }
    // The order matters: the token is asked first, and m_generation, a member, is read only if the
    // screen still exists.
    if (alive.isCancelled() || generation != m_generation)
        co_return;
    m_loading = false;
    if (failure) {
        // A failed pull leaves the list as it was.
        if (!drainFirst || !m_loaded) {
            m_error = failureAfterLead(QStringLiteral("Error loading records: "), failure);
            // With no loaded list to fall back on, a later pull that fails too shows its error
            // instead of staying silent.
            m_loaded = false;
        }
    } else {
        m_records = records;
        m_error.clear();
        m_loaded = true;
    }
    showList();
}

// The dialog offers days from 1 January three years back up to today: on 15 June 2025 that is 1
// January 2022 to 15 June 2025. Closing it without a choice leaves the day, filter and records
// alone.
QCoro::Task<void> EntriesScreen::pickDay()
{
    const CancellationToken alive = m_tasks.token();
    const QDate today = m_container.read(clockProvider).now().date();
    // The namespace is spelled out because this method has the same name and would hide the dialog
    // function.
    const std::optional<QDate> picked =
        co_await brelvo::pickDay(this, m_day, QDate(today.year() - 3, 1, 1), today, QStringLiteral("entries-day-picker"));
    if (alive.isCancelled() || !picked)
        co_return;
    setDay(*picked);
}

// "Today" shows on other days only, and the next arrow is off once today is reached, so the arrows
// do not lead into the future.
void EntriesScreen::showDay()
{
    const QDate today = m_container.read(clockProvider).now().date();
    m_label->setText(dayNavLabel(m_day, today));
    m_today->setVisible(m_day != today);
    m_next->setEnabled(m_day < today);
}

QStringList EntriesScreen::chipTexts() const
{
    return m_chips->texts();
}

// Matches what is on screen: both labels may hold text from an earlier drawing, so m_body decides
// which one counts.
QString EntriesScreen::messageText() const
{
    if (m_body == QLatin1String("error"))
        return m_errorLabel->text();
    return m_body == QLatin1String("noRecords") || m_body == QLatin1String("noMatch") ? m_message->text() : QString();
}

// The one place that chooses what the body shows, and it may be called at any time after setup.
// Loading wins over an error, and an error over the content; in those two cases it returns early
// and leaves chips and tiles as they were, hidden behind the other page.
void EntriesScreen::showList()
{
    if (m_loading) {
        m_body = QStringLiteral("loading");
        m_pages->setCurrentWidget(m_spinner);
        return;
    }
    if (!m_error.isEmpty()) {
        m_body = QStringLiteral("error");
        m_errorLabel->setText(m_error);
        m_pages->setCurrentIndex(1);
        return;
    }
    m_pages->setCurrentIndex(2);

    QHash<QString, QString> categoryOfForm;
    // This map and categoryById below hold pointers into m_forms and m_categories, so neither list
    // may change before the function ends.
    QHash<QString, const FoodSafetyForm*> formById;
    for (const FoodSafetyForm& form : m_forms) {
        formById.insert(form.id, &form);
        if (form.categoryId)
            categoryOfForm.insert(form.id, *form.categoryId);
    }
    QSet<QString> known;
    QHash<QString, const FormCategory*> categoryById;
    for (const FormCategory& category : m_categories) {
        known.insert(category.id);
        categoryById.insert(category.id, &category);
    }

    // The chips: the known categories of the day's records, and whether any is uncategorised.
    QList<const FormCategory*> present;
    bool uncategorised = false;
    for (const FormEntry& record : m_records) {
        // An unknown form and a form without a category both give an empty id here, and both count
        // as uncategorised.
        const QString id = categoryOfForm.value(record.formId);
        if (id.isEmpty() || !known.contains(id)) {
            uncategorised = true;
        } else if (std::none_of(present.begin(), present.end(), [&](const FormCategory* c) { return c->id == id; })) {
            present.append(categoryById.value(id));
        }
    }
    std::sort(present.begin(), present.end(),
              [](const FormCategory* a, const FormCategory* b) { return a->name.toLower() < b->name.toLower(); });
    QList<CategoryChip> chips;
    // The row needs at least one known category. Records in "cleaning", "Temps" and a deleted
    // category give All, cleaning, Temps, Uncategorised; a day with uncategorised records alone
    // gets no chips, as they would all show the same list.
    if (!present.isEmpty()) {
        chips.append({QStringLiteral("entries-chip-all"), QStringLiteral("All"), std::nullopt});
        for (const FormCategory* category : present)
            chips.append({QStringLiteral("entries-chip-") + category->id, category->name, category->id,
                          glyphIcon(categoryIconFor(category->icon), TextTone::ink)});
        if (uncategorised)
            chips.append(
                {QStringLiteral("entries-chip-uncategorised"), QStringLiteral("Uncategorised"), kUncategorisedFilter});
    }
    m_chips->set(chips, m_filter);
    m_chipArea->setVisible(!present.isEmpty());

    const QDateTime now = m_container.read(clockProvider).now();
    const QList<FormEntry> shown = filterDayEntries(m_records, m_filter, categoryOfForm, known, m_query);
    QList<ReportTileLook> looks;
    // The guide depends on the day's records, not on the filtered ones, so a search that finds
    // nothing today gives "noMatch" instead. An empty earlier day gives "noRecords", as the
    // guide's advice to fill a form fits today alone.
    if (m_records.isEmpty() && m_day == now.date()) {
        m_body = QStringLiteral("guide");
    } else if (!shown.isEmpty()) {
        m_body = QStringLiteral("list");
        const QTimeZone zone = m_container.read(clockProvider).timeZone();
        for (const FormEntry& record : shown) {
            // Null when the form is not among those read. The record still gets its tile, with no
            // form and with the icon and colour of a record without a category.
            const FoodSafetyForm* form = formById.value(record.formId);
            const FormCategory* category =
                form && form->categoryId ? categoryById.value(*form->categoryId) : nullptr;
            looks.append({.record = record,
                          .form = form ? std::optional(*form) : std::nullopt,
                          .icon = categoryIconFor(category ? category->icon : std::nullopt),
                          .colour = category ? category->color : std::nullopt,
                          .timeText = record.submittedAt.toTimeZone(zone).toString(QStringLiteral("HH:mm")),
                          .minute = now.toSecsSinceEpoch() / 60});
        }
    } else {
        m_body = m_records.isEmpty() ? QStringLiteral("noRecords") : QStringLiteral("noMatch");
        m_message->setText(m_records.isEmpty() ? QStringLiteral("No records on this day")
                                               : QStringLiteral("No records match your filter"));
    }
    m_guide->setVisible(m_body == QLatin1String("guide"));
    m_message->setVisible(m_body == QLatin1String("noRecords") || m_body == QLatin1String("noMatch"));
    m_tileBox->setVisible(!looks.isEmpty());
    // Also called with an empty list, which clears the tiles when the guide or a message takes
    // their place. Keyed by record id, since one form can be filed several times in a day.
    m_tiles->set(looks, [](const ReportTileLook& look) { return look.record.id; },
                 [this, now](const ReportTileLook& look) { return look.make(now, m_nav); });
}

// Guide, message and tile box lie under one another in the same column, and showList() shows one
// of the three at a time. The first two start hidden, because that choice is not made until the
// content page is first drawn.
void EntriesScreen::setupItems(QVBoxLayout* lines)
{
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(8);
    auto* fill = new QPushButton(QStringLiteral("Fill a form"));
    fill->setObjectName(QStringLiteral("entries-fill-a-form"));
    connect(fill, &QPushButton::clicked, this, [this] { m_nav.to(QStringLiteral("foodSafetyForms")); });
    m_guide = new FsEmptyGuide(
        PosIcon::history, QStringLiteral("Nothing filed yet today"),
        QStringLiteral("Every form you submit is kept here as a record: who filled it in, when, and every answer. Use the "
                       "arrows above to go back through earlier days."),
        {QStringLiteral("Fill a form and tap Submit. It shows here straight away."),
         QStringLiteral("To see a week or a month at once, or to send records to your verifier, use Reports.")},
        fill);
    m_guide->hide();
    m_items->addWidget(m_guide);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("entries-message"));
    setTextRole(m_message, TextRole::bodyLarge, TextTone::muted);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMinimumHeight(120);
    m_message->hide();
    m_items->addWidget(m_message);
    m_tileBox = new QWidget;
    auto* tiles = new QVBoxLayout(m_tileBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    m_tiles = std::make_unique<KeyedLooks<ReportTile, ReportTileLook>>(tiles);
    m_items->addWidget(m_tileBox);
    lines->addLayout(m_items);
}

// The guide widget exists all along; null here means that it is not what the body shows.
FsEmptyGuide* EntriesScreen::guide() const
{
    return m_body == QLatin1String("guide") ? m_guide : nullptr;
}

QList<ReportTile*> EntriesScreen::tiles() const
{
    return m_tiles->widgets();
}

}  // namespace brelvo
