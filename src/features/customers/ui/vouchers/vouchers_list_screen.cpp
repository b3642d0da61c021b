/*
 * Builds the vouchers page and keeps it in step with the providers it watches. The constructor
 * lays out the title bar, search line, filter chips, a stack of five bodies and the foot, then
 * registers the watches, which run showList or showLiability. Search text and filters are kept in
 * providers rather than in the page: typing and chip clicks write there, and showList reads them
 * back, ticks the chips, filters the vouchers and picks the body. Cards are painted by a delegate
 * straight from the records in the rows model. Dialogs run as coroutines in m_tasks.
 */
#include "features/customers/ui/vouchers/vouchers_list_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/row_list_view.h"
#include "common_widgets/status_pill.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/offline_error.h"
#include "core/permissions/permission_providers.h"
#include "features/customers/services/vouchers/voucher_reporting.h"
#include "features/customers/services/vouchers/vouchers_list_providers.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "features/customers/ui/widgets/record_pages.h"
#include "features/customers/ui/vouchers/voucher_batch_screens.h"
#include "features/customers/ui/vouchers/voucher_expiry_dialog.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr int kVoucherCardHeight = 76;

// Fully used and expired vouchers share the neutral tone through the default branch, so a new
// status would also be neutral until it gets a case of its own.
StatusTone cardTone(VoucherStatus status)
{
    switch (status) {
    case VoucherStatus::active: return StatusTone::pass;
    case VoucherStatus::partialUsed: return StatusTone::actionRequired;
    case VoucherStatus::cancelled: return StatusTone::fail;
    default: return StatusTone::neutral;
    }
}

// Feeds both the painted pill and the row's accessible description, so the two agree. There is no
// default branch; a value outside the enum falls through to an empty text.
QString cardStatus(VoucherStatus status)
{
    switch (status) {
    case VoucherStatus::active: return QStringLiteral("Active");
    case VoucherStatus::partialUsed: return QStringLiteral("Partial");
    case VoucherStatus::fullyUsed: return QStringLiteral("Used");
    case VoucherStatus::cancelled: return QStringLiteral("Cancelled");
    case VoucherStatus::expired: return QStringLiteral("Expired");
    }
    return {};
}

// A voucher as a card of two lines: code and what is left; status, details and its date.
class VoucherCardDelegate : public QStyledItemDelegate {
public:
    VoucherCardDelegate(ProviderContainer& container, QObject* parent) : QStyledItemDelegate(parent), m_container(container) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return recordCardSize(option, index, kVoucherCardHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds only while the view is set directly on a VoucherRowsModel. A proxy model
        // placed between them would make it invalid, and its row numbers might no longer match the
        // records.
        const Voucher& voucher = static_cast<const VoucherRowsModel*>(index.model())->record(index.row());
        // The look is built afresh on each paint with the formatter and clock read at that moment,
        // so nothing about a card is cached here.
        const VoucherCardLook look =
            VoucherCardLook::of(voucher, m_container.read(currencyFormatterProvider), m_container.read(clockProvider));
        RecordCardPainter card(*painter, option, index);
        card.titleLine(look.code, look.value,
                       look.valueLeft ? colourOf(TextTone::statusPass, card.tokens()) : card.tokens().inkMuted);
        // Sets the second line so that the pill ends on the card's inner bottom. With a bottom of
        // 67 and a pill 20 high it starts at 48, and its last pixel row is 48 + 20 - 1 = 67.
        const int second = card.inner().bottom() - card.pillHeight(look.status) + 1;
        card.statusLine(second, cardTone(voucher.status), look.status, look.detail, look.date);
    }

private:
    ProviderContainer& m_container;
};

}  // namespace

