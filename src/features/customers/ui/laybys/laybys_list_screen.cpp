/*
 * Draws the laybys page: a title bar with the outstanding sum, a search field, status chips and
 * one body at a time out of spinner, message, empty page and list. The query and the filter live
 * in the container's providers, not in the widgets. Typing or pressing a chip writes there, and
 * the watches set up in the constructor call back into showList, which reads the providers again
 * and redraws chips, rows and body together. Cards are painted straight from the model's records
 * by a delegate, using a look worked out from the layby, the currency format and the clock.
 */
#include "features/customers/ui/laybys/laybys_list_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/row_list_view.h"
#include "common_widgets/status_pill.h"
#include "features/customers/services/laybys/layby_reporting.h"
#include "features/customers/services/laybys/laybys_list_providers.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "features/customers/ui/widgets/record_pages.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr int kLaybyCardHeight = 76;
// The 24 pixels above the plain height hold the progress line, which is the gap of 8 plus one line
// of small text.
constexpr int kActiveCardHeight = 100;
// The order is shared by position with the labels in setupFilters and with m_chips: entry 2 is the
// "Completed" chip. Change both lists together, or a chip will set another status than it names.
constexpr LaybyFilter kFilters[] = {LaybyFilter::all, LaybyFilter::active, LaybyFilter::completed, LaybyFilter::cancelled};

// A layby as a card: name and amount; status, reference and day; for an active one its progress.
class LaybyCardDelegate : public QStyledItemDelegate {
public:
    LaybyCardDelegate(ProviderContainer& container, QObject* parent) : QStyledItemDelegate(parent), m_container(container) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked, so this delegate can only serve a view whose model is a
        // LaybyRowsModel itself, not a proxy over one.
        const Layby& layby = static_cast<const LaybyRowsModel*>(index.model())->record(index.row());
        // The height is chosen by the same active status that fills paidShare in
        // LaybyCardLook::of. The two must agree, or paint would draw a progress line the row has
        // no room for.
        return recordCardSize(option, index, layby.status == LaybyStatus::active ? kActiveCardHeight : kLaybyCardHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Layby& layby = static_cast<const LaybyRowsModel*>(index.model())->record(index.row());
        // The look is built afresh on each paint, so a card follows the current record and clock
        // with no cache to clear.
        const LaybyCardLook look =
            LaybyCardLook::of(layby, m_container.read(currencyFormatterProvider), m_container.read(clockProvider));
        RecordCardPainter card(*painter, option, index);
        const PosTokens& tokens = card.tokens();
        const QRect inner = card.inner();
        const int lineHeight =
            card.titleLine(look.name, look.amount,
                           look.owing ? colourOf(TextTone::statusActionRequired, tokens) : tokens.inkMuted);
        // Each line starts below the measured height of the one before it, so larger fonts push
        // the later lines down instead of overlapping them.
        const int second = inner.top() + lineHeight + 8;
        const int pillHeight = card.statusLine(second, look.tone, look.status, look.detail, look.date);
        // This tests that a share is present, not that it is above zero: an active layby with
        // nothing paid still gets its empty track and text.
        if (look.paidShare) {
            const QFontMetrics smallMetrics(
                textFont(TextRole::bodySmall, option.widget ? option.widget->font() : QFont()));
            const int third = second + pillHeight + 8;
            const int textWidth = smallMetrics.horizontalAdvance(look.paidText) + 2;
            // The bar takes what the text leaves over and is centred on the text's height. With an
            // inner width of 300 and a textWidth of 122 it is 300 - 122 - 12 = 166 wide. On a
            // narrow card the difference could go negative, so it stops at 0.
            const QRectF bar(inner.left(), third + (smallMetrics.height() - 5) / 2.0,
                             std::max(0, inner.width() - textWidth - 12), 5);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tokens.well);
            painter->drawRoundedRect(bar, 2.5, 2.5);
            // The look does not limit its share, so paying 90 on a total of 80 arrives as 1.125;
            // clamping keeps the fill inside the track.
            const double share = std::clamp(*look.paidShare, 0.0, 1.0);
            if (share > 0) {
                painter->setBrush(tokens.accent);
                painter->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), 2.5, 2.5);
            }
            painter->setPen(tokens.inkMuted);
            painter->drawText(QRect(inner.right() - textWidth, third, textWidth, smallMetrics.height()),
                              Qt::AlignRight | Qt::AlignVCenter, look.paidText);
        }
    }

