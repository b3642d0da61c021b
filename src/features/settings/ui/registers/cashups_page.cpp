/*
 * Lists the cash-ups as painted cards, filtered by register chips, and opens a detail panel for
 * the chosen one. Two watches set at the end of the constructor drive it: a list read is kept in
 * m_read and drawn by redrawList, and a selection reaches showSelection, which makes or removes
 * the panel. A click on a card writes the selection, and the panel follows from the provider.
 * cashupTileParts supplies the rectangles for the delegate's painting and for the hit tests of
 * clicks and tooltips, so a change of layout belongs there.
 */
#include "features/settings/ui/registers/cashups_page.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/frame_ticker.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/row_list_view.h"
#include "common_widgets/sliding_pages.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/services/register_status_look.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/cashup_detail.h"
#include "features/settings/ui/registers/close_register_look.h"
#include "features/settings/ui/registers/register_badge.h"
#include "routing/area_go_from.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

constexpr int kCashupListWidth = 900;

}  // namespace

// ---- the list's rows ----

namespace {

constexpr int kCashupRowGap = 8;
// Has to leave room for the 48 pixel journal button: less the 8 pixels cashupTileParts takes above
// and below, 56 remain.
constexpr int kCashupRowHeight = 72;
constexpr int kCashupRowPadX = 12;
constexpr int kCashupDateWidth = 150;
constexpr int kCashupIconSize = 20;
constexpr int kCashupButtonSize = 48;

QFont cashupRowFont(const QWidget* context, TextRole role)
{
    return textFont(role, context ? context->font() : QFont());
}

}  // namespace

// Turns a record into the texts of its card. When the stored close time gives no valid time, the
// date shows the stored string as it is and journalDate stays empty. The total is rounded once,
// after cash and card are added.
CashupTileLook cashupTileLook(const Cashup& cashup, const Clock& clock, const CurrencyFormatter& money)
{
    const QDateTime closed = registerStateTime(cashup.timestamp, clock);
    return CashupTileLook{
        .date = closed.isValid() ? formatDate(closed, QStringLiteral("EEE, d MMM yyyy")) : cashup.timestamp,
        .subtitle = (closed.isValid() ? formatDate(closed, QStringLiteral("h:mm a")) : QString()) + QStringLiteral(", by: ")
                    + cashup.username,
        .total = money.format(round2(cashup.counts.totalCash + cashup.counts.totalCard)),
        .corrected = cashup.isAmended(),
        .journalDate = closed.isValid() ? formatDate(closed, QStringLiteral("yyyy-MM-dd")) : QString()};
}

// Works from the right edge inwards, so the journal button and the total keep their full width and
// the texts on the left give way. For a first card 600 wide and 72 high at 0,0 the inner area runs
// from x 12 to 595 and y 8 to 63; the button takes x 548 to 595, a total 80 wide takes 464 to 543,
// and textRight is 452.
CashupTileParts cashupTileParts(const QRect& rowRect, int row, const Cashup& cashup, const QWidget* context,
                                const CashupTileLook& look)
{
    CashupTileParts parts;
    // The gap is part of the lower row's own rectangle, matching the 8 pixels sizeHint adds after
    // row 0. A row 80 high thus leaves a card of 72.
    parts.card = rowRect.adjusted(0, row > 0 ? kCashupRowGap : 0, 0, 0);
    const QRect inner = parts.card.adjusted(kCashupRowPadX, 8, -4, -8);
    parts.journal = QRect(inner.right() - kCashupButtonSize + 1, inner.center().y() - kCashupButtonSize / 2 + 1,
                          kCashupButtonSize, kCashupButtonSize);
    const QFont totalFont = cashupRowFont(context, TextRole::titleMedium);
    const int totalWidth = QFontMetrics(totalFont).horizontalAdvance(look.total) + 1;
    parts.total = QRect(parts.journal.left() - 4 - totalWidth, inner.top(), totalWidth, inner.height());
    const int textRight = parts.total.left() - 12;
    const QFont titleFont = cashupRowFont(context, TextRole::bodyLarge);
    const QFont subFont = cashupRowFont(context, TextRole::bodySmall);
    // Either line is as tall as the larger of its text and its badge or icon, and the pair is
    // centred. With heights of 24 and 20 in an inner height of 56, top lies (56 - 44) / 2 = 6
    // below the inner edge.
    const int titleHeight = std::max(QFontMetrics(titleFont).height(),
                                     RegisterBadge::naturalSize(cashup.name, RegisterBadge::Size::small, QFont()).height());
    const int subHeight = std::max(QFontMetrics(subFont).height(), kCashupIconSize);
    const int top = inner.top() + (inner.height() - titleHeight - subHeight) / 2;
    // A fixed width, where there is room, starts the badges of different rows at the same x. The
    // max with 0 keeps a very narrow row from giving a negative width.
    const int dateWidth = std::max(0, std::min(kCashupDateWidth, textRight - inner.left()));
    parts.date = QRect(inner.left(), top, dateWidth, titleHeight);
    const QSize badge = RegisterBadge::naturalSize(cashup.name, RegisterBadge::Size::small, context ? context->font() : QFont());
    // QRect::right() is the last pixel inside, so adding 9 leaves a gap of 8: a date from 12 to
    // 161 puts the badge at 170.
    const int badgeLeft = parts.date.right() + 9;
    parts.badge = QRect(badgeLeft, top + (titleHeight - badge.height()) / 2, std::max(0, std::min(badge.width(), textRight - badgeLeft)),
                        badge.height());
    const QFontMetrics subMetrics(subFont);
    // A corrected card sets aside 26 pixels for the mark and the gap before it. With the texts
    // starting at 12 and textRight at 452, the subtitle may use 440 pixels, or 414 when corrected.
    const int subWidth = std::max(0, std::min(subMetrics.horizontalAdvance(look.subtitle) + 1,
                                              textRight - inner.left() - (look.corrected ? kCashupIconSize + 6 : 0)));
    parts.subtitle = QRect(inner.left(), top + titleHeight, subWidth, subHeight);
    if (look.corrected)
        parts.corrected = QRect(parts.subtitle.right() + 7, parts.subtitle.top() + (subHeight - kCashupIconSize) / 2,
                                kCashupIconSize, kCashupIconSize);
    return parts;
}

