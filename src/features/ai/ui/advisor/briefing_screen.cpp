#include "features/ai/ui/advisor/briefing_screen.h"

#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "features/ai/data/advisor_remote_repository.h"
#include "features/ai/ui/advisor/finding_card.h"
#include "features/ai/ui/advisor/finding_look.h"
#include "features/ai/ui/ai_widgets.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace brelvo {

namespace {

QWidget* sectionTitle(const QString& text)
{
    QLabel* label = ai::wrappedLabel(text, TextRole::titleLarge, TextTone::ink);
    label->setObjectName(QStringLiteral("briefingSection"));
    return label;
}

QWidget* quietBlock()
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("briefingQuiet"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 32, 0, 32);
    column->setSpacing(12);
    column->addWidget(new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 48), 0, Qt::AlignHCenter);
    QLabel* title = ai::wrappedLabel(QStringLiteral("Nothing needs you this morning"), TextRole::titleLarge, TextTone::ink);
    QLabel* text = ai::wrappedLabel(QStringLiteral("We looked at your sales, your takings and your stock. Nothing "
                                                   "crossed a line."),
                                    TextRole::bodyLarge, TextTone::muted);
    for (QLabel* label : {title, text}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    return block;
}

QWidget* errorView(const std::exception_ptr& error)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("briefingError"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(PosIcon::cloudOff, TextTone::muted), 48), 0, Qt::AlignHCenter);
    QLabel* text = ai::wrappedLabel(briefingErrorText(error), TextRole::bodyLarge, TextTone::ink);
    text->setObjectName(QStringLiteral("briefingErrorText"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(2);
    return view;
}

}  // namespace

BriefingBody::BriefingBody(Open open, std::function<void()> pulled, QWidget* parent)
    : QWidget(parent),
      m_open(std::move(open)),
      m_heading(ai::wrappedLabel(QString(), TextRole::headlineSmall, TextTone::ink)),
      m_items(new QVBoxLayout),
      m_rows(m_items)
{
    setObjectName(QStringLiteral("briefingBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = ai::clearScrollArea(QStringLiteral("briefingList"), Qt::Vertical);
    auto* column = new QWidget;
    column->setLayout(m_items);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(12);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    m_heading->setObjectName(QStringLiteral("briefingHeading"));
    holderColumn->addWidget(m_heading);
    holderColumn->addWidget(column);
    holderColumn->addStretch(1);
    scroll->setWidget(new ResponsiveCenter(holder, 720, QMargins(16, 16, 16, 24)));
    outer->addWidget(scroll);
    if (pulled)
        new PullToRefresh(scroll, std::move(pulled));
}

void BriefingBody::setData(const Briefing& briefing)
{
    m_heading->setText(briefingHeading(briefing.covers));
    QList<Row> rows;
    if (briefing.isQuiet())
        rows.append(Row{QStringLiteral("quiet"), {}, std::nullopt});
    const auto section = [&rows](const QString& title, const QList<Finding>& findings) {
        if (findings.isEmpty())
            return;
        rows.append(Row{title, title, std::nullopt});
        QStringList ids;
        for (const Finding& finding : findings)
            ids.append(title + QLatin1Char('/') + finding.id);
        // A finding sent twice is shown twice, as the service sent it.
        const QStringList keys = distinctKeys(ids);
        for (qsizetype i = 0; i < findings.size(); ++i)
            rows.append(Row{keys[i], {}, findings[i]});
    };
    if (!briefing.isQuiet()) {
        section(QStringLiteral("What needs you"), briefing.now);
        section(QStringLiteral("What is ahead"), briefing.ahead);
    }
    m_rows.set(rows, &Row::key, [this](const Row& row) -> QWidget* {
        if (row.finding)
            return new FindingCard(*row.finding, m_open);
        return row.title.isEmpty() ? quietBlock() : sectionTitle(row.title);
    });
}

QString briefingErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AdvisorException& failure) {
        const QString code = failure.code().value_or(QString());
        if (code == QLatin1String("unconfigured"))
            return QStringLiteral("The Briefing is not switched on for this build yet.");
        if (code == QLatin1String("site_forbidden") || code == QLatin1String("no_session") ||
            code == QLatin1String("no_sites"))
            return QStringLiteral("You do not have access to this shop's briefing.");
        if (code == QLatin1String("no_site_selected"))
            return QStringLiteral("Choose a shop first.");
        return failure.error();
    } catch (...) {
        return QStringLiteral("The briefing could not be loaded.");
    }
}

BriefingScreen::BriefingScreen(ProviderContainer& container, ShellLinks links, BriefingBody::Open open, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "BriefingScreen"); })
{
    setObjectName(QStringLiteral("BriefingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBarFrame(links.leading ? links.leading(this) : nullptr, QStringLiteral("Briefing"), this);
    m_refresh = iconButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("briefingRefresh"), TextTone::barInk);
    m_bar->addTrailing(m_refresh);
    layout->addWidget(m_bar);

    // A pull shows the loading view until the new briefing is in, as the bar's refresh does.
    auto* view = new AsyncDataView<Briefing>([this, open = std::move(open)] {
        return new BriefingBody(open, [this] { m_tasks.start(refresh()); });
    },
                                             &container.read(debugLoggerProvider),
                                             AsyncDataViewOptions{.skipLoadingOnRefresh = false}, &errorView);
    m_view = view;
    layout->addWidget(view, 1);
    view->watch(m_consumer, briefingProvider);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_tasks.start(refresh()); });
}

BriefingScreen::~BriefingScreen() = default;

QCoro::Task<void> BriefingScreen::refresh()
{
    m_container.invalidate(briefingProvider);
    try {
        co_await settledValue(m_container, briefingProvider);
    } catch (...) {
        // The screen shows it.
    }
}

}  // namespace brelvo