private:
    ProviderContainer& m_container;
};

}  // namespace

std::pair<StatusTone, QString> laybyStatusLook(LaybyStatus status)
{
    switch (status) {
    case LaybyStatus::active: return {StatusTone::info, QStringLiteral("Active")};
    case LaybyStatus::completed: return {StatusTone::pass, QStringLiteral("Completed")};
    case LaybyStatus::cancelled: return {StatusTone::fail, QStringLiteral("Cancelled")};
    case LaybyStatus::expired: return {StatusTone::neutral, QStringLiteral("Expired")};
    }
    // Reached only by a value outside the four cases. Leaving out a default lets compilers warn
    // when a new status is not handled above.
    return {StatusTone::neutral, QString()};
}

LaybyCardLook LaybyCardLook::of(const Layby& layby, const CurrencyFormatter& money, const Clock& clock)
{
    const bool active = layby.status == LaybyStatus::active;
    QString detail = layby.reference() + QStringLiteral(" • ") + countOf(layby.items.size(), QStringLiteral("item"));
    // The phone can be absent or present but blank; both are skipped so that the line does not end
    // in a dangling bullet.
    if (layby.customerPhone && !layby.customerPhone->isEmpty())
        detail += QStringLiteral(" • ") + *layby.customerPhone;
    const auto [tone, status] = laybyStatusLook(layby.status);
    // paidShare and paidText keep their defaults here, and an inactive layby returns that way,
    // which is how the painter knows to stop after two lines.
    LaybyCardLook look{.name = layby.customerName,
                       .amount = money.format(active ? layby.amountRemaining() : layby.totalAmount),
                       .owing = active,
                       .tone = tone,
                       .status = status,
                       .detail = detail,
                       .date = recordCardDay(layby.createdAt, clock)};
    if (active) {
        // Paying 20 of 80 gives 0.25. A total of zero gives 0.0 rather than a division by zero.
        look.paidShare = layby.totalAmount > 0 ? layby.amountPaid / layby.totalAmount : 0.0;
        look.paidText = money.format(layby.amountPaid) + QStringLiteral(" of ") + money.format(layby.totalAmount) + QStringLiteral(" paid");
    }
    return look;
}

QVariant LaybyRowsModel::data(const QModelIndex& index, int role) const
{
    // Views may ask with an invalid or outdated index, so the row is checked before record() is
    // called.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Layby& layby = record(index.row());
    switch (role) {
    // The delegate paints from the record and not from these roles; they give Qt's keyboard search
    // and accessibility support a name and a status to read.
    case Qt::DisplayRole: return layby.customerName;
    case Qt::AccessibleDescriptionRole: return laybyStatusLook(layby.status).second;
    default: return {};
    }
}