VoucherCardLook VoucherCardLook::of(const Voucher& voucher, const CurrencyFormatter& money, const Clock& clock)
{
    QStringList parts;
    if (voucher.referenceId && !voucher.referenceId->isEmpty())
        parts.append(QStringLiteral("Ref ") + *voucher.referenceId);
    // The original value is named only once something has been taken off. A voucher of 50 with 20
    // left shows 20 as its value and "of" 50 in the detail; an untouched one shows just its value.
    if (voucher.currentValue < voucher.originalValue)
        parts.append(QStringLiteral("of ") + money.format(voucher.originalValue));
    if (voucher.customerName && !voucher.customerName->isEmpty())
        parts.append(*voucher.customerName);
    // Absent parts were never added to the list, so the join leaves no stray bullets, and a
    // voucher with none of them gets an empty detail. An expiry date takes the place of the issue
    // day and is marked "Exp" to tell them apart.
    return VoucherCardLook{.code = voucher.code,
                           .value = money.format(voucher.currentValue),
                           .valueLeft = voucher.currentValue > 0,
                           .status = cardStatus(voucher.status),
                           .detail = parts.join(QStringLiteral(" • ")),
                           .date = voucher.expiresAt ? QStringLiteral("Exp ") + recordCardDay(*voucher.expiresAt, clock)
                                                     : recordCardDay(voucher.issuedAt, clock)};
}

// The delegate paints from the record and not from these roles. They serve what asks the model
// itself, such as the view's keyboard search, which matches on the display text, and screen
// readers.
QVariant VoucherRowsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so this test must come before the record is looked up.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Voucher& voucher = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return voucher.code;
    case Qt::AccessibleDescriptionRole: return cardStatus(voucher.status);
    default: return {};
    }
}

// Most widgets are made here without a parent and gain one when the setup methods put them into a
// layout or the stack. m_bar is the exception: it is first assigned in setupBar, so nothing may
// use it earlier.
VouchersListScreen::VouchersListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, GoTo goTo,
                                       QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_goTo(std::move(goTo)),
      m_liability(customerText({}, TextRole::labelLarge, TextTone::statusActionRequired, QStringLiteral("vouchers-liability"))),
      m_settings(new QToolButton),
      m_search(new QLineEdit),
      m_clear(new QToolButton),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_offline(new QWidget),
      m_message(customerText({}, TextRole::bodyLarge, TextTone::ink, QStringLiteral("vouchers-message"))),
      m_emptySite(new QWidget),
      m_list(new RowListView),
      m_rows(new VoucherRowsModel(this)),  // a view does not own its model
      m_bulk(new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("Bulk Create"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "VouchersListScreen"))
{
    setObjectName(screens::vouchersListScreen);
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

    auto* centred = new ResponsiveCenter(content, ResponsiveCenter::usualWidth, QMargins(12, 12, 12, 12));
    column->addWidget(centred, 1);
    setupFoot(column);

    // The kept search text goes back into the field when the page opens.
    const QString kept = container.read(voucherSearchQueryProvider);
    // The change signal is already connected by setupSearch, so setting the text sends the same
    // query back to updateVoucherSearchQuery. The watches below are not registered yet, so this
    // does not redraw a half-built page.
    if (!kept.isEmpty() && m_search->text() != kept) {
        m_search->setText(kept);
        m_search->setCursorPosition(int(kept.size()));
    }
    // The callbacks ignore the value they are given, because showList reads all it needs again. It
    // therefore does not matter which of these providers reports first, and several reports in a
    // row end in the same picture.
    m_consumer.watch(filteredVouchersListProvider, [this](const auto&) { showList(); });
    m_consumer.watch(vouchersListControllerProvider, [this](const auto&) { showList(); });
    m_consumer.watch(voucherSearchQueryProvider, [this](const auto&) { showList(); });
    m_consumer.watch(outstandingLiabilityProvider, [this](const auto&) { showLiability(); });
}

