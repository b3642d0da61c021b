/*
 * Draws one card for each entry of the stock changes report: the person's name, the total value,
 * the counts and a row per reason. Three watched providers store their values in members and call
 * showReport, which rebuilds the content from those members. Ids that no known name covers go to
 * lookUpUsers once the cards are up; the names it reads land in m_users and lead to another
 * showReport. m_asked keeps later rebuilds from asking for the same ids again, so this loop ends.
 */
#include "features/settings/ui/reports/stock_changes_report_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/responsive_center.h"
#include "core/connectivity/offline_error.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_user.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/auth/data/users_repository.h"
#include "features/settings/ui/reports/report_parts.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QLabel* stockChangesLabel(const QString& text, TextRole role, TextTone tone = TextTone::ink,
                          std::optional<QFont::Weight> weight = std::nullopt)
{
    QLabel* label = reportLabel(text, role, tone, weight);
    label->setWordWrap(true);
    return label;
}

// Exactly 1 takes the singular: 1 with " wastage " gives "1 wastage entry", 3 gives "3 wastage
// entries". The middle part brings its own spaces.
QString stockChangesCount(int count, const char* middle, const char* one, const char* many)
{
    return QString::number(count) + QString::fromLatin1(middle) + QString::fromLatin1(count == 1 ? one : many);
}

// Sums the three kinds and leaves the reasons out, as they are shown as rows of their own.
// Adjusted -4, wasted -6.5 and counted 2 give -8.5, which the card's heading shows in the fail
// tone.
double stockChangesTotal(const StaffStockChanges& changes)
{
    return changes.adjusted.value + changes.wasted.value + changes.counted.value;
}

class StockChangesCard : public ReportCard {
public:
    StockChangesCard(const StaffStockChanges& changes, const QString& name)
    {
        setObjectName(QStringLiteral("stock-changes-") + changes.user.value_or(QStringLiteral("none")));
        const CurrencyFormatter money;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(4);
        const double total = stockChangesTotal(changes);
        auto* head = new QHBoxLayout;
        head->addWidget(stockChangesLabel(name, TextRole::titleMedium, TextTone::ink, QFont::DemiBold), 1);
        head->addWidget(stockChangesLabel(money.format(total), TextRole::titleMedium,
                                          total < 0 ? TextTone::statusFail : TextTone::ink, QFont::Bold));
        column->addLayout(head);
        // Only the counts at index 2 are used from here; the name, total and reasons get labels of
        // their own so that the amounts can sit in a column to the right. The counts are empty
        // when all three are 0, and then no label is added.
        const QStringList lines = stockChangeCardLines(changes, name);
        if (lines.size() > 2 && !lines[2].isEmpty())
            column->addWidget(stockChangesLabel(lines[2], TextRole::bodySmall, TextTone::muted));
        for (const StockReasonTally& reason : changes.reasons) {
            auto* line = new QHBoxLayout;
            line->addWidget(stockChangesLabel(label(reason.reason) + QStringLiteral(" (") + QString::number(reason.count) + ")",
                                              TextRole::bodySmall, TextTone::muted),
                            1);
            line->addWidget(stockChangesLabel(money.format(reason.value), TextRole::bodySmall, TextTone::muted));
            column->addLayout(line);
        }
    }

};

}  // namespace

QString stockChangeName(const std::optional<QString>& id, const QList<Staff>& staff, const std::optional<AppUser>& signedIn,
                        const QHash<QString, QString>& users)
{
    if (!id || id->isEmpty())
        return QStringLiteral("Not recorded");
    // Staff come first, so a signed-in user who is also in the staff list shows under displayName,
    // not actingName.
    for (const Staff& member : staff)
        if (member.id == *id)
            return member.displayName();
    if (signedIn && signedIn->id == *id)
        return signedIn->actingName();
    // showReport compares against this exact text to find the ids worth a lookup, so the two must
    // change together.
    return users.value(*id, QStringLiteral("Removed user"));
}

QStringList stockChangeCardLines(const StaffStockChanges& changes, const QString& name)
{
    QStringList counts;
    if (changes.adjusted.count > 0)
        counts << stockChangesCount(changes.adjusted.count, " ", "adjustment", "adjustments");
    if (changes.wasted.count > 0)
        counts << stockChangesCount(changes.wasted.count, " wastage ", "entry", "entries");
    if (changes.counted.count > 0)
        counts << stockChangesCount(changes.counted.count, " counted ", "line", "lines");
    // The first three places are fixed: without any counts the third is an empty string, not left
    // out, and the reasons start at index 3. Two adjustments and one counted line give "2
    // adjustments · 1 counted line".
    QStringList lines{name, CurrencyFormatter().format(stockChangesTotal(changes)), counts.join(QStringLiteral(" · "))};
    for (const StockReasonTally& reason : changes.reasons)
        lines << label(reason.reason) + QStringLiteral(" (") + QString::number(reason.count) + QStringLiteral(") ") +
                     CurrencyFormatter().format(reason.value);
    return lines;
}