namespace {

// One cash-up as a card: the close date with the register's badge, the time and who closed it
// (a mark when corrected), the counted total and the way to the day's journal.
class CashupRowDelegate : public QStyledItemDelegate {
public:
    CashupRowDelegate(const Clock& clock, QObject* parent) : QStyledItemDelegate(parent), m_clock(clock) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {option.rect.width(), kCashupRowHeight + (index.row() > 0 ? kCashupRowGap : 0)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked, so the view must use a CashupRowsModel directly; with a proxy
        // model in between, index.model() would be of another type.
        const auto* model = static_cast<const CashupRowsModel*>(index.model());
        const Cashup& cashup = model->record(index.row());
        const QWidget* context = option.widget;
        const PosTokens& tokens = PosTokensContext::of(context);
        const CashupTileLook look = cashupTileLook(cashup, m_clock, CurrencyFormatter());
        const CashupTileParts parts = cashupTileParts(option.rect, index.row(), cashup, context, look);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        painter->setPen(QPen(tokens.rule, 1));
        painter->setBrush(hovered ? tokens.well : tokens.surface);
        // Half a pixel inwards puts the one pixel border on pixel centres, which keeps it sharp
        // under antialiasing.
        painter->drawRoundedRect(QRectF(parts.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        const QFont totalFont = cashupRowFont(context, TextRole::titleMedium);
        painter->setFont(totalFont);
        painter->setPen(tokens.ink);
        painter->drawText(parts.total, Qt::AlignRight | Qt::AlignVCenter, look.total);
        posIcon(PosIcon::receipt, TextTone::muted)
            .paint(painter, QRect(parts.journal.center() - QPoint(11, 11), QSize(22, 22)));

        const QFont titleFont = cashupRowFont(context, TextRole::bodyLarge);
        painter->setFont(titleFont);
        painter->setPen(tokens.ink);
        painter->drawText(parts.date, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(titleFont).elidedText(look.date, Qt::ElideRight, parts.date.width()));
        if (parts.badge.width() > 0)
            RegisterBadge::paint(*painter, parts.badge, cashup.name, RegisterBadge::Size::small,
                                 context ? context->font() : QFont());
        const QFont subFont = cashupRowFont(context, TextRole::bodySmall);
        painter->setFont(subFont);
        painter->setPen(tokens.inkMuted);
        painter->drawText(parts.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(subFont).elidedText(look.subtitle, Qt::ElideRight, parts.subtitle.width()));
        if (look.corrected)
            posIcon(PosIcon::edit, TextTone::muted).paint(painter, parts.corrected);
        painter->restore();
    }

private:
    const Clock& m_clock;
};

}  // namespace

// The cards are painted from the record itself, so these roles serve readers of the model other
// than the delegate, such as assistive tools and the view's keyboard search.
QVariant CashupRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Cashup& cashup = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return cashup.name;
    case Qt::AccessibleDescriptionRole: return cashup.username + QStringLiteral(", ") + moneyText(cashup.counts.total());
    default: return {};
    }
}