// An empty `leading` is allowed and gives a bar without a leading widget.
void VouchersListScreen::setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Vouchers"), this);
    m_liability->setWordWrap(false);
    m_liability->setVisible(false);
    // The bar shows its widgets as it likes; the chip comes and goes inside a box of its own.
    auto* chipBox = new QWidget;
    auto* chipLine = new QHBoxLayout(chipBox);
    chipLine->setContentsMargins(0, 0, 8, 0);
    chipLine->addWidget(m_liability);
    m_bar->addTrailing(chipBox);
    m_settings->setObjectName(QStringLiteral("vouchers-settings"));
    m_settings->setIcon(posIcon(PosIcon::settings, TextTone::barInk));
    m_settings->setToolTip(QStringLiteral("Voucher settings"));
    m_settings->setMinimumSize(48, 48);
    connect(m_settings, &QToolButton::clicked, this, [this] {
        // The lambda captures nothing and takes the page as a parameter. A coroutine copies its
        // parameters into its frame, whereas captures would stay in the temporary closure, which
        // is gone once this statement ends while the coroutine may still be suspended.
        m_tasks.start([](VouchersListScreen* self) -> QCoro::Task<void> {
            // The page may be destroyed while the permission guard is waiting. The pointer then
            // turns null and the dialog is not opened; the container is fetched up front so that
            // the inner step need not go through the page.
            QPointer<VouchersListScreen> page = self;
            ProviderContainer& container = self->m_container;
            co_await container.read(permissionGuardProvider).guard(Capability::openSettings, [page, &container]() -> QCoro::Task<void> {
                if (page)
                    co_await showVoucherExpirySettingDialog(container, page);
            });
        }(this));
    });
    m_bar->addTrailing(m_settings);
    column->addWidget(m_bar);
}

// Typing does not filter directly. The text goes to updateVoucherSearchQuery, and showList takes
// the query from its provider, never from the field.
void VouchersListScreen::setupSearch(QVBoxLayout* lines)
{
    m_search->setObjectName(QStringLiteral("vouchers-search"));
    m_search->setPlaceholderText(QStringLiteral("Search by code or reference..."));
    m_search->setMinimumHeight(48);
    addFieldIcon(m_search, posIcon(PosIcon::search, TextTone::muted), QLineEdit::LeadingPosition);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(m_search, 1);
    m_clear->setObjectName(QStringLiteral("vouchers-search-clear"));
    m_clear->setIcon(posIcon(PosIcon::close, TextTone::muted));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setMinimumSize(48, 48);
    searchLine->addWidget(m_clear);
    lines->addLayout(searchLine);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { updateVoucherSearchQuery(m_container, text); });
    // Clearing an empty field emits no change signal, yet the button's visibility follows the kept
    // query and not the field. The explicit call makes sure the empty query is sent in that case
    // too.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        updateVoucherSearchQuery(m_container, QString());
    });
}

// Both chip rows come from one local helper, which ties a chip's position to a filter value
// through the index passed to `choose`.
void VouchersListScreen::setupFilters(QVBoxLayout* lines)
{
    const auto chipRow = [&](const QString& key, QList<PosChip*>& chips, const QStringList& labels, auto choose) {
        auto* row = new QWidget;
        auto* flow = new FlowLayout(8, 8, row);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            auto* chip = new PosChip(labels[i]);
            // The key keeps the two "All" chips apart: they become "vouchers-status-all" and
            // "vouchers-source-all".
            chip->setObjectName(QStringLiteral("vouchers-%1-%2").arg(key, labels[i].toLower()));
            chip->setCheckable(true);
            chip->setShowsTick(false);
            // The index and `choose` are captured by value because the click comes long after the
            // helper and its loop have finished.
            connect(chip, &PosChip::clicked, this, [this, i, choose] {
                // The filter has to be set before showList, which reads it back. Since showList
                // sets the ticks from the filter, clicking the chip that is already chosen leaves
                // it ticked.
                choose(int(i));
                showList();
            });
            flow->addWidget(chip);
            chips.append(chip);
        }
        lines->addWidget(row);
    };
    // The order must match the labels below and the array of the same name in showList. Clicking
    // "Used" gives index 3, which stores fullyUsed, and showList then ticks chip 3. The empty
    // first entry means no filter. The click handler holds its own copy of the array.
    const std::optional<VoucherStatus> statuses[] = {std::nullopt, VoucherStatus::active, VoucherStatus::partialUsed,
                                                     VoucherStatus::fullyUsed, VoucherStatus::cancelled, VoucherStatus::expired};
    chipRow(QStringLiteral("status"), m_statusChips,
            {QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Partial"), QStringLiteral("Used"),
             QStringLiteral("Cancelled"), QStringLiteral("Expired")},
            [this, statuses](int i) { m_container.read(voucherStatusFilterProvider.notifier()).set(statuses[i]); });
    const std::optional<VoucherSourceType> sources[] = {std::nullopt, VoucherSourceType::standard, VoucherSourceType::sponsored};
    chipRow(QStringLiteral("source"), m_sourceChips, {QStringLiteral("All"), QStringLiteral("Standard"), QStringLiteral("Sponsored")},
            [this, sources](int i) { m_container.read(voucherSourceTypeFilterProvider.notifier()).set(sources[i]); });
}