StockChangesReportScreen::StockChangesReportScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_reads(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "StockChangesReportScreen"); })
{
    setObjectName(QStringLiteral("StockChangesReportScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Who changed what"), this));
    m_scroll = clearScrollArea(QStringLiteral("stockChanges"), Qt::Vertical);
    column->addWidget(m_scroll, 1);
    m_pull = new PullToRefresh(m_scroll, [this] { refresh(); });

    // Without a value the list is emptied, and names then come from the signed-in user or from
    // m_users.
    m_reads.watch(staffListFutureProvider, [this](const AsyncValue<QList<Staff>>& staff) {
        m_staff = staff.hasValue() ? staff.value() : QList<Staff>{};
        showReport();
    });
    m_reads.watch(currentUserProvider, [this](const AsyncValue<std::optional<AppUser>>& user) {
        m_signedIn = user.hasValue() ? user.value() : std::nullopt;
        showReport();
    });
    // Kept as the whole AsyncValue because showReport tells loading, failed and loaded apart. The
    // member starts as loading, so a call from the two watches above works before a report is in.
    m_reads.watch(stockChangesReportProvider, [this](const AsyncValue<QList<StaffStockChanges>>& report) {
        m_report = report;
        showReport();
    });
}

StockChangesReportScreen::~StockChangesReportScreen() = default;

void StockChangesReportScreen::refresh()
{
    // Nothing is redrawn here; the new result comes in through the watch set up in the
    // constructor.
    m_container.invalidate(stockChangesReportProvider);
}

void StockChangesReportScreen::showReport()
{
    // A value outranks both loading and error: while latestValue gives one, the cards are drawn,
    // and the spinner or the error text shows only without one.
    const QList<StaffStockChanges>* report = m_report.latestValue();
    QWidget* content = nullptr;
    QStringList unknown;
    if (!report && m_report.isLoading()) {
        content = new ProgressSpinner(36, m_container.read(clockProvider));
    } else if (!report && m_report.hasError()) {
        if (isOfflineError(m_report.error())) {
            content = new NeedsInternet(QStringLiteral("load this report"));
        } else {
            content = stockChangesLabel(staffSentence(m_report.error(),
                                                      QStringLiteral("Couldn't load the stock changes."), lcSettings()),
                                        TextRole::bodyMedium, TextTone::danger);
        }
    } else if (report) {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(16, 16, 16, 24);
        rows->setSpacing(12);
        rows->addWidget(stockChangesLabel(
            QStringLiteral("Adjustments, wastage and finished stocktakes over the last 28 days. Sales are not here."),
            TextRole::bodyMedium, TextTone::muted));
        rows->addSpacing(4);
        if (report->isEmpty()) {
            rows->addSpacing(32);
            QLabel* none = stockChangesLabel(QStringLiteral("Nobody has changed a stock number in the last 28 days."),
                                             TextRole::bodyMedium, TextTone::muted);
            none->setAlignment(Qt::AlignCenter);
            rows->addWidget(none);
            rows->addSpacing(32);
        }
        for (const StaffStockChanges& changes : *report) {
            const QString name = stockChangeName(changes.user, m_staff, m_signedIn, m_users);
            // Entries without an id read "Not recorded" and have nothing to look up. An id already
            // in m_asked is skipped too, even if its read found nobody.
            if (changes.user && !changes.user->isEmpty() && name == QLatin1String("Removed user") &&
                !m_asked.contains(*changes.user))
                unknown << *changes.user;
            rows->addWidget(new StockChangesCard(changes, name));
        }
        rows->addStretch(1);
        content = new ResponsiveCenter(list, 720);
    }
    // With no value, no loading and no error there is nothing to draw, and the content already on
    // screen stays.
    if (!content)
        return;
    // takeWidget gives the old content back to the caller, who must delete it; on the first call
    // it is null, which delete accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_list = content;
    // Last: a lookup that answers at once shows its names through this again.
    if (!unknown.isEmpty())
        m_tasks.start(lookUpUsers(unknown));
}

// The ids are taken by value because the coroutine outlives showReport's local list.
QCoro::Task<void> StockChangesReportScreen::lookUpUsers(QStringList ids)
{
    const CancellationToken alive = m_tasks.token();
    // Marked before the first wait: a showReport that runs while the reads are pending would
    // otherwise start them again.
    for (const QString& id : ids)
        m_asked.insert(id);
    bool found = false;
    for (const QString& id : ids) {
        try {
            const std::optional<AppUser> user = co_await m_container.read(usersRepositoryProvider).getUserById(id);
            // The token is a local, so it can be asked after the wait without touching the screen,
            // which may be gone by then. No member may be used before this check.
            if (alive.isCancelled())
                co_return;
            if (user) {
                m_users.insert(id, user->actingName());
                found = true;
            }
        } catch (...) {
            if (alive.isCancelled())
                co_return;   // a failed read leaves "Removed user"
        }
    }
    // One rebuild after the last read covers all the names found; when none was found the cards
    // are right as they stand.
    if (found)
        showReport();
}

QStringList StockChangesReportScreen::texts() const
{
    // m_list is whatever showReport put up last, so a spinner or an error text is read here as
    // well as the cards.
    return reportTexts(m_list);
}

}  // namespace brelvo
