/*
 * Shows the audit events of one day, of all actions or a single one, as rows that open on a tap. A
 * new day or action is stored in m_choices and followed by query(), which points the body at the
 * read for that key; loaded events go to an AuditEventList, which keeps its rows by event id. The
 * screen also filters the mouse events of the rows and of the list's viewport, so that a pull down
 * from the top reads the events again. The debug log opens as a second page of the same stack and
 * is destroyed when it closes.
 */
#include "features/notifications/ui/notification_center_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/day_selector_widget.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "core/theme/text_role.h"
#include "features/notifications/services/audit_event_display.h"
#include "features/notifications/services/audit_events_provider.h"
#include "features/notifications/services/audit_history_view.h"
#include "features/notifications/ui/audit_action_icons.h"
#include "features/notifications/ui/debug_logs_screen.h"
#include "utils/logging_providers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Measured in global coordinates from press to release; there is no reaction while the drag is
// under way.
constexpr int kAuditPullDistance = 80;

// One line of text cut with an ellipsis to its width; the whole text stays its tooltip.
class AuditElidingLabel : public QLabel {
public:
    explicit AuditElidingLabel(Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
    {
        setAlignment(alignment);
        setTextFormat(Qt::PlainText);
    }
    // As wide as the whole text would like, as narrow as one character of it.
    QSize sizeHint() const override
    {
        // Measures the full text and not the shown one: a hint taken from text already cut would
        // shrink with it, and the label would not ask for its room back.
        return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
    }
    // QLabel's own minimum width for unwrapped text is that of the text, which would stop a layout
    // from making the label narrower than what it currently shows.
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }
    void setFullText(const QString& text)
    {
        m_full = text;
        setToolTip(text);
        cut();
    }
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        cut();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // Another font changes how much text fits, so the place of the cut has to be found again.
        if (event->type() == QEvent::FontChange)
            cut();
    }

private:
    // Starts from m_full each time, so a label that grows wider shows more of its text again. The
    // lower bound of 1 keeps the width positive before the label has been laid out.
    void cut() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(1, contentsRect().width()))); }
    QString m_full;
};

// The action's icon, drawn in its tone's theme colour.
class AuditToneIcon : public QWidget {
public:
    explicit AuditToneIcon(int size) { setFixedSize(size, size); }
    void set(PosIcon icon, AuditTone tone)
    {
        m_icon = icon;
        m_tone = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tone is kept and its colour looked up at each paint, so no colour from an earlier
        // theme is held here.
        paintPosIcon(painter, m_icon, QRectF(rect()), auditToneColour(m_tone, PosTokensContext::of(this)));
    }

private:
    PosIcon m_icon = PosIcon::help;
    AuditTone m_tone = AuditTone::neutral;
};

class AuditRowDivider : public QWidget {
public:
    AuditRowDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), PosTokensContext::of(this).rule); }
};

QLabel* auditStateLabel(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Error sentences pass through here too, and plain text shows them letter for letter whatever
    // characters they contain.
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, role, tone);
    return label;
}

// A large icon over its lines, centred: the empty and the failed list.
QWidget* auditStateView(PosIcon icon, TextTone iconTone, const QList<QLabel*>& lines, const QString& name)
{
    auto* view = new QWidget;
    view->setObjectName(name);
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(icon, iconTone), 64), 0, Qt::AlignHCenter);
    // The labels arrive without a parent; adding them to the layout makes the view their owner, so
    // they are deleted with it.
    for (QLabel* line : lines)
        column->addWidget(line);
    column->addStretch(1);
    return view;
}

QStringList auditLabelTexts(const QWidget* view)
{
    // Collects the non-empty label texts at any depth below the view; a null view gives an empty
    // list.
    QStringList texts;
    if (view)
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts.append(label->text());
    return texts;
}

}  // namespace

// ---- row ----

AuditEventRow::AuditEventRow(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both shapes of the row exist from the start, and placeLine shows one of them according to
    // the row's width.
    m_wide = new QWidget;
    m_narrow = new QWidget;
    m_section = new QWidget;
    m_section->setObjectName(QStringLiteral("auditRowDetails"));
    m_section->setAutoFillBackground(false);
    m_sectionLayout = new QVBoxLayout(m_section);
    m_sectionLayout->setContentsMargins(16, 8, 16, 12);
    m_sectionLayout->setSpacing(4);
    m_section->hide();
    column->addWidget(m_wide);
    column->addWidget(m_narrow);
    column->addWidget(m_section);
    // Comes after m_wide and m_narrow are made, because it puts its layouts on them.
    setupLines();
}

