/*
 * Builds the food safety home: a bar over a scrolling column of cards that follow provider values.
 * The constructor lays out the frames, and watchCards ties providers to cards; a change marks its
 * card stale, and one queued pass then reads the providers again and builds the marked cards. The
 * body builders keep pointers to the labels and chips they make, which the text accessors read, so
 * these must be renewed with every body. Refresh drops cached values, sends waiting records in a
 * task tied to the screen, and reports the outcome in a snack bar.
 */
#include "features/food_safety/ui/food_safety_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/text_role.h"
#include "features/ai/ui/advisor/briefing_icon_widget.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/missed_yesterday.h"
#include "features/food_safety/services/schedule_views.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/services/todays_forms.h"
#include "features/food_safety/ui/orientation/walkthrough_offer.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

// A form saved without a name still needs a readable chip, so an empty name becomes "Form".
QString shownName(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Form") : name;
}

// The small text button of the records card: snug at its sides, still a thumb's height.
QPushButton* compactButton(const QString& text, const QString& key)
{
    // Created without a parent; the layout the caller adds it to gives it one, and with that an
    // owner.
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    button->setProperty("dense", true);
    return button;
}

// A card's head: its badge, a title and what stands at the end.
QHBoxLayout* cardHead(CardBadge* badge, QWidget* middle, QWidget* end = nullptr)
{
    // The row has no parent yet: the caller's addLayout attaches it and hands its widgets to the
    // card. The stretch on the middle part pushes `end` to the far edge.
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(badge, 0, Qt::AlignVCenter);
    head->addWidget(middle, 1);
    if (end)
        head->addWidget(end, 0, Qt::AlignVCenter);
    return head;
}

}  // namespace