// The setup methods come first because they create m_bar, m_clear and m_chips and fill m_bodies,
// all of which showList or showOutstanding may touch. The watches and the first drawing therefore
// come last.
LaybysListScreen::LaybysListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, GoTo goTo,
                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_goTo(std::move(goTo)),
      m_outstanding(customerText({}, TextRole::labelLarge, TextTone::statusActionRequired, QStringLiteral("laybys-outstanding"))),
      m_refresh(new QToolButton),
      m_search(new QLineEdit),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_message(customerText({}, TextRole::bodyLarge, TextTone::ink, QStringLiteral("laybys-message"))),
      m_none(new QWidget),
      m_list(new RowListView),
      m_rows(new LaybyRowsModel(this)),  // a view does not own its model
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "LaybysListScreen"))
{
    setObjectName(screens::laybysListScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupBar(column, leading);

    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    setupSearch(lines);
    setupFilters(lines);
    setupBodies(lines);
    column->addWidget(new ResponsiveCenter(content, ResponsiveCenter::usualWidth, QMargins(12, 12, 12, 12)), 1);

    // The kept search text goes back into the field when the page opens.
    const QString kept = container.read(laybySearchQueryProvider);
    if (m_search->text() != kept) {
        // setupSearch has already connected textChanged, so without the blocker restoring the text
        // would write the query back to the provider it was just read from.
        const QSignalBlocker quiet(m_search);
        m_search->setText(kept);
        m_search->setCursorPosition(int(kept.size()));
    }
    // The callbacks ignore the value they are handed, since showList reads all its sources itself.
    // It can run several times for one change, and in any order, with the same result.
    m_consumer.watch(filteredLaybysListProvider, [this](const auto&) { showList(); });
    m_consumer.watch(laybysListControllerProvider, [this](const auto&) { showList(); });
    m_consumer.watch(laybySearchQueryProvider, [this](const auto&) { showList(); });
    m_consumer.watch(laybyFilterProvider, [this](const auto&) { showList(); });
    m_consumer.watch(laybyOutstandingSummaryProvider, [this](const auto&) { showOutstanding(); });
    // Draws the first state directly, without relying on a watch to report a value that was there
    // before it was set up.
    showList();
    showOutstanding();
}

void LaybysListScreen::setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading)
{
    // Both the function and its result are optional; an empty function is not called, and the bar
    // gets a null leading widget.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Laybys"), this);
    m_outstanding->setWordWrap(false);
    // Stays hidden until showOutstanding finds a summary with active laybys.
    m_outstanding->setVisible(false);
    // The bar shows its widgets as it likes; the chip comes and goes inside a box of its own.
    auto* chipBox = new QWidget;
    auto* chipLine = new QHBoxLayout(chipBox);
    chipLine->setContentsMargins(0, 0, 4, 0);
    chipLine->setSpacing(6);
    auto* wallet = new IconView(posIcon(PosIcon::wallet, TextTone::statusActionRequired), 18);
    wallet->setObjectName(QStringLiteral("laybys-outstanding-icon"));
    chipLine->addWidget(wallet);
    chipLine->addWidget(m_outstanding);
    m_bar->addTrailing(chipBox);
    m_refresh->setObjectName(QStringLiteral("laybys-refresh"));
    m_refresh->setIcon(posIcon(PosIcon::refresh, TextTone::barInk));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setMinimumSize(48, 48);
    connect(m_refresh, &QToolButton::clicked, this, [this] { refreshLaybysList(m_container); });
    m_bar->addTrailing(m_refresh);
    column->addWidget(m_bar);
}

void LaybysListScreen::setupSearch(QVBoxLayout* lines)
{
    m_search->setObjectName(QStringLiteral("laybys-search"));
    m_search->setPlaceholderText(QStringLiteral("Search by name, phone or ref..."));
    m_search->setMinimumHeight(48);
    addFieldIcon(m_search, posIcon(PosIcon::search, TextTone::muted), QLineEdit::LeadingPosition);
    m_clear = addFieldButton(m_search, QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("laybys-search-clear"));
    m_clear->setIcon(posIcon(PosIcon::clear, TextTone::muted));
    m_clear->setToolTip(QStringLiteral("Clear"));
    lines->addWidget(m_search);
    // textChanged also fires when code changes the text, so the clear button's clear() passes
    // through here too.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { updateLaybySearchQuery(m_container, text); });
    connect(m_clear, &QAction::triggered, this, [this] {
        m_search->clear();
        // clear() emits nothing when the field is already blank, so this call makes sure that the
        // kept query is emptied as well.
        updateLaybySearchQuery(m_container, QString());
    });
}

void LaybysListScreen::setupFilters(QVBoxLayout* lines)
{
    auto* chipRow = new QWidget;
    auto* flow = new FlowLayout(8, 8, chipRow);
    const QStringList labels{QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Completed"), QStringLiteral("Cancelled")};
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* chip = new PosChip(labels[i]);
        // The object name comes from the visible label, as in "laybys-filter-completed", so
        // rewording a label also renames its chip.
        chip->setObjectName(QStringLiteral("laybys-filter-") + labels[i].toLower());
        chip->setCheckable(true);
        chip->setShowsTick(false);
        connect(chip, &PosChip::clicked, this, [this, i] {
            // Pressing the chosen chip again leaves it chosen.
            m_container.read(laybyFilterProvider.notifier()).set(kFilters[i]);
            // The click has already toggled the checkable chip, and setting the same filter again
            // may notify nobody, so the checks are put right here directly.
            showList();
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    lines->addWidget(chipRow);
}

void LaybysListScreen::setupBodies(QVBoxLayout* lines)
{
    auto* ring = new QVBoxLayout(m_spinner);
    ring->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_spinner);
    m_message->setAlignment(Qt::AlignCenter);
    auto* messagePage = new QWidget;
    (new QVBoxLayout(messagePage))->addWidget(m_message, 0, Qt::AlignCenter);
    // This page must stay second in the stack: showList picks it by index 1, as no member points
    // to the wrapper around m_message.
    m_bodies->addWidget(messagePage);
    fillNoRecordsPage(m_none, PosIcon::shoppingBasket, QStringLiteral("No laybys yet."),
                      QStringLiteral("laybys-none-heading"),
                      QStringLiteral("Create a layby from the POS checkout to get started."),
                      QStringLiteral("laybys-none-text"));
    m_bodies->addWidget(m_none);
    setUpRecordList(m_list, QStringLiteral("laybys-list"), m_rows, new LaybyCardDelegate(m_container, m_list),
                    [this](int row) { openLayby(m_rows->record(row)); });
    // Scrolling the list puts an on-screen keyboard away.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The ancestor test limits this to focus inside this screen; a field in another window
        // keeps its focus while the list moves.
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    });
    m_bodies->addWidget(m_list);
    lines->addWidget(m_bodies, 1);
}