void AuditEventRow::setEvent(const AuditEvent& event)
{
    // A list read again hands a kept row its event again: nothing to redraw.
    if (m_filled && event == m_event)
        return;
    // Tells a row that was never filled from one whose event happens to equal a default
    // AuditEvent; without the flag such an event would leave the row blank.
    m_filled = true;
    m_event = event;
    setObjectName(QStringLiteral("audit-row-") + event.id);
    fillLines();
    fillPairs();
    // m_expanded is left as it was, so a row the user opened stays open when its event arrives
    // with changed content.
    showExpanded();
}

bool AuditEventRow::isWide() const
{
    return width() >= kWideFrom;
}

QString AuditEventRow::timeText() const
{
    return AuditEventDisplay::rowTime(m_event);
}

QString AuditEventRow::titleText() const
{
    return AuditEventDisplay::actionDescription(m_event);
}

QString AuditEventRow::detailsText() const
{
    return AuditEventDisplay::details(m_event);
}

QStringList AuditEventRow::expandedTexts() const
{
    // The texts are built for each event, open or not, and given out only while the section is
    // open.
    return m_expanded ? m_expandedTexts : QStringList();
}

void AuditEventRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    showExpanded();
}

void AuditEventRow::showExpanded()
{
    const QIcon arrow = posIcon(m_expanded ? PosIcon::expandLess : PosIcon::expandMore, TextTone::muted);
    // Both arrows are set, since a resize can bring the other line into view without passing
    // through here again.
    m_wideArrow->setIcon(arrow);
    m_narrowArrow->setIcon(arrow);
    m_section->setVisible(m_expanded);
    placeLine();
}

// The row's two lines, made once; a new event sets their texts.
struct AuditEventRow::Lines {
    // These pointers own nothing: the widgets are children of the row's two lines and are deleted
    // with them.
    QLabel* time;
    AuditToneIcon* wideIcon;
    AuditElidingLabel* title;
    AuditElidingLabel* details;
    AuditElidingLabel* actor;
    AuditToneIcon* narrowIcon;
    AuditElidingLabel* narrowTitle;
    QLabel* narrowTime;
    QLabel* detailsBox;
    AuditElidingLabel* narrowActor;
};

// Defined here because the destructor of the unique pointer to Lines needs the complete type,
// which stands just above.
AuditEventRow::~AuditEventRow() = default;