// `shell`, `nav` and `afterPlace` are moved from in the initialiser list, so whatever needs
// navigation takes `m_nav`, never `nav`. The widgets made here without a parent get one as they
// are added to the layouts in the body.
FoodSafetyScreen::FoodSafetyScreen(ProviderContainer& container, FoodSafetyHomeShell shell, FsNav nav,
                                   PlaceSavedAction afterPlace, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shell(std::move(shell)),
      m_nav(std::move(nav)),
      m_siteLabel(fsText({}, TextRole::bodySmall, TextTone::barInk, QStringLiteral("fs-home-site"))),
      m_refresh(
          iconButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("fs-home-refresh"), TextTone::barInk)),
      m_refreshRing(new QWidget),
      m_area(clearScrollArea(QStringLiteral("fs-home-scroll"), Qt::Vertical)),
      m_content(new QWidget),
      m_summary(new HomeCard),
      m_summaryBody(new QVBoxLayout),
      m_setup(new GettingSetUpCard(container, m_nav, std::move(afterPlace))),
      m_today(new HomeCard),
      m_todayBody(new QVBoxLayout),
      m_comingUp(new HomeCard),
      m_comingUpBody(new QVBoxLayout),
      m_suggestion(new WalkthroughSuggestionCard(container)),
      m_pair(new QBoxLayout(QBoxLayout::TopToBottom)),
      m_temperature(new QWidget),
      m_records(new HomeCard),
      m_recordsLine(fsWrappedText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-records-line"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "FoodSafetyScreen"))
{
    setObjectName(screens::foodSafetyScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The setup methods only create and place widgets. They must all run before watchCards, since
    // the show methods write into the labels, layouts and views made here.
    setupBar(column);
    auto* cards = new QVBoxLayout(m_content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    setupDayCards(cards);
    cards->addWidget(m_suggestion);
    cards->addWidget(dictateEntryRow(m_nav));
    setupTemperatureAndRecords(cards);
    // Takes up the spare height in a tall window, so the cards stay together at the top instead of
    // spreading out.
    cards->addStretch(1);
    // The content's own width decides how the last two cards stand, so its resize events are
    // watched; see eventFilter. Installed before the content goes into the scroll area, so that
    // its first sizing there is seen too.
    m_content->installEventFilter(this);
    m_area->setWidget(new FsContentWidth(m_content, 1100, QMargins(16, 16, 16, 16)));
    column->addWidget(m_area, 1);

    // A change can come while a card reads its values; each card is built again once, after it.
    watchCards();
}

// The bar: the title over the site's name, the connection, the briefing, refresh and the account.
void FoodSafetyScreen::setupBar(QVBoxLayout* column)
{
    // The shell may come without a leading widget factory; calling an empty std::function would
    // throw, hence the test.
    m_bar = new AppBarFrame(m_shell.leading ? m_shell.leading(this) : nullptr, QStringLiteral("Food Safety"), this);
    auto* title = new QWidget;
    auto* titleLines = new QVBoxLayout(title);
    titleLines->setContentsMargins(0, 0, 0, 0);
    titleLines->setSpacing(0);
    QLabel* heading =
        fsText(QStringLiteral("Food Safety"), TextRole::appBarTitle, TextTone::barInk, QStringLiteral("fs-home-title"));
    titleLines->addWidget(heading);
    m_siteLabel->setProperty("elides", true);
    // An ignored width hint keeps a long site name from demanding room in the bar; the label takes
    // the width that is left.
    m_siteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* fade = new QGraphicsOpacityEffect(m_siteLabel);
    fade->setOpacity(0.75);
    m_siteLabel->setGraphicsEffect(fade);
    // Stays hidden until showTitle has a name to put in it, so no blank second line shows under
    // the title.
    m_siteLabel->hide();
    titleLines->addWidget(m_siteLabel);
    m_bar->setTitleWidget(title);
    m_bar->addTrailing(new ConnectivityDot(m_container));
    m_bar->addTrailing(new BriefingIconWidget(m_container, [this] { m_nav.to(QStringLiteral("advisor")); }));
    // The button and the ring share one box, and showRefreshing shows one of them at a time. The
    // ring's box is as large as a full touch target although the spinner inside measures 18.
    auto* refreshBox = new QWidget;
    auto* refreshLine = new QHBoxLayout(refreshBox);
    refreshLine->setContentsMargins(0, 0, 0, 0);
    refreshLine->addWidget(m_refresh);
    m_refreshRing->setObjectName(QStringLiteral("fs-home-refreshing"));
    m_refreshRing->setFixedSize(48, 48);
    auto* ringLine = new QVBoxLayout(m_refreshRing);
    ringLine->addWidget(new ProgressSpinner(18, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_refreshRing->hide();
    refreshLine->addWidget(m_refreshRing);
    m_bar->addTrailing(refreshBox);
    connect(m_refresh, &QToolButton::clicked, this, [this] { refresh(); });
    // The account widget is optional, so `m_account` has to be tested before use. It starts hidden
    // because only showTitle, once the site is known, can tell whether it belongs here.
    if (m_shell.account) {
        m_account = m_shell.account();
        m_account->hide();
        m_bar->addTrailing(m_account);
    }
    column->addWidget(m_bar);
}

// The day's summary, getting set up, today and coming up.
void FoodSafetyScreen::setupDayCards(QVBoxLayout* cards)
{
    m_summary->setObjectName(QStringLiteral("fs-day-summary"));
    m_summaryBody->setContentsMargins(16, 14, 16, 14);
    m_summary->setLayout(m_summaryBody);
    // Each view works on the body layout of one card and fills it later from a look, a plain value
    // holding what the card shows. Here the card stays empty until showSummary runs.
    m_summaryView = std::make_unique<KeyedLooks<QWidget, HomeSummaryLook>>(m_summaryBody);
    cards->addWidget(m_summary);
    cards->addWidget(m_setup);
    m_today->setObjectName(QStringLiteral("fs-today-card"));
    m_todayBody->setContentsMargins(16, 12, 16, 12);
    m_todayBody->setSpacing(0);
    m_today->setLayout(m_todayBody);
    m_todayView = std::make_unique<KeyedLooks<QWidget, HomeTodayLook>>(m_todayBody);
    cards->addWidget(m_today);
    m_comingUp->setObjectName(QStringLiteral("fs-coming-up-card"));
    m_comingUpBody->setContentsMargins(16, 12, 16, 12);
    m_comingUpBody->setSpacing(0);
    m_comingUp->setLayout(m_comingUpBody);
    m_comingUpView = std::make_unique<KeyedLooks<QWidget, HomeComingUpLook>>(m_comingUpBody);
    cards->addWidget(m_comingUp);
}

// Temperatures beside the records, side by side when the window is wide.
void FoodSafetyScreen::setupTemperatureAndRecords(QVBoxLayout* cards)
{
    // The layout stays empty here, but showTemperature reaches it through layout() without a
    // check, so it must exist before the first pass.
    auto* temperatureLine = new QVBoxLayout(m_temperature);
    temperatureLine->setContentsMargins(0, 0, 0, 0);
    m_records->setObjectName(QStringLiteral("fs-records-card"));
    auto* recordsColumn = new QVBoxLayout(m_records);
    recordsColumn->setContentsMargins(16, 14, 16, 10);
    recordsColumn->setSpacing(10);
    QLabel* recordsTitle =
        fsText(QStringLiteral("Records"), TextRole::titleMedium, TextTone::ink, QStringLiteral("fs-records-title"));
    // Sets the role and tone again only to add the heavier weight, which fsText does not take.
    setTextRole(recordsTitle, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    recordsColumn->addLayout(cardHead(new CardBadge(homeGlyphs::folder, StatusTone::info), recordsTitle));
    recordsColumn->addWidget(new FsSummaryPanel(m_recordsLine));
    auto* links = new QWidget;
    auto* flow = new FlowLayout(0, 0, links);
    const std::pair<QString, QString> destinations[] = {
        {QStringLiteral("Records"), QStringLiteral("foodSafetyEntries")},
        {QStringLiteral("Reports"), QStringLiteral("foodSafetyReports")},
        {QStringLiteral("Schedules"), QStringLiteral("foodSafetyScheduling")}};
    for (const auto& [text, route] : destinations) {
        QPushButton* link = compactButton(text, QStringLiteral("fs-records-link"));
        // `route` is copied into the handler because the array it comes from is gone by the time
        // the link is clicked.
        connect(link, &QPushButton::clicked, this, [this, route] { m_nav.to(route); });
        flow->addWidget(link);
    }
    recordsColumn->addWidget(links);
    recordsColumn->addStretch(1);
    m_pair->setSpacing(16);
    // The equal stretch gives both cards the same share of the width when they stand side by side.
    // placeCards finds them again by widget to change their alignment.
    m_pair->addWidget(m_temperature, 1);
    m_pair->addWidget(m_records, 1);
    cards->addLayout(m_pair);
}

void FoodSafetyScreen::watchCards()
{
    // Makes a callback for one card. It ignores the value it is handed, because the show method
    // reads the provider itself when the queued pass runs and so sees the latest value.
    const auto later = [this](int card) { return [this, card](const auto&) { showLater(card); }; };
    m_consumer.watch(currentSiteProvider, later(Card::title));
    // Three sources share the today mark, and that mark also redraws the day's summary, which is
    // worked out from the same three values.
    m_consumer.watch(formsFiledTodayDetailProvider, later(Card::today));
    m_consumer.watch(todaysFormsProvider, later(Card::today));
    m_consumer.watch(missedYesterdayProvider, later(Card::today));
    m_consumer.watch(comingUpProvider, later(Card::comingUp));
    m_consumer.watch(dailySchedulesProvider, later(Card::comingUp));
    m_consumer.watch(latestSensorReadingsProvider, later(Card::temperature));
    m_consumer.watch(formEntriesSummaryProvider, later(Card::records));
}

void FoodSafetyScreen::showLater(int card)
{
    // `m_stale` is a set of card bits, and a non-zero value means a pass is already queued. If the
    // title and then the records change in one go, the first call starts the timer and the second
    // only adds its bit, so one pass draws both.
    const bool waiting = m_stale != 0;
    m_stale |= card;
    if (waiting)
        return;
    // A zero timer runs once control is back in the event loop, outside the provider's own
    // notification. With `this` as context, the pass is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The marks are cleared before any card is built. A change that arrives during the
        // building then finds zero and queues a new pass; clearing afterwards would lose it.
        const int stale = std::exchange(m_stale, 0);
        if (stale & Card::title)
            showTitle();
        if (stale & Card::today) {
            showSummary();
            showToday();
        }
        if (stale & Card::comingUp)
            showComingUp();
        if (stale & Card::temperature)
            showTemperature();
        if (stale & Card::records)
            showRecords();
    });
}

FoodSafetyScreen::~FoodSafetyScreen() = default;

QString FoodSafetyScreen::siteNameShown() const
{
    // isVisibleTo asks whether the label would show if the bar did, so the answer is right even
    // before the window is on screen.
    return m_siteLabel->isVisibleTo(m_bar) ? m_siteLabel->text() : QString();
}

void FoodSafetyScreen::showTitle()
{
    // There are three outcomes: a known site gives its name, a finished load without a site clears
    // the name, and a load still running or failed leaves `m_siteName` as it was.
    const auto& site = m_container.read(currentSiteProvider);
    // A site that reloads, or failed to, keeps the name last known.
    if (const std::optional<Site> known = siteAsLastLoaded(site, m_container.read(currentSiteIdProvider)))
        m_siteName = known->name;
    else if (site.hasValue())
        m_siteName.reset();
    m_siteLabel->setText(m_siteName.value_or(QString()));
    // Both a missing name and an empty one hide the line.
    m_siteLabel->setVisible(m_siteName && !m_siteName->isEmpty());
    // The account menu stands here only while this is the site's home.
    if (m_account)
        m_account->setVisible(isFoodSafetyHome(siteAsLastLoaded(site, m_container.read(currentSiteIdProvider))));
}

QString FoodSafetyScreen::summaryText() const
{
    // The label is made by summaryBody, so there is none before the summary is first built.
    return m_summaryLine ? m_summaryLine->text() : QString();
}

namespace {

// The body a card's look is built into, filling the card's own margins.
QVBoxLayout* bodyColumn(QWidget* body, int spacing)
{
    // A negative spacing leaves the style's default in place: summaryBody passes -1 for that,
    // while the other bodies pass 0 to close the gaps.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        column->setSpacing(spacing);
    return column;
}

// These cards show one look at a time, so one constant key is enough to name it.
const auto kBody = [](const auto&) { return QStringLiteral("body"); };

}  // namespace

void FoodSafetyScreen::showSummary()
{
    // valueOrNull gives null for a source that has no value yet, so the summary can be drawn
    // before all three have loaded. The date comes from the clock provider and not from the
    // system, which keeps it in step with the rest of the screen.
    const HomeSummaryLook look = homeSummaryOf(m_container.read(formsFiledTodayDetailProvider).valueOrNull(),
                                               m_container.read(todaysFormsProvider).valueOrNull(),
                                               m_container.read(missedYesterdayProvider).valueOrNull(),
                                               m_container.read(clockProvider).now().date());
    m_summaryView->set({look}, kBody, [this](const HomeSummaryLook& shown) { return summaryBody(shown); });
}

QWidget* FoodSafetyScreen::summaryBody(const HomeSummaryLook& look)
{
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body, -1);
    // The missed line exists only on some days. Without this reset the member would go on pointing
    // at a line of an earlier body.
    m_missed = nullptr;
    const int filedCount = look.filed;
    const std::optional<int> total = look.total;
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // The ring needs a number, so an unknown total is passed as 0, while the text line below gets
    // the optional itself and can tell unknown from none.
    m_ring = new ProgressRing(filedCount, total.value_or(0));
    row->addWidget(m_ring, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    // The locale is fixed to English to match the other texts, giving "Monday 3 March" whatever
    // language the device uses.
    QLabel* date = fsWrappedText(QLocale(QLocale::English).toString(look.today, QStringLiteral("dddd d MMMM")),
                                 TextRole::titleLarge, TextTone::ink, QStringLiteral("fs-day-date"));
    words->addWidget(date);
    m_summaryLine = fsWrappedText(daySummaryLine(filedCount, total), TextRole::bodyMedium, TextTone::muted,
                                  QStringLiteral("fs-day-line"));
    m_summaryLine->setVisible(!m_summaryLine->text().isEmpty());
    words->addWidget(m_summaryLine);
    if (!look.missed.isEmpty()) {
        words->addSpacing(6);
        m_missed = new MissedYesterdayLine(look.missed, m_nav);
        words->addWidget(m_missed);
    }
    row->addLayout(words, 1);
    // Attaching the row to the body's layout also makes the body the parent of the ring and the
    // labels, which had none until now.
    column->addLayout(row);
    return body;
}

QString FoodSafetyScreen::todayHeadlineText() const
{
    // Null until todayBody has run once.
    return m_todayHeadline ? m_todayHeadline->text() : QString();
}

void FoodSafetyScreen::showToday()
{
    // The forms go in as the whole provider value, not through valueOrNull, because the headline
    // must be able to tell a failed load from one still under way.
    const HomeTodayLook look = homeTodayOf(m_container.read(todaysFormsProvider),
                                           m_container.read(formsFiledTodayDetailProvider).valueOrNull(),
                                           m_container.read(clockProvider).now());
    // The outline belongs to the card and not to its body, so it is set here on each pass, using
    // the same status rule that todayBody applies to the badge and headline.
    m_today->setOutline(FormStatusX::tone(todayStatus(look.forms ? &*look.forms : nullptr, int(look.filed.size()))));
    m_todayView->set({look}, kBody, [this](const HomeTodayLook& shown) { return todayBody(shown); });
}

QWidget* FoodSafetyScreen::todayBody(const HomeTodayLook& look)
{
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body, 0);
    // The chips of the former body must leave these lists before new ones are added; otherwise the
    // lists would mix both sets and hold pointers to widgets that are no longer shown.
    m_dueChips.clear();
    m_doneChips.clear();
    m_laterChips.clear();
    m_todayHint = nullptr;
    // Points into `look`, so it is good only during this call; the click handlers below capture
    // just `this`. Null means the forms are not known, which the lists further down treat as
    // nothing due.
    const TodaysForms* forms = look.forms ? &*look.forms : nullptr;
    const QList<FiledTodaySummary>& filed = look.filed;
    const FormStatus status = todayStatus(forms, int(filed.size()));
    const StatusTone tone = FormStatusX::tone(status);

    // The whole head is one way to the forms list.
    auto* head = new FsTapRow;
    head->setObjectName(QStringLiteral("fs-today-head"));
    head->setAccessibleName(QStringLiteral("Today"));
    auto* headLine = new QHBoxLayout(head);
    headLine->setContentsMargins(0, 4, 0, 4);
    headLine->setSpacing(12);
    m_todayBadge = new CardBadge(homeGlyphs::assignment, tone);
    // The badge, labels and chevron let mouse events through, so that a click on any of them lands
    // on the head button behind. A child added here without this attribute would leave a dead
    // spot.
    m_todayBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    headLine->addWidget(m_todayBadge, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    QLabel* label =
        fsText(QStringLiteral("Today"), TextRole::labelSmall, TextTone::muted, QStringLiteral("fs-today-label"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont spaced = label->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(spaced);
    words->addWidget(label);
    // A day not yet started has its headline in plain ink instead of the status tone; the other
    // states colour it like the badge.
    m_todayHeadline = fsWrappedText(todayHeadline(forms, look.failed, int(filed.size())), TextRole::titleMedium,
                                    status == FormStatus::notStarted ? TextTone::ink : textToneOf(tone),
                                    QStringLiteral("fs-today-headline"));
    // Repeats the role and tone to make the text bold.
    setTextRole(m_todayHeadline, TextRole::titleMedium,
                status == FormStatus::notStarted ? TextTone::ink : textToneOf(tone), QFont::Bold);
    m_todayHeadline->setAttribute(Qt::WA_TransparentForMouseEvents);
    words->addWidget(m_todayHeadline);
    headLine->addLayout(words, 1);
    auto* chevron = new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 22);
    chevron->setProperty("decorative", true);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    headLine->addWidget(chevron, 0, Qt::AlignVCenter);
    connect(head, &QAbstractButton::clicked, this, [this] { m_nav.to(QStringLiteral("foodSafetyForms")); });
    column->addWidget(head);

    // Read once for the whole loop, so that all progress notes are measured from the same moment.
    const QDateTime now = m_container.read(clockProvider).now();
    const QList<FormDueToday> dueNow = forms ? forms->dueNow : QList<FormDueToday>{};
    const QList<FormDueLaterToday> later = forms ? forms->laterToday : QList<FormDueLaterToday>{};
    if (!dueNow.isEmpty()) {
        QList<QWidget*> chips;
        for (const FormDueToday& item : dueNow) {
            FormChip* chip = nullptr;
            // The order of the cases matters: a form that is both begun and overdue shows as in
            // progress with its note, not as a failure. Only an untouched form gets the warning,
            // and one that is due but not late the action-required look.
            if (item.inProgress)
                chip = new FormChip(item.formId, shownName(item.formName), homeGlyphs::editNote, FormStatus::notStarted,
                                    inProgressNote(*item.inProgress, now), m_nav);
            else if (item.overdue)
                chip = new FormChip(item.formId, shownName(item.formName), homeGlyphs::warning, FormStatus::fail,
                                    std::nullopt, m_nav);
            else
                chip = new FormChip(item.formId, shownName(item.formName), homeGlyphs::schedule,
                                    FormStatus::actionRequired, std::nullopt, m_nav);
            chips.append(chip);
            m_dueChips.append(chip);
        }
        column->addWidget(new TodayRow(QStringLiteral("Due now"), chips));
    }
    // This list does not depend on `forms`, so work already filed shows even while the due forms
    // are unknown.
    if (!filed.isEmpty()) {
        QList<QWidget*> chips;
        for (const FiledTodaySummary& group : filed) {
            auto* chip = new FiledTodayChip(group, m_nav);
            chips.append(chip);
            m_doneChips.append(chip);
        }
        column->addWidget(new TodayRow(QStringLiteral("Done today"), chips));
    }
    if (!later.isEmpty()) {
        QList<QWidget*> chips;
        for (const FormDueLaterToday& item : later) {
            // The hour is padded to two digits so that the chips read alike: 9 gives "09:00" and
            // 14 gives "14:00", followed by the form's name.
            auto* chip = new FormChip(item.formId,
                                      QStringLiteral("%1:00  ").arg(item.atHour, 2, 10, QLatin1Char('0'))
                                          + shownName(item.formName),
                                      homeGlyphs::schedule, FormStatus::notStarted, std::nullopt, m_nav);
            chips.append(chip);
            m_laterChips.append(chip);
        }
        column->addWidget(new TodayRow(QStringLiteral("Later today"), chips));
    }
    // The hint stands in for the three rows and appears only if none of them was added;
    // `m_todayHint` otherwise stays null.
    if (dueNow.isEmpty() && filed.isEmpty() && later.isEmpty()) {
        m_todayHint = fsWrappedText(QStringLiteral("Fill a form any time you need one."), TextRole::bodyMedium,
                                    TextTone::muted, QStringLiteral("fs-today-hint"));
        column->addSpacing(8);
        column->addWidget(m_todayHint);
    }
    column->addSpacing(8);
    auto* fill = new QPushButton(QStringLiteral("Fill a form"));
    fill->setObjectName(QStringLiteral("fs-today-fill"));
    fill->setProperty("variant", "tonal");
    fill->setMinimumHeight(48);
    connect(fill, &QPushButton::clicked, this, [this] { m_nav.to(QStringLiteral("foodSafetyForms")); });
    column->addWidget(fill, 0, Qt::AlignRight);
    return body;
}

void FoodSafetyScreen::showComingUp()
{
    const HomeComingUpLook look = homeComingUpOf(m_container.read(comingUpProvider).valueOrNull(),
                                                 m_container.read(dailySchedulesProvider).valueOrNull());
    // With nothing ahead the view gets an empty list and the whole card is hidden, so comingUpBody
    // has no look to build from. That is why the row pointers, which it would normally clear, are
    // cleared here.
    const bool any = !look.isEmpty();
    if (!any)
        m_comingUpRows.clear();
    m_comingUpView->set(any ? QList<HomeComingUpLook>{look} : QList<HomeComingUpLook>{}, kBody,
                        [this](const HomeComingUpLook& shown) { return comingUpBody(shown); });
    m_comingUp->setVisible(any);
}

QWidget* FoodSafetyScreen::comingUpBody(const HomeComingUpLook& look)
{
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body, 0);
    m_comingUpRows.clear();
    const QList<ScheduleDay>& days = look.days;
    const QStringList& daily = look.daily;
    QLabel* title = fsText(QStringLiteral("Coming up"), TextRole::titleMedium, TextTone::ink,
                           QStringLiteral("fs-coming-up-title-line"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    QLabel* span = fsText(QStringLiteral("next 7 days"), TextRole::bodySmall, TextTone::muted,
                          QStringLiteral("fs-coming-up-span"));
    column->addLayout(cardHead(new CardBadge(homeGlyphs::calendar, StatusTone::info), title, span));
    column->addSpacing(6);
    // Adds one line to the card. The fixed label width starts every row's content at the same left
    // edge, whether the label is "Every day" or a short date, and top alignment keeps the label
    // beside the first of several items.
    const auto dayRow = [column](QLabel* label, QWidget* body) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        label->setFixedWidth(76);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(0, 14, 0, 0);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(body, 1);
        column->addLayout(row);
    };
    // Forms that fall due daily are gathered in a single line, so they need not be repeated under
    // each date.
    if (!daily.isEmpty()) {
        QLabel* every = fsText(QStringLiteral("Every day"), TextRole::labelMedium, TextTone::ink,
                               QStringLiteral("fs-coming-up-every-day"));
        QLabel* names = fsWrappedText(daily.join(QStringLiteral(" · ")), TextRole::bodyMedium, TextTone::muted,
                                      QStringLiteral("fs-coming-up-daily"));
        names->setContentsMargins(4, 12, 0, 12);
        dayRow(every, names);
    }
    const QLocale english(QLocale::English);
    for (const ScheduleDay& day : days) {
        // Gives a short English form such as "Wed 14".
        QLabel* when = fsText(english.toString(day.day.date(), QStringLiteral("ddd d")), TextRole::labelLarge,
                              TextTone::ink, QStringLiteral("fs-coming-up-day"));
        setTextRole(when, TextRole::labelLarge, TextTone::ink, QFont::Bold);
        auto* items = new QWidget;
        auto* lines = new QVBoxLayout(items);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        for (const ScheduleItem& item : day.items) {
            auto* row = new ComingUpRow(item, m_nav);
            lines->addWidget(row);
            // Collected across all days in the order shown, so the list follows the card from top
            // to bottom.
            m_comingUpRows.append(row);
        }
        dayRow(when, items);
    }
    return body;
}

void FoodSafetyScreen::showTemperature()
{
    const TempMonitoringData* data = m_container.read(latestSensorReadingsProvider).valueOrNull();
    // This card swaps its whole body on each pass. deleteLater frees the old one only when the
    // event loop is reached again, so it is taken out of the layout and hidden at once; otherwise
    // both bodies would be visible for a moment.
    if (m_temperatureShown) {
        m_temperature->layout()->removeWidget(m_temperatureShown);
        m_temperatureShown->hide();
        m_temperatureShown->deleteLater();
    }
    // Readings not yet loaded and readings without a single sensor both lead to the manual body.
    // One of the branches always runs, so `m_temperatureShown` never keeps the pointer to the body
    // just discarded.
    if (data && !data->sensors.isEmpty())
        m_temperatureShown = new AutoTempBody(*data, m_nav);
    else
        m_temperatureShown = new ManualTempBody(m_nav);
    m_temperature->layout()->addWidget(m_temperatureShown);
}

QString FoodSafetyScreen::recordsText() const
{
    return m_recordsLine->text();
}

void FoodSafetyScreen::showRecords()
{
    const EntryCounts* counts = m_container.read(formEntriesSummaryProvider).valueOrNull();
    // Without a value the line is worded from a default EntryCounts, so the card has text even
    // before the first load.
    m_recordsLine->setText(recordsLine(counts ? *counts : EntryCounts{}));
}

bool FoodSafetyScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Other objects and other events pass straight on, and the resize itself is not swallowed
    // either, so the content still lays itself out.
    if (watched == m_content && event->type() == QEvent::Resize)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

void FoodSafetyScreen::placeCards()
{
    // Measures the content, not the window, so margins and any limit on its width are already
    // taken off.
    const bool wide = m_content->width() >= kWideFrom;
    // Resizes come in a stream while a window is dragged; the layout is touched only when the
    // limit is crossed.
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_pair->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, each card keeps its own height and lines up at the top. Stacked, the alignment
    // is cleared so that each fills its cell again.
    m_pair->setAlignment(m_temperature, wide ? Qt::AlignTop : Qt::Alignment());
    m_pair->setAlignment(m_records, wide ? Qt::AlignTop : Qt::Alignment());
}

void FoodSafetyScreen::showRefreshing()
{
    // Both lines follow `m_refreshing`, so call this after every change of that flag.
    m_refresh->setVisible(!m_refreshing);
    m_refreshRing->setVisible(m_refreshing);
}

void FoodSafetyScreen::refresh()
{
    ProviderContainer& container = m_container;
    // What every card reads is read again, whatever happens next.
    container.invalidate(latestSensorReadingsProvider);
    // These calls come before the test below, so a press with no site chosen, or during a running
    // refresh, still makes the cards read their values again. It merely starts no second send.
    container.invalidate(unitCheckStatusesProvider);
    container.invalidate(todaysChecksProvider);
    container.invalidate(activeUnitsProvider);
    container.invalidate(recentFormEntriesProvider);
    container.invalidate(formEntriesSummaryProvider);
    container.invalidate(pendingScheduledTasksProvider);
    container.invalidate(formsProvider);
    container.invalidate(missedYesterdayProvider);
    if (!container.read(currentSiteIdProvider) || m_refreshing)
        return;
    // Set before runRefresh is called, because a QCoro task runs at once up to its first
    // suspension. If the send ended without waiting, a flag set afterwards would stay true and
    // block later refreshes.
    m_refreshing = true;
    showRefreshing();
    m_tasks.start(runRefresh());
}

QCoro::Task<void> FoodSafetyScreen::runRefresh()
{
    // Taken before the wait, so that the coroutine can ask afterwards whether the screen still
    // exists without touching a member.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // Copied before the wait: if the user changes site during the send, the result is still judged
    // by the site the refresh began with.
    const QString site = container.read(currentSiteIdProvider).value_or(QString());
    bool failed = false;
    try {
        co_await container.read(formServiceProvider).drainOutbox();
    } catch (...) {
        // The error stops here so that the code below still runs, tells the user and brings the
        // button back.
        failed = true;
    }
    // Must stay the first step after the wait, since the code from here on uses `this` to show
    // messages and to reset the flag.
    if (alive.isCancelled())
        co_return;
    // The send keeps what it could not deliver and says nothing: records of this site still
    // waiting did not go.
    if (!failed) {
        // Only form entries of this site count. One such entry left waiting turns the result into
        // a failure; entries of another site, or events of another type, do not.
        const QList<SyncEvent> waiting = container.read(syncCoordinatorProvider).getPending();
        failed = std::any_of(waiting.begin(), waiting.end(), [&site](const SyncEvent& event) {
            return event.siteId == site && event.entityType == FormEntrySyncRepository::entityType;
        });
    }
    if (failed) {
        SnackBar::showOn(this, QStringLiteral("Refresh failed — check your connection"), SnackBar::Tone::danger)
            ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
    } else {
        // refresh() dropped these values before the send, and cards may have read them again
        // meanwhile. Dropping them once more makes the cards show the state after the send.
        container.invalidate(formsProvider);
        container.invalidate(recentFormEntriesProvider);
        container.invalidate(formEntriesSummaryProvider);
        container.invalidate(pendingScheduledTasksProvider);
        SnackBar::showOn(this, QStringLiteral("Refreshed"))
            ->lastFor(std::chrono::seconds(2), container.read(clockProvider));
    }
    // Success and failure both end here, so the ring gives way to the button in either case. Only
    // the cancelled path skips it, as there is no screen left to update.
    m_refreshing = false;
    showRefreshing();
}

}  // namespace brelvo