// The order of the addWidget calls fixes the page numbers: spinner 0, offline 1, message 2, no
// vouchers 3, list 4.
void VouchersListScreen::setupBodies(QVBoxLayout* lines)
{
    auto* ring = new QVBoxLayout(m_spinner);
    ring->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_spinner);
    (new QVBoxLayout(m_offline))->addWidget(new NeedsInternet(QStringLiteral("show vouchers")), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_offline);
    m_message->setAlignment(Qt::AlignCenter);
    // This page has no member of its own, so showList reaches it by index 2. Adding a page before
    // it means changing that number in both places there.
    auto* messagePage = new QWidget;
    (new QVBoxLayout(messagePage))->addWidget(m_message, 0, Qt::AlignCenter);
    m_bodies->addWidget(messagePage);
    fillNoRecordsPage(m_emptySite, PosIcon::giftCard, QStringLiteral("No vouchers issued yet."),
                      QStringLiteral("vouchers-none-heading"),
                      QStringLiteral("Sell a Gift Voucher from the POS to create one."),
                      QStringLiteral("vouchers-none-text"));
    m_bodies->addWidget(m_emptySite);
    // The record is looked up by row at the time of the tap, so it is taken from the rows then in
    // the model.
    setUpRecordList(m_list, QStringLiteral("vouchers-list"), m_rows, new VoucherCardDelegate(m_container, m_list),
                    [this](int row) { openVoucher(m_rows->record(row)); });
    m_bodies->addWidget(m_list);
    lines->addWidget(m_bodies, 1);
}

// The foot goes into the outer column, outside the centred content, so the button stays at the
// right edge of the page whichever body is shown.
void VouchersListScreen::setupFoot(QVBoxLayout* column)
{
    m_bulk->setObjectName(QStringLiteral("vouchers-bulk-create"));
    m_bulk->setMinimumHeight(48);
    connect(m_bulk, &QPushButton::clicked, this, [this] { m_tasks.start(showBulkVoucherCreateDialog(m_container, this, m_goTo)); });
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 0, 16, 16);
    foot->addStretch(1);
    foot->addWidget(m_bulk);
    column->addLayout(foot);
}

// Members go before the child widgets, which the QWidget base deletes afterwards. m_tasks and then
// m_consumer are thus destroyed while the widgets their callbacks use still exist.
VouchersListScreen::~VouchersListScreen() = default;

// The message page serves two states, told apart by the "body" property that showList sets along
// with the text. "none" means the site has no vouchers at all; "empty" means the search or filters
// left none.
QString VouchersListScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (shown == m_offline)
        return QStringLiteral("offline");
    if (shown == m_emptySite)
        return QStringLiteral("none");
    if (shown == m_list)
        return QStringLiteral("list");
    return m_message->property("body").toString();
}

QString VouchersListScreen::messageText() const
{
    return m_message->text();
}

