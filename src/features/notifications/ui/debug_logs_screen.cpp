/*
 * Shows the debug log as a live list with a count beneath it, and lets the user copy or clear it.
 * The screen watches the log's stream, and showLog takes each state: it hands the state to the
 * body, keeps the entries for copying, and sets the copy button and the count to match. A loaded
 * list is shown by a DebugLogList, which keeps row widgets by a key made of what each entry shows.
 * Clearing acts on the logger and not on the widgets, which follow when the stream brings a new
 * state.
 */
#include "features/notifications/ui/debug_logs_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "core/audit/audit_repository.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "utils/logging_providers.h"
#include "utils/string_extensions.h"
#include "utils/url_opener_provider.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Gives an empty text for an entry without data, so callers that put a blank before it test
// entry.data themselves.
QString logDataText(const DebugLogEntry& entry)
{
    return entry.data ? auditValueText(*entry.data) : QString();
}

QToolButton* logBarButton(PosIcon icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::barInk));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    button->setIconSize(QSize(24, 24));
    return button;
}

QFont logMonospaced(const QWidget* context, TextRole role)
{
    QFont font = textFont(role, context->font());
    // Only the families come from the system's fixed font; size and weight stay those of the role,
    // so the text keeps its place in the theme's scale.
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    return font;
}

// A tag as a small filled label in its tone's colours.
class LogTagLabel : public QWidget {
public:
    explicit LogTagLabel(const QString& tag) : m_tag(tag)
    {
        setObjectName(QStringLiteral("debugTag"));
        setAccessibleName(tag);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Adds 6 pixels on each side and 2 above and below. It must measure with the font that
        // paintEvent draws with: the size policy is Fixed, so a wider font there would be cut off.
        const QFontMetrics metrics(labelFont());
        return {metrics.horizontalAdvance(m_tag) + 12, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The tone is resolved at each paint and not stored, so a repaint is enough to pick up
        // other colours.
        const auto colours = resolveStatusTone(DebugLogsScreen::tagTone(m_tag), this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colours->ink, 1));
        painter.setBrush(colours->fill);
        // The half-pixel inset puts the 1-pixel pen on the middle of the edge pixels, which keeps
        // the outline sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(colours->text);
        painter.setFont(labelFont());
        painter.drawText(rect(), Qt::AlignCenter, m_tag);
    }

private:
    QFont labelFont() const { return textFont(TextRole::labelSmall, font(), QFont::Bold); }
    QString m_tag;
};

QWidget* logRowFor(const DebugLogEntry& entry)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("debugLogRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* time = new QLabel(entry.formattedTime());
    setTextRole(time, TextRole::bodyMedium, TextTone::muted);
    // Comes after setTextRole so that the fixed-width font is the last one set on the label.
    time->setFont(logMonospaced(time, TextRole::bodyMedium));
    line->addWidget(time, 0, Qt::AlignTop);
    line->addWidget(new LogTagLabel(entry.tag), 0, Qt::AlignTop);
    auto* message = new QLabel(entry.message);
    // A message can hold text that looks like markup; without this QLabel would guess the format
    // and might render it instead of showing it as logged.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(message, TextRole::bodyMedium, TextTone::ink);
    line->addWidget(message, 1);
    column->addLayout(line);
    if (entry.data) {
        auto* data = new QLabel(logDataText(entry));
        data->setObjectName(QStringLiteral("debugLogData"));
        data->setTextFormat(Qt::PlainText);
        data->setWordWrap(true);
        data->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextRole(data, TextRole::bodySmall, TextTone::muted);
        data->setFont(logMonospaced(data, TextRole::bodySmall));
        column->addWidget(data);
    }
    return row;
}

// A thin line in the divider colour between rows.
class LogRowDivider : public QWidget {
public:
    LogRowDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), PosTokensContext::of(this).rule); }
};

}  // namespace