CashupsPage::CashupsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CashupsPage"); })
{
    setObjectName(QStringLiteral("CashupsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Cashups list"), this);

    auto* master = new QWidget;
    auto* stack = new QVBoxLayout(master);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    m_chipRow = new QWidget;
    m_chipRow->setObjectName(QStringLiteral("register-filter"));
    auto* flow = new FlowLayout(8, 4, m_chipRow);
    flow->setContentsMargins(0, 0, 0, 0);
    m_chips.emplace(flow);
    m_chipRow->hide();
    stack->addWidget(m_chipRow);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("cashups-message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    setTextRole(m_message, TextRole::headlineSmall, TextTone::ink);
    m_message->hide();
    stack->addWidget(m_message);
    m_rows = new CashupRowsModel;
    m_rows->setParent(this);
    m_listView = new RowListView;
    m_listView->setObjectName(QStringLiteral("cashups"));
    m_listView->setFitsRows(true);
    m_listView->setMouseTracking(true);
    // Tiles take the view's width; a scroll bar across would only ever show their edge.
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setModel(m_rows);
    m_listView->setItemDelegate(new CashupRowDelegate(m_container.read(clockProvider), m_listView));
    // Mouse and tooltip events of an item view arrive at its viewport, so the filter sits there
    // and not on the view. It notes the press point for the clicked handler below, since that
    // signal carries an index and no position.
    m_listView->viewport()->installEventFilter(this);
    connect(m_listView, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        const Cashup cashup = m_rows->record(index.row());
        if (tileParts(index.row()).journal.contains(m_pressedAt))
            openDayJournal(cashup);
        else
            select(cashup);
    });
    stack->addWidget(m_listView);
    stack->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cashups-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new ResponsiveCenter(master, kCashupListWidth));
    m_page = new MasterDetailPage(MasterDetailPage::Config{.master = scroll, .appBar = m_bar},
                                  m_container.read(clockProvider));
    layout->addWidget(m_page, 1);

    // Comes last, since the callbacks reach for the chips, the rows and m_page.
    m_consumer.watch(cashupsListFutureProvider, [this](const AsyncValue<QList<Cashup>>& value) { showList(value); });
    m_consumer.watch(selectedCashupProvider, [this](const std::optional<Cashup>& cashup) { showSelection(cashup); });
}

CashupsPage::~CashupsPage() = default;

int CashupsPage::sidePanelPage() const
{
    return m_panel ? m_panel->target() : -1;
}

double CashupsPage::sidePanelOffset() const
{
    return m_panel ? m_panel->offset() : -1;
}

std::optional<Cashup> CashupsPage::selected() const
{
    return m_container.read(selectedCashupProvider);
}

// isHidden asks about the row's own hide call, whereas isVisible would also be false while the
// page itself is not on screen yet.
QList<PosChip*> CashupsPage::chips() const
{
    return m_chipRow->isHidden() ? QList<PosChip*>{} : m_chips->widgets();
}

QListView* CashupsPage::list() const
{
    return m_listView;
}

void CashupsPage::showList(const AsyncValue<QList<Cashup>>& value)
{
    // Nothing read yet: what is shown stays.
    if (!value.latestValue() && !value.latestError())
        return;
    // The whole read is kept, so chooseRegister can filter again without another one.
    m_read = value;
    redrawList();
}

void CashupsPage::showChips(const QList<CashupFilterChip>& chips)
{
    // The prefix keeps a register named all apart from the chip without a name: its key is
    // name:all against plain all. Two chips with the same name would share a key.
    QStringList keys;
    for (const CashupFilterChip& chip : chips)
        keys.append(chip.name ? QStringLiteral("name:") + *chip.name : QStringLiteral("all"));
    // chips and keys are captured by reference, so this function is good only during the set call.
    // The click handler outlives it and takes its own copy of the name.
    const QList<PosChip*> shown = m_chips->set(keys, [this, &chips, &keys](const QString& key) {
        const CashupFilterChip& chip = chips[keys.indexOf(key)];
        auto* widget = new PosChip(chip.label, m_chipRow);
        widget->setObjectName(QStringLiteral("chip-") + chip.label);
        widget->setCheckable(true);
        const std::optional<QString> name = chip.name;
        // Clicking the chosen register again clears the filter: with m_filter at Bar, a click on
        // Bar passes nullopt and a click on Kitchen passes Kitchen. m_filter is read at the time
        // of the click, so a chip kept over several redraws still decides rightly.
        connect(widget, &PosChip::clicked, this,
                [this, name] { chooseRegister(name && m_filter == name ? std::nullopt : name); });
        return widget;
    });
    // Needed after a click too, because a checkable button flips its own mark. Clicking the
    // nameless chip while no filter is set would otherwise leave it unchecked with the filter
    // unchanged.
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setChecked(chips[i].checked);
    m_chipRow->setVisible(!chips.isEmpty());
}