void AuditEventRow::setupLines()
{
    m_lines = std::make_unique<Lines>();
    Lines& l = *m_lines;

    // One line: time, icon, title, details, actor, arrow.
    auto* line = new QHBoxLayout(m_wide);
    line->setContentsMargins(16, 4, 8, 4);
    line->setSpacing(12);
    l.time = new QLabel;
    // Fixed widths for the time, the title and the actor line up the columns from row to row; the
    // details have the only stretch and take what is left.
    l.time->setFixedWidth(44);
    setTextRole(l.time, TextRole::bodyMedium, TextTone::muted);
    line->addWidget(l.time);
    l.wideIcon = new AuditToneIcon(20);
    line->addWidget(l.wideIcon);
    l.title = new AuditElidingLabel;
    l.title->setObjectName(QStringLiteral("auditRowTitle"));
    setTextRole(l.title, TextRole::bodyMedium, TextTone::ink, QFont::Medium);
    l.title->setFixedWidth(210);
    line->addWidget(l.title);
    l.details = new AuditElidingLabel;
    setTextRole(l.details, TextRole::bodyMedium, TextTone::muted);
    line->addWidget(l.details, 1);
    l.actor = new AuditElidingLabel(Qt::AlignRight | Qt::AlignVCenter);
    setTextRole(l.actor, TextRole::bodyMedium, TextTone::muted);
    l.actor->setFixedWidth(140);
    line->addWidget(l.actor);
    m_wideArrow = new IconView({}, 24);
    line->addWidget(m_wideArrow);

    // Narrow: icon, then title and time over the details and the actor, then the arrow.
    auto* narrow = new QHBoxLayout(m_narrow);
    narrow->setContentsMargins(16, 6, 8, 6);
    narrow->setSpacing(12);
    l.narrowIcon = new AuditToneIcon(20);
    narrow->addWidget(l.narrowIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* top = new QHBoxLayout;
    l.narrowTitle = new AuditElidingLabel;
    setTextRole(l.narrowTitle, TextRole::bodyMedium, TextTone::ink, QFont::Medium);
    top->addWidget(l.narrowTitle, 1);
    l.narrowTime = new QLabel;
    setTextRole(l.narrowTime, TextRole::bodySmall, TextTone::muted);
    top->addWidget(l.narrowTime);
    texts->addLayout(top);
    l.detailsBox = new QLabel;
    l.detailsBox->setTextFormat(Qt::PlainText);
    // In the narrow shape the details wrap instead of being cut, so a long text makes the row
    // taller.
    l.detailsBox->setWordWrap(true);
    setTextRole(l.detailsBox, TextRole::bodySmall, TextTone::muted);
    texts->addWidget(l.detailsBox);
    l.narrowActor = new AuditElidingLabel;
    setTextRole(l.narrowActor, TextRole::bodySmall, TextTone::muted);
    texts->addWidget(l.narrowActor);
    narrow->addLayout(texts, 1);
    m_narrowArrow = new IconView({}, 24);
    narrow->addWidget(m_narrowArrow, 0, Qt::AlignVCenter);
}

void AuditEventRow::fillLines()
{
    // Fills both shapes, visible or not, so a change of width only has to switch between them.
    Lines& l = *m_lines;
    const PosIcon icon = auditActionIcon(m_event.action);
    const AuditTone tone = auditTone(m_event.action);
    const QString details = detailsText();
    l.time->setText(timeText());
    l.wideIcon->set(icon, tone);
    l.title->setFullText(titleText());
    l.details->setFullText(details);
    l.actor->setFullText(m_event.actorName);
    l.narrowIcon->set(icon, tone);
    l.narrowTitle->setFullText(titleText());
    l.narrowTime->setText(timeText());
    l.detailsBox->setText(details);
    // A hidden widget takes no room in its layout, while an empty label would leave a gap between
    // the title and the actor.
    l.detailsBox->setVisible(!details.isEmpty());
    l.narrowActor->setFullText(m_event.actorName);
}

void AuditEventRow::fillPairs()
{
    // The pairs below, shown while open; built again only for a new event.
    if (m_pairs)
        discardWidget(m_pairs);
    // This widget is the parent of all the cells, so discarding it clears the old grid in one
    // step.
    m_pairs = new QWidget;
    m_expandedTexts.clear();
    auto* grid = new QGridLayout(m_pairs);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Adds one grid row and records the same pair as text, so the key "Entity" with the value
    // "order" is kept as "Entity: order". The row counter is captured by reference and moves on
    // with each call.
    const auto addPair = [&](const QString& key, const QString& value) {
        auto* label = new QLabel(key + QLatin1Char(':'));
        label->setTextFormat(Qt::PlainText);
        label->setFixedWidth(100);
        label->setWordWrap(true);
        setTextRole(label, TextRole::bodySmall, TextTone::ink, QFont::Medium);
        auto* shown = new QLabel(value);
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextRole(shown, TextRole::bodySmall, TextTone::ink);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(shown, row, 1);
        ++row;
        m_expandedTexts.append(key + QStringLiteral(": ") + value);
    };
    for (const auto& [key, value] : AuditEventDisplay::pairs(m_event))
        addPair(key, value);
    const auto metadata = AuditEventDisplay::metadataPairs(m_event);
    if (!metadata.isEmpty()) {
        auto* heading = new QLabel(QStringLiteral("Metadata:"));
        setTextRole(heading, TextRole::bodySmall, TextTone::ink, QFont::Bold);
        // The heading spans both columns and uses up a row: after three pairs, in rows 0 to 2, it
        // stands in row 3 and the first metadata pair in row 4.
        grid->addWidget(heading, row++, 0, 1, 2);
        m_expandedTexts.append(QStringLiteral("Metadata:"));
        for (const auto& [key, value] : metadata)
            addPair(key, value);
    }
    m_sectionLayout->addWidget(m_pairs);
}

void AuditEventRow::placeLine()
{
    // The two conditions are opposites, so exactly one line is shown for any width.
    m_wide->setVisible(isWide());
    m_narrow->setVisible(!isWide());
}

void AuditEventRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_wide->isVisible() != isWide())
        placeLine();
}