// Members go in reverse order, m_tasks and then m_consumer, before the QWidget base deletes the
// child widgets that the watch callbacks use.
LaybysListScreen::~LaybysListScreen() = default;

QString LaybysListScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (shown == m_none)
        return QStringLiteral("none");
    if (shown == m_list)
        return QStringLiteral("list");
    // The remaining page serves three kinds of message, so the widget alone cannot tell them
    // apart; showList leaves the kind's name in this property.
    return m_message->property("body").toString();
}

QString LaybysListScreen::messageText() const
{
    return m_message->text();
}

void LaybysListScreen::openLayby(const Layby& layby)
{
    // Without a navigation callback, opening a layby does nothing.
    if (m_goTo)
        m_goTo(QStringLiteral("laybyDetail"), {{QStringLiteral("id"), layby.id}});
}

void LaybysListScreen::showOutstanding()
{
    const AsyncValue<LaybySummary>& summary = m_container.read(laybyOutstandingSummaryProvider);
    const LaybySummary* read = summary.valueOrNull();
    // No value yet and a count of zero both hide the chip; read is used below only when this is
    // true.
    const bool shown = read && read->activeCount > 0;
    // The parent is the chip's box, which also holds the wallet icon, so the two come and go
    // together.
    m_outstanding->parentWidget()->setVisible(shown);
    // The label was hidden by itself in setupBar, so showing its box alone would not bring it
    // back.
    m_outstanding->setVisible(shown);
    // Three active laybys owing 240 read "Outstanding: $240.00 (3 active)" with a dollar format.
    if (shown)
        m_outstanding->setText(QStringLiteral("Outstanding: ") + m_container.read(currencyFormatterProvider).format(read->outstandingTotal)
                               + QStringLiteral(" (") + QString::number(read->activeCount) + QStringLiteral(" active)"));
}

void LaybysListScreen::showList()
{
    const LaybyFilter filter = m_container.read(laybyFilterProvider);
    // The provider decides which chip is checked. The filters in the table are distinct, so at
    // most one matches, whatever a click toggled.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(kFilters[i] == filter);
    const QString query = m_container.read(laybySearchQueryProvider);
    m_clear->setVisible(!query.isEmpty());
    const AsyncValue<QList<Layby>>& all = m_container.read(laybysListControllerProvider);
    // With no value to filter, as on a first load, the rows are empty. The same filtered list then
    // goes to both the body choice and the model, so they cannot disagree.
    const QList<Layby> shown = all.valueOrNull() ? filteredLaybys(*all.valueOrNull(), query, filter) : QList<Layby>{};
    const LaybysListBody body = LaybysListBody::of(all, shown, query, filter);
    // Set before the page is chosen and for each kind of body, so no old rows wait behind a
    // spinner or message.
    m_rows->setRecords(shown);
    switch (body.kind) {
    case LaybysListBody::list: m_bodies->setCurrentWidget(m_list); return;
    case LaybysListBody::loading: m_bodies->setCurrentWidget(m_spinner); return;
    case LaybysListBody::none: m_bodies->setCurrentWidget(m_none); return;
    case LaybysListBody::error:
    case LaybysListBody::noMatch:
    case LaybysListBody::noneInFilter: break;
    }
    // Indexed by the numeric value of body.kind, so the order must follow that enum. A kind
    // inserted in the middle would shift the names that shownBody reports.
    static const char* const names[] = {"loading", "error", "list", "none", "noMatch", "noneInFilter"};
    m_message->setText(body.text);
    m_message->setProperty("body", QString::fromLatin1(names[body.kind]));
    m_bodies->setCurrentIndex(1);
}

}  // namespace brelvo