// CashupsListView::of gives back the filter it settled on, and that goes into m_filter, so the
// next click is compared with the filter the shown rows belong to.
void CashupsPage::redrawList()
{
    const CashupsListView view = CashupsListView::of(m_read, m_filter);
    m_filter = view.filter;
    showChips(view.chips);
    m_message->setText(view.message);
    m_message->setVisible(!view.message.isEmpty());
    // The rows change in place: the ones that stay keep their place, hover and focus.
    m_rows->setRecords(view.rows);
}

void CashupsPage::chooseRegister(const std::optional<QString>& name)
{
    m_filter = name;
    redrawList();
}

// A route other than hide stays as it is, so picking another card leaves the panel on its page.
// After a close the route is hide, and this brings it back to counts.
void CashupsPage::select(const Cashup& cashup)
{
    m_container.read(selectedCashupProvider.notifier()).select(cashup);
    if (m_route == SidePanelRoute::hide)
        changeSidePanel(SidePanelRoute::counts);
}

// Makes the panel when a selection finds none and drops it when the selection is cleared. Both
// pointers are reset along with setPanel(nullptr), since a set m_panel is taken here and in
// changeSidePanel to mean a panel in use.
void CashupsPage::showSelection(const std::optional<Cashup>& cashup)
{
    if (!cashup) {
        m_page->setPanel(nullptr);
        m_panel = nullptr;
        m_detail = nullptr;
        return;
    }
    // A new page view starts on the page the last one showed.
    if (m_panel)
        return;   // the detail follows the selection itself
    // select writes the provider before it changes the route, so the route can still be hide here.
    // That is no page to start on, and counts takes its place.
    const int page = static_cast<int>(m_route == SidePanelRoute::hide ? SidePanelRoute::counts : m_route);
    m_panel = new SlidingPages(m_container.read(clockProvider), page);
    m_panel->setObjectName(QStringLiteral("cashup-side-panel"));
    // The detail is not told which cash-up to show, as it watches the same provider. Its close
    // button comes back through changeSidePanel, which clears the selection.
    m_detail = new CashupDetail(m_container, [this] { changeSidePanel(SidePanelRoute::hide); });
    m_panel->addPage(m_detail);
    m_page->setPanel(m_panel);
    m_page->open();
}

void CashupsPage::changeSidePanel(SidePanelRoute route)
{
    m_route = route;
    // Hide leaves the page view where it is; clearing the selection takes the panel away.
    if (route == SidePanelRoute::hide) {
        m_container.read(selectedCashupProvider.notifier()).select(std::nullopt);
        return;
    }
    // A panel that is not on screen has nothing to animate; one made later takes its starting page
    // from m_route.
    if (m_panel && m_panel->isVisible())
        m_panel->animateTo(static_cast<int>(route));
}

// visualRect answers in viewport coordinates, the same ones m_pressedAt and the tooltip's point
// are in. The row must exist in the model.
CashupTileParts CashupsPage::tileParts(int row) const
{
    const QModelIndex index = m_rows->index(row, 0);
    const Cashup& cashup = m_rows->record(row);
    return cashupTileParts(m_listView->visualRect(index), row, cashup, m_listView,
                           cashupTileLook(cashup, m_container.read(clockProvider), m_container.read(currencyFormatterProvider)));
}

QString CashupsPage::tooltipAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = m_listView->indexAt(viewportPoint);
    if (!index.isValid())
        return {};
    const CashupTileParts parts = tileParts(index.row());
    if (parts.journal.contains(viewportPoint))
        return QStringLiteral("Day journal (Accounting)");
    if (!parts.corrected.isEmpty() && parts.corrected.contains(viewportPoint))
        return QStringLiteral("Corrected after close");
    // The badge may have been cut to the space left before the total, so the tooltip gives the
    // whole name.
    if (parts.badge.contains(viewportPoint))
        return m_rows->record(index.row()).name;
    return {};
}

void CashupsPage::openDayJournal(const Cashup& cashup)
{
    const QString day = cashupTileLook(cashup, m_container.read(clockProvider), m_container.read(currencyFormatterProvider)).journalDate;
    m_container.read(areaGoFromProvider)(this, QStringLiteral("accounting"), {}, {{QStringLiteral("date"), day}});
}

// A press is noted and passed on, so the view can still make a click of it. A tooltip event is
// answered and ends here, which keeps the view's own tooltip handling out; where a point has no
// text, a tooltip still showing is hidden.
bool CashupsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = tooltipAt(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, m_listView->viewport());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace brelvo