// Matches the whole tag, case included, so "SyncRetry", the tag NotificationService logs under,
// gives actionRequired, while a tag in none of the lists gives neutral. The lists are static
// because LogTagLabel asks at each paint.
StatusTone DebugLogsScreen::tagTone(const QString& tag)
{
    static const QStringList failures{"AppError", "AppLifecycle"};
    static const QStringList sync{"SiteRefresh", "SyncEvent", "SyncReconcile"};
    static const QStringList products{"ProductsCache", "ProductsSync"};
    if (failures.contains(tag))
        return StatusTone::fail;
    if (sync.contains(tag))
        return StatusTone::info;
    if (products.contains(tag))
        return StatusTone::pass;
    if (tag == QLatin1String("SyncRetry"))
        return StatusTone::actionRequired;
    return StatusTone::neutral;
}

// Writes a title with the count, a line of 60 equal signs and a blank line, then the entries in
// the order given. Data follows its entry after a blank, in the same form as the row texts of
// DebugLogList.
QString DebugLogsScreen::formatLogsForClipboard(const QList<DebugLogEntry>& entries)
{
    QString text = QStringLiteral("Debug Logs (%1 entries)\n").arg(entries.size());
    text += QString(60, QLatin1Char('=')) + QStringLiteral("\n\n");
    for (const DebugLogEntry& entry : entries) {
        text += entry.toString();
        if (entry.data)
            text += QLatin1Char(' ') + logDataText(entry);
        text += QLatin1Char('\n');
    }
    return text;
}

DebugLogList::DebugLogList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty = new QLabel(QStringLiteral("No logs yet"));
    m_empty->setObjectName(QStringLiteral("debugLogsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::bodyLarge, TextTone::muted);
    layout->addWidget(m_empty);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("debugLogsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = scroll;
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    // The rows have a layout to themselves, and the stretch stands below it in the outer column. A
    // short log therefore stays at the top, and the keyed rows share their layout with nothing
    // else.
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addLayout(rows);
    column->addStretch(1);
    m_rows = std::make_unique<KeyedWidgets<QWidget>>(rows);
    scroll->setWidget(inner);
    layout->addWidget(scroll);
}

void DebugLogList::setData(const QList<DebugLogEntry>& entries)
{
    // An entry's key is all it shows; the same entry logged twice is told apart by its turn.
    m_texts.clear();
    QStringList keys;
    QHash<QString, DebugLogEntry> byKey;
    QHash<QString, int> seen;
    for (const DebugLogEntry& entry : entries) {
        const QString text = entry.toString() + (entry.data ? QLatin1Char(' ') + logDataText(entry) : QString());
        m_texts.append(text);
        // The stamp with its milliseconds leads the key, so equal messages logged at different
        // moments get different keys even where the shown time is the same.
        const QString shown = entry.timestamp.toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text;
        // The turn counts from 0 for each shown text: three identical entries end in #0, #1 and
        // #2. Without it they would be one key, and byKey would hold one entry for three rows.
        const QString key = shown + QLatin1Char('#') + QString::number(seen[shown]++);
        keys.append(key);
        byKey.insert(key, entry);
    }
    // A kept row is not filled again, which is right only because its key contains all that it
    // shows; anything new in logRowFor must go into the key too. The maker reads byKey, which
    // lives only as long as this call.
    const QList<QWidget*> rows = m_rows->set(keys, [&](const QString& key) {
        auto* row = new QWidget;
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new LogRowDivider);
        column->addWidget(logRowFor(byKey.value(key)));
        return row;
    });
    // A divider between rows: none above the first.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->findChild<LogRowDivider*>()->setVisible(i > 0);
    // Exactly one of the two is visible, and it gets the whole area of the layout they share.
    m_empty->setVisible(entries.isEmpty());
    m_list->setVisible(!entries.isEmpty());
}

QStringList DebugLogList::rowTexts() const
{
    return m_texts;
}

DebugLogsScreen::DebugLogsScreen(ProviderContainer& container, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("DebugLogsScreen"));
    QToolButton* back = nullptr;
    // Without a callback no back button is made, and the bar receives a null pointer in its place.
    if (onBack) {
        back = logBarButton(PosIcon::arrowBack, QStringLiteral("Back"), QStringLiteral("debugLogsBack"));
        connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    }
    m_bar = new AppBarFrame(back, QStringLiteral("Debug Logs"), this);
    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto* name = new QLabel(QStringLiteral("Debug Logs"));
    setTextRole(name, TextRole::appBarTitle, TextTone::barInk);
    titleRow->addWidget(name);
    titleRow->addWidget(new StatusPill(StatusTone::fail, QStringLiteral("LIVE")));
    titleRow->addStretch(1);
    m_bar->setTitleWidget(title);
    m_copy = logBarButton(PosIcon::copy, QStringLiteral("Copy logs to clipboard"), QStringLiteral("debugLogsCopy"));
    // Stays off until showLog brings a list with at least one entry. The clear button has no such
    // condition.
    m_copy->setEnabled(false);
    m_clear = logBarButton(PosIcon::deleteSweep, QStringLiteral("Clear logs"), QStringLiteral("debugLogsClear"));
    m_bar->addTrailing(m_copy);
    m_bar->addTrailing(m_clear);

    m_body = new AsyncDataView<QList<DebugLogEntry>>(
        [] { return new DebugLogList; }, &container.read(debugLoggerProvider), {},
        [](std::exception_ptr error) -> QWidget* {
            auto* label = new QLabel(failureAfterLead(QStringLiteral("Error: "), error));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            setTextRole(label, TextRole::bodyLarge, TextTone::danger);
            return label;
        });
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("debugLogsCount"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setContentsMargins(8, 8, 8, 8);
    setTextRole(m_count, TextRole::bodySmall, TextTone::muted);
    m_count->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_count);

    connect(m_copy, &QToolButton::clicked, this, [this] { copy(); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_container.read(debugLoggerProvider).clear();
        SnackBar::showOn(this, QStringLiteral("Logs cleared"));
    });
    // Watching starts last because showLog uses the body, the copy button and the count, and a
    // value delivered at once must find them made. The consumer is also the last member declared,
    // so it is destroyed before m_shown.
    m_consumer.watch(debugLogsStreamProvider, [this](const AsyncValue<QList<DebugLogEntry>>& value) { showLog(value); });
}