// Without a navigation callback this does nothing. Only the id is passed on, not the record.
void VouchersListScreen::openVoucher(const Voucher& voucher)
{
    if (m_goTo)
        m_goTo(QStringLiteral("voucherDetail"), {{QStringLiteral("id"), voucher.id}});
}

void VouchersListScreen::showLiability()
{
    const AsyncValue<double>& liability = m_container.read(outstandingLiabilityProvider);
    // The value is tested for first because it is dereferenced right after. A zero or negative
    // liability hides the chip, just as a missing one does.
    const bool shown = liability.hasValue() && *liability.latestValue() > 0;
    m_liability->setVisible(shown);
    if (shown)
        m_liability->setText(QStringLiteral("Liability: ") + m_container.read(currencyFormatterProvider).format(*liability.latestValue()));
}

// Brings the whole page in line with the providers and may be called at any time. The bodies are
// tried in a fixed order: error, still no value, matching rows, no vouchers at all, nothing
// matching.
void VouchersListScreen::showList()
{
    const std::optional<VoucherStatus> status = m_container.read(voucherStatusFilterProvider);
    const std::optional<VoucherSourceType> source = m_container.read(voucherSourceTypeFilterProvider);
    // Must keep the same order as the array in setupFilters, or the wrong chip would be ticked.
    // With no filter set, the empty first entry compares equal and "All" is ticked.
    const std::optional<VoucherStatus> statuses[] = {std::nullopt, VoucherStatus::active, VoucherStatus::partialUsed,
                                                     VoucherStatus::fullyUsed, VoucherStatus::cancelled, VoucherStatus::expired};
    for (qsizetype i = 0; i < m_statusChips.size(); ++i)
        m_statusChips[i]->setChecked(statuses[i] == status);
    const std::optional<VoucherSourceType> sources[] = {std::nullopt, VoucherSourceType::standard, VoucherSourceType::sponsored};
    for (qsizetype i = 0; i < m_sourceChips.size(); ++i)
        m_sourceChips[i]->setChecked(sources[i] == source);
    const QString query = m_container.read(voucherSearchQueryProvider);
    m_clear->setVisible(!query.isEmpty());

    const AsyncValue<QList<Voucher>>& all = m_container.read(vouchersListControllerProvider);
    // Tested before the value, so an error is shown even if a value is held as well. The rows are
    // left as they were, hidden behind the other page.
    if (all.hasError()) {
        const bool offline = isOfflineError(all.error());
        if (offline) {
            m_bodies->setCurrentWidget(m_offline);
        } else {
            m_message->setText(failureAfterLead(QStringLiteral("Error: "), all.error()));
            // shownBody reads this property, so it has to change together with the text.
            m_message->setProperty("body", QStringLiteral("error"));
            m_bodies->setCurrentIndex(2);
        }
        return;
    }
    // Asks whether there is a value, not whether a load is running, so a list that is held stays
    // up instead of giving way to the spinner.
    if (!all.hasValue()) {
        m_bodies->setCurrentWidget(m_spinner);
        return;
    }
    const QList<Voucher> shown = filteredVouchers(*all.latestValue(), query, status, source);
    if (!shown.isEmpty()) {
        // The rows are replaced before the list is brought forward, so it does not appear with the
        // previous ones.
        m_rows->setRecords(shown);
        m_bodies->setCurrentWidget(m_list);
        return;
    }
    m_rows->setRecords({});
    // Looks at the unfiltered list. With no vouchers at all the page says none were issued, even
    // if the "Used" chip is on; with twelve vouchers and none used, it goes on to the filter
    // message.
    if (all.latestValue()->isEmpty()) {
        m_bodies->setCurrentWidget(m_emptySite);
        return;
    }
    // A typed query decides the wording even when chips narrow the list too.
    m_message->setText(!query.isEmpty() ? QStringLiteral("No vouchers match \"") + query + QLatin1Char('"')
                                        : QStringLiteral("No vouchers match these filters."));
    m_message->setProperty("body", QStringLiteral("empty"));
    m_bodies->setCurrentIndex(2);
}

}  // namespace brelvo