void AuditEventRow::mousePressEvent(QMouseEvent* event)
{
    // Kept in global coordinates, because the row can move under the pointer when the list
    // scrolls. Accepting the press makes this row the one that receives the release.
    m_pressY = event->globalPosition().y();
    event->accept();
}

void AuditEventRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A drag is a pull on the list, not a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && std::abs(event->globalPosition().y() - m_pressY) < 10)
        setExpanded(!m_expanded);
    event->accept();
}

void AuditEventRow::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    // The background covers only the opened section, so the line above it keeps the colour of the
    // list.
    if (m_expanded)
        painter.fillRect(m_section->geometry(), tokens.well);
    // AuditEventList sets this property; a row outside such a list has none, which reads as false
    // and draws no line.
    if (property("divided").toBool())
        painter.fillRect(QRect(0, 0, width(), 1), tokens.rule);
}

// ---- list ----

AuditEventList::AuditEventList(QWidget* parent) : QWidget(parent), m_rows(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The labels start without text; setData fills them from AuditListView, one line for each
    // label.
    m_emptyLines = {auditStateLabel(QString(), TextRole::titleMedium, TextTone::muted),
                    auditStateLabel(QString(), TextRole::bodyMedium, TextTone::muted)};
    m_empty = auditStateView(PosIcon::history, TextTone::muted, m_emptyLines, QStringLiteral("auditEmpty"));
    layout->addWidget(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("auditList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* centred = new QVBoxLayout(inner);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    m_rowsLayout = new QVBoxLayout(column);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // Centred at most 900 wide in a layout, so rows that come or grow make the list taller.
    column->setMaximumWidth(ResponsiveCenter::usualWidth);
    auto* across = new QHBoxLayout;
    // The column has the only stretch factor, so it takes the width up to its maximum, and what
    // remains goes to the empty sides.
    across->addStretch(0);
    across->addWidget(column, 1);
    across->addStretch(0);
    centred->addLayout(across);
    centred->addStretch(1);
    m_scroll->setWidget(inner);
    layout->addWidget(m_scroll);
    // Replaces the object made with a null layout in the initialiser list, now that the rows'
    // layout exists.
    m_rows = KeyedWidgets<AuditEventRow>(m_rowsLayout);
}

void AuditEventList::setData(const QList<AuditEvent>& events)
{
    const AuditListView view = AuditListView::of(events);
    // Each row follows its divider, so a kept row keeps its place between them.
    QStringList keys;
    for (const AuditEvent& event : view.rows)
        keys.append(event.id);
    const QList<AuditEventRow*> rows = m_rows.set(keys, [this](const QString&) {
        // A row accepts the mouse press, so the press does not travel on to the viewport; the
        // watcher has to sit on each row to see pulls that begin there.
        auto* row = new AuditEventRow;
        if (m_pullWatcher)
            row->installEventFilter(m_pullWatcher);
        return row;
    });
    // Runs for kept rows as well, since an event can come back under the same id with other
    // content. setEvent returns early when nothing differs.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setEvent(view.rows[i]);
    // Set anew on each row, because a kept row can move into the first place or out of it when
    // events come or go.
    for (AuditEventRow* row : rows)
        row->setProperty("divided", row != rows.value(0));
    update();
    // When there are rows the view has no empty lines, and value(i) then gives an empty text where
    // an index would be out of range.
    for (int i = 0; i < m_emptyLines.size(); ++i)
        m_emptyLines[i]->setText(view.emptyLines.value(i));
    m_empty->setVisible(view.rows.isEmpty());
    m_scroll->setVisible(!view.rows.isEmpty());
}

void AuditEventList::setPullWatcher(QObject* watcher)
{
    // Must come before the first setData: rows get the watcher when they are made, and those that
    // already exist are not given it here.
    m_pullWatcher = watcher;
    m_scroll->viewport()->installEventFilter(watcher);
}

QList<AuditEventRow*> AuditEventList::rows() const
{
    return m_rows.widgets();
}

QStringList AuditEventList::stateTexts() const
{
    // isVisibleTo answers for the case that this list were shown, so the result does not depend on
    // whether the page is on screen.
    return m_empty->isVisibleTo(this) ? auditLabelTexts(m_empty) : QStringList();
}

// ---- page ----

QList<AuditAction> NotificationCenterScreen::filterActions()
{
    // Uses the entries behind the filter box and skips "All Events", which carries no action.
    QList<AuditAction> actions;
    for (const AuditFilterEntry& entry : auditFilterEntries())
        if (entry.action)
            actions.append(*entry.action);
    return actions;
}

NotificationCenterScreen::NotificationCenterScreen(ProviderContainer& container, ShellLinks links, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_query(container)
{
    setObjectName(QStringLiteral("NotificationCenterScreen"));
    // Set first, because both setupFilters and query build a view from m_choices.
    m_choices.day = container.read(clockProvider).now();
    m_stack = new QStackedWidget;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    m_page = new QWidget;
    m_stack->addWidget(m_page);
    setupBar(links);
    QWidget* filters = setupFilters();
    setupBody();

    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_bar);
    page->addWidget(new ResponsiveCenter(filters));
    page->addWidget(new AuditRowDivider);
    page->addWidget(m_body, 1);
    // The first read starts here, once the body that shows it exists.
    query();
}

void NotificationCenterScreen::setupBar(const ShellLinks& links)
{
    m_bar = new AppBarFrame(links.leading ? links.leading(this) : nullptr, QStringLiteral("Audit History"), m_page);
    m_debug = new QToolButton;
    m_debug->setObjectName(QStringLiteral("debugLogsButton"));
    m_debug->setIcon(posIcon(PosIcon::description, TextTone::barInk));
    m_debug->setToolTip(QStringLiteral("Debug Logs"));
    m_debug->setAutoRaise(true);
    m_debug->setMinimumSize(48, 48);
    m_debug->setIconSize(QSize(24, 24));
    m_bar->addTrailing(m_debug);
    connect(m_debug, &QToolButton::clicked, this, [this] { openDebugLogs(); });
}

QWidget* NotificationCenterScreen::setupFilters()
{
    auto* filters = new QWidget;
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(new DaySelectorWidget(m_container, [this](const QDateTime& day) {
        m_choices.day = day;
        query();
    }));
    row->addStretch(1);
    m_filter = new QComboBox;
    m_filter->setObjectName(QStringLiteral("auditFilter"));
    // Shown while the box has no current entry. m_choices.action is empty at that point too, so
    // the box and the first query agree.
    m_filter->setPlaceholderText(QStringLiteral("All Events"));
    m_filter->setMaximumWidth(220);
    m_filter->setMinimumHeight(48);
    // The width follows the 12 characters set below and not the longest label, which would
    // otherwise widen the whole filter row.
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_filter->setMinimumContentsLength(12);
    for (const AuditFilterEntry& entry : AuditHistoryView::of(m_choices).filters)
        m_filter->addItem(entry.label, entry.action ? QVariant(static_cast<int>(*entry.action)) : QVariant());
    // Connected after the items are in, so that filling the box cannot start a query before
    // setupBody has made the body.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        // "All Events" carries an invalid QVariant, and an index of -1 gives one as well; both
        // mean every action. Any other entry carries its action's number.
        const QVariant chosen = m_filter->itemData(index);
        m_choices.action = chosen.isValid() ? std::optional(static_cast<AuditAction>(chosen.toInt())) : std::nullopt;
        query();
    });
    row->addWidget(m_filter);
    return filters;
}