void DebugLogsScreen::showLog(const AsyncValue<QList<DebugLogEntry>>& value)
{
    m_body->setValue(value);
    // An error counts as no list, even if the value still carries earlier entries: m_shown is
    // emptied, copying is switched off and the count is hidden. A loaded list without entries
    // differs in one point, as the count stays visible and reports zero.
    const QList<DebugLogEntry>* list = value.hasError() ? nullptr : value.valueOrNull();
    m_shown = list ? *list : QList<DebugLogEntry>();
    m_copy->setEnabled(list && !list->isEmpty());
    m_count->setVisible(list != nullptr);
    m_count->setText(list ? countOf(list->size(), QStringLiteral("entry"), QStringLiteral("entries"))
                                + QStringLiteral(" (max %1)").arg(DebugLoggerService::maxEntries)
                          : QString());
}

QString DebugLogsScreen::countText() const
{
    // isHidden looks at the label's own flag; isVisible would also be false whenever the screen
    // around it is not shown.
    return m_count->isHidden() ? QString() : m_count->text();
}

void DebugLogsScreen::copy()
{
    // The button is already disabled for an empty list; this keeps an empty report from replacing
    // what the clipboard holds if the method is reached in another way.
    if (m_shown.isEmpty())
        return;
    // Takes the entries kept by showLog and does not ask the logger again, so the copied text and
    // the number in the message below belong to the list on screen.
    m_container.read(urlOpenerProvider).copyToClipboard(formatLogsForClipboard(m_shown));
    SnackBar::showOn(this, countOf(m_shown.size(), QStringLiteral("log")) + QStringLiteral(" copied to clipboard"));
}

}  // namespace brelvo