void NotificationCenterScreen::setupBody()
{
    m_body = new AsyncDataView<QList<AuditEvent>>(
        [this] {
            auto* list = new AuditEventList;
            // Handed over before the list gets any events, so that each row it makes is watched
            // for pulls.
            list->setPullWatcher(this);
            return list;
        },
        &m_container.read(debugLoggerProvider), {.skipLoadingOnReload = false, .skipLoadingOnRefresh = true},
        [](std::exception_ptr error) -> QWidget* {
            const QStringList lines = AuditListView::failedLines(error);
            return auditStateView(PosIcon::warning, TextTone::danger,
                                  {auditStateLabel(lines.value(0), TextRole::titleMedium, TextTone::ink),
                                   auditStateLabel(lines.value(1), TextRole::bodyMedium, TextTone::muted)},
                                  QStringLiteral("auditError"));
        });
}

void NotificationCenterScreen::query()
{
    // Ends the watch on the former key first; otherwise its read could still deliver and put
    // another day's events into the body. The provider disposes of itself, so a read that nobody
    // watches is dropped.
    m_query.clear();
    m_body->watch(m_query, auditEventsProvider(AuditHistoryView::of(m_choices).key));
}

void NotificationCenterScreen::refresh()
{
    // Applies to every key of the family and not just the one on screen, so another read still
    // held is made again as well.
    auditEventsProvider.invalidateAll(m_container);
}

QList<AuditEventRow*> NotificationCenterScreen::rows() const
{
    // The cast gives null when the body holds something other than the list, such as the error
    // view, and the second test leaves out a list that is not what the body shows now.
    const auto* list = qobject_cast<AuditEventList*>(m_body->content());
    return list && m_body->shows() == AsyncDataViewBase::Shows::data ? list->rows() : QList<AuditEventRow*>();
}

QStringList NotificationCenterScreen::stateTexts() const
{
    // The error view is a plain widget, so its labels are read directly; a list answers for
    // itself, and only while it is empty.
    if (m_body->shows() == AsyncDataViewBase::Shows::error)
        return auditLabelTexts(m_body->content());
    const auto* list = qobject_cast<AuditEventList*>(m_body->content());
    return list && m_body->shows() == AsyncDataViewBase::Shows::data ? list->stateTexts() : QStringList();
}

DebugLogsScreen* NotificationCenterScreen::debugLogs() const
{
    return m_stack->currentWidget() == m_debugPage ? m_debugPage : nullptr;
}

void NotificationCenterScreen::openDebugLogs()
{
    // An open debug page is brought to the front again; a new one is built only after the last was
    // closed.
    if (!m_debugPage) {
        m_debugPage = new DebugLogsScreen(m_container, [this] {
            m_stack->setCurrentWidget(m_page);
            // The log's stream is dropped while the page is not shown.
            m_stack->removeWidget(m_debugPage);
            // This runs inside a click on a button of that very screen, so deleting it at once
            // would destroy the sender in the middle of its signal. Clearing the pointer lets the
            // next opening build a new page.
            m_debugPage->deleteLater();
            m_debugPage = nullptr;
        });
        m_stack->addWidget(m_debugPage);
    }
    m_stack->setCurrentWidget(m_debugPage);
}

bool NotificationCenterScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A drag down from the top of the list, on a row or between them, reads it again.
    QScrollArea* scroll = nullptr;
    // Climbs from the watched object to the scroll area around it: one step from the viewport,
    // several from a row. An object outside any scroll area leaves it null, and the event is
    // passed on untouched.
    for (QObject* at = watched; at && !scroll; at = at->parent())
        scroll = qobject_cast<QScrollArea*>(at);
    if (scroll && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const int y = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        const QScrollBar* bar = scroll->verticalScrollBar();
        if (event->type() == QEvent::MouseButtonPress) {
            // Only a press with the list at its top can begin a pull; one made further down clears
            // the mark, so its release does nothing.
            m_pullFrom = bar->value() == bar->minimum() ? std::optional(y) : std::nullopt;
        } else {
            // A press at 200 with a release at 280 gives the 80 that is needed, while 279 falls
            // short. Upward drags give a negative distance and do not count.
            const bool pulled = m_pullFrom && y - *m_pullFrom >= kAuditPullDistance;
            // Cleared before the refresh, so one press serves one release at most.
            m_pullFrom.reset();
            if (pulled)
                refresh();
        }
    }
    // The base answer is false, so the event still reaches the row and a tap can open it. A full
    // pull does not toggle the row as well, being far longer than the 10 pixels a tap allows.
    return QWidget::eventFilter(watched, event);
}

}  // namespace brelvo
