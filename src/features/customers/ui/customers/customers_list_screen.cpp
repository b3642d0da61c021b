/*
 * Shows customers as a grid of cards that follows two shared provider values, the search text and
 * the chosen filter. The search field and the chips write those values, and the screen watches the
 * search results and hands them to an async view, which hosts the list. The list passes the
 * records to its model, whose change signals make the grid reuse, create or delete cards by
 * customer id. The field and the chips also watch the values they write, so a reset from elsewhere
 * shows in them too. The parts are built before the watches start, because the watch callbacks
 * touch them.
 */
#include "features/customers/ui/customers/customers_list_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "core/theme/text_role.h"
#include "features/customers/services/customers/customers_list_providers.h"
#include "features/customers/ui/customers/customer_card.h"
#include "routing/screen_names.h"
#include "utils/logging_providers.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr int kCustomersGridGap = 12;

}  // namespace

// Gives the customer's name for display and for accessibility and an empty value for other roles.
// The grid does not go through here: it takes whole records from the model.
QVariant CustomersListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return record(index.row()).name;
    return {};
}

// ---- the grid

int CustomersLayoutGrid::columnsFor(int width)
{
    // Whole cells that fit, with a floor of one so that placeCards never divides by zero. A width
    // of 800 gives 800 / 250 = 3 columns, and a width of 200 gives 0, raised to 1.
    return std::max(1, width / kCellWidth);
}

CustomersLayoutGrid::CustomersLayoutGrid(CustomersListModel& model, MakeCard makeCard, QWidget* parent)
    : QWidget(parent), m_model(model), m_makeCard(std::move(makeCard)), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("customers-grid"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kCustomersGridGap);
    // Each structural change leads to the same full pass. That pass compares ids, so a move or a
    // reset costs no new cards for customers that are still there.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &CustomersLayoutGrid::rebuild);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &CustomersLayoutGrid::rebuild);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, &CustomersLayoutGrid::rebuild);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CustomersLayoutGrid::rebuild);
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, &CustomersLayoutGrid::rebuild);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // rebuild keeps a card whenever its id is known, so a changed record needs its old card
        // deleted first. The lookup uses the new record's id, which finds the old card because a
        // data change leaves the key as it was. A row without a card yields null, and deleting
        // null does nothing.
        for (int row = from.row(); row <= to.row(); ++row)
            delete m_cards.take(m_model.record(row).id).data();   // made again with the new record
        rebuild();
    });
    rebuild();
}

QList<CustomerCard*> CustomersLayoutGrid::cards() const
{
    // The hash has no order of its own, so the order comes from the model's records. Customers
    // without a living card are left out.
    QList<CustomerCard*> inOrder;
    for (const Customer& customer : m_model.records())
        if (CustomerCard* card = m_cards.value(customer.id))
            inOrder.append(card);
    return inOrder;
}

void CustomersLayoutGrid::rebuild()
{
    // Cards move from the old hash to the new one, and what remains in the old one belongs to
    // customers who have left. With cards A, B, C and records C, D, card C is taken over, D is
    // made, and A and B are deleted.
    QHash<QString, QPointer<CustomerCard>> kept;
    for (const Customer& customer : m_model.records()) {
        QPointer<CustomerCard> card = m_cards.take(customer.id);
        // Null both for a new customer and for a card that was destroyed elsewhere, since the
        // QPointer clears itself. Either way a card is made.
        if (!card)
            card = m_makeCard(customer);
        kept.insert(customer.id, card);
    }
    for (const QPointer<CustomerCard>& gone : std::as_const(m_cards))
        delete gone.data();
    m_cards = std::move(kept);
    placeCards();
}

void CustomersLayoutGrid::placeCards()
{
    // The cards stay: only their places in the grid are laid out again.
    for (CustomerCard* card : cards())
        m_grid->removeWidget(card);
    // QGridLayout does not shrink its column count when widgets are removed. Going from 4 columns
    // to 3 would otherwise leave the fourth with its stretch and an empty strip at the right.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
    int index = 0;
    for (CustomerCard* card : cards()) {
        // A new card comes without a parent and is owned by the grid from here on. Changing the
        // parent hides a widget, hence the show() below; for a card already in the grid this call
        // does nothing.
        card->setParent(this);
        // Row and column follow from the running index: with 3 columns, index 4 lands in row 4 / 3
        // = 1 and column 4 % 3 = 1.
        m_grid->addWidget(card, index / m_columns, index % m_columns);
        card->show();
        ++index;
    }
    // Equal stretch gives the columns equal shares of spare width, also those left empty when
    // there are fewer cards than columns.
    for (int column = 0; column < m_columns; ++column)
        m_grid->setColumnStretch(column, 1);
    updateGeometry();
}

void CustomersLayoutGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int fitting = columnsFor(width());
    if (fitting != m_columns) {
        m_columns = fitting;
        // Laying out again waits for the event loop, so the layout is not changed in the middle of
        // its own resize. Several resizes may queue several passes, each using the latest
        // m_columns, and a pass is dropped if the grid is destroyed first.
        QTimer::singleShot(0, this, [this] { placeCards(); });
    }
}

// ---- the search field

CustomersSearchTextField::CustomersSearchTextField(ProviderContainer& container, QWidget* parent)
    : QLineEdit(parent), m_consumer(container)
{
    setObjectName(QStringLiteral("customers-search"));
    setPlaceholderText(QStringLiteral("Search customers..."));
    setMinimumHeight(56);
    setFont(textFont(TextRole::titleLarge, font()));
    addFieldIcon(this, posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    m_clear = addFieldButton(this, QLineEdit::TrailingPosition);
    m_clear->setIcon(posIcon(PosIcon::close));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, [this, &container] {
        clear();
        container.read(customersSearchQueryStateProvider.notifier()).set(QString());
    });
    connect(this, &QLineEdit::textChanged, this, [this, &container](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        // This comparison and the one in the watch below end the round trip between field and
        // provider. Without them each would keep answering the other.
        if (container.read(customersSearchQueryStateProvider) != text)
            container.read(customersSearchQueryStateProvider.notifier()).set(text);
    });
    m_consumer.watch(customersSearchQueryStateProvider, [this](const QString& text) {
        // Text typed by the user comes back equal and is skipped, since setText would move the
        // cursor to the end of the text. Only a change from elsewhere, such as the screen's reset,
        // is written into the field.
        if (text != this->text())
            setText(text);
    });
    // The filter sits on the application because a press on another widget is not delivered to
    // this field.
    qApp->installEventFilter(this);
}

bool CustomersSearchTextField::eventFilter(QObject* watched, QEvent* event)
{
    // A tap outside the field takes the focus from it, which closes the on-screen keyboard.
    if (event->type() == QEvent::MouseButtonPress && hasFocus() && watched->isWidgetType()) {
        auto* pressed = static_cast<QWidget*>(watched);
        // Presses on the field, on its child buttons or in another window leave the focus alone.
        // The press is not consumed here, so the widget under it still reacts.
        if (pressed != this && !isAncestorOf(pressed) && pressed->window() == window())
            clearFocus();
    }
    return QLineEdit::eventFilter(watched, event);
}

// ---- the list

CustomersList::CustomersList(ProviderContainer& container, std::function<void(const Customer&)> onOpen,
                             QWidget* parent)
    : QWidget(parent), m_pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("customers-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    // The card's callback holds its own copy of the customer, so it reports the record the card
    // was made with. This is one more reason why a changed record needs a new card.
    m_grid = new CustomersLayoutGrid(m_model, [&container, onOpen](const Customer& customer) {
        return new CustomerCard(container, customer, [onOpen, customer] { onOpen(customer); });
    });
    m_empty = new QLabel(QStringLiteral("No customers found"));
    m_empty->setObjectName(QStringLiteral("customers-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::headlineMedium, TextTone::muted);
    m_empty->setMinimumHeight(160);
    m_pages->addWidget(m_grid);
    m_pages->addWidget(m_empty);
}

void CustomersList::setData(const QList<Customer>& customers)
{
    m_model.setRecords(customers);
    // The cast gives both branches of the conditional a common pointer type. The model is filled
    // first, so the grid is up to date when its page comes forward.
    m_pages->setCurrentWidget(customers.isEmpty() ? static_cast<QWidget*>(m_empty) : m_grid);
}

// ---- the page

CustomersListScreen::CustomersListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                         Go go, QWidget* parent)
    : QWidget(parent), m_container(container), m_go(std::move(go)), m_consumer(container)
{
    setObjectName(screens::customersListScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Customer list"), this);
    column->addWidget(m_bar);
    QWidget* searchRow = setupSearch();
    QWidget* chipRow = setupChips();
    QWidget* results = setupResults();
    setupScroll(column, {searchRow, chipRow, results});

    m_consumer.watch(customersFilterProvider, [this](CustomersFilter) { showFilter(); });
    static_cast<AsyncDataView<QList<Customer>>*>(m_results)->watch(m_consumer, customersSearchResultsProvider);
    // After the first frame, while still shown: each visit starts with no text and every customer.
    QTimer::singleShot(0, this, [this] {
        m_container.read(customersSearchQueryStateProvider.notifier()).set(QString());
        m_container.read(customersFilterProvider.notifier()).set(CustomersFilter::all);
    });
}

QWidget* CustomersListScreen::setupSearch()
{
    auto* searchRow = new QWidget;
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, 0, 0);
    searchLine->setSpacing(8);
    m_search = new CustomersSearchTextField(m_container);
    searchLine->addWidget(m_search, 1);
    m_add = new QToolButton;
    m_add->setObjectName(QStringLiteral("customers-add"));
    m_add->setIcon(posIcon(PosIcon::add));
    m_add->setIconSize(QSize(28, 28));
    m_add->setToolTip(QStringLiteral("Add new customer"));
    m_add->setAccessibleName(QStringLiteral("Add new customer"));
    m_add->setMinimumSize(48, 48);
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (m_go)
            m_go(QStringLiteral("customerAdd"), {});
    });
    searchLine->addWidget(m_add);
    return searchRow;
}

QWidget* CustomersListScreen::setupChips()
{
    auto* chipRow = new QWidget;
    auto* chipLine = new QHBoxLayout(chipRow);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(8);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // The order matters: showFilter matches a chip's place in this list with the number of the
    // filter value, so both must run in the same order.
    const std::pair<QString, CustomersFilter> choices[] = {{QStringLiteral("All"), CustomersFilter::all},
                                                           {QStringLiteral("Accounts"), CustomersFilter::accounts},
                                                           {QStringLiteral("Loyalty"), CustomersFilter::loyalty}};
    for (const auto& [label, filter] : choices) {
        auto* chip = new PosChip(label);
        chip->setObjectName(QStringLiteral("customers-chip-") + label.toLower());
        chip->setCheckable(true);
        group->addButton(chip);
        // Bound to clicked, which setChecked does not emit, so showFilter can set the chips
        // without writing the filter back.
        connect(chip, &PosChip::clicked, this, [this, filter] {
            m_container.read(customersFilterProvider.notifier()).set(filter);
        });
        m_chips.append(chip);
        chipLine->addWidget(chip);
    }
    chipLine->addStretch(1);
    return chipRow;
}

QWidget* CustomersListScreen::setupResults()
{
    ProviderContainer& container = m_container;
    auto* results = new AsyncDataView<QList<Customer>>(
        [&container, go = m_go] {
            return new CustomersList(container, [&container, go](const Customer& customer) {
                // Every visit of the list starts unfiltered. The reset may rebuild the list, so
                // nothing of it is used after.
                container.read(customersSearchQueryStateProvider.notifier()).set(QString());
                container.read(customersFilterProvider.notifier()).set(CustomersFilter::all);
                if (go)
                    go(QStringLiteral("customer"), {{QStringLiteral("id"), customer.id}});
            });
        },
        &container.read(debugLoggerProvider));
    results->setObjectName(QStringLiteral("customers-results"));
    m_results = results;
    return results;
}

void CustomersListScreen::setupScroll(QVBoxLayout* column, std::initializer_list<QWidget*> rows)
{
    auto* content = new QWidget;
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(0, 16, 0, 16);
    blocks->setSpacing(12);
    const QMargins sides(16, 0, 16, 0);
    // The rows appear from top to bottom in the order given, and the stretch after them keeps
    // short content at the top.
    for (QWidget* row : rows)
        blocks->addWidget(new ResponsiveSliverCenter(row, sides));
    blocks->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("customers-scroll"));
    scroll->setProperty("clear", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Scrolling takes the focus from a widget inside this screen; focus held elsewhere is left
    // alone.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    });
}

CustomersListScreen::~CustomersListScreen() = default;

CustomersList* CustomersListScreen::list() const
{
    // The cast yields null when there is no content or when the content is not a customers list,
    // so callers must check the result.
    return qobject_cast<CustomersList*>(static_cast<AsyncDataViewBase*>(m_results)->content());
}

void CustomersListScreen::showFilter()
{
    const CustomersFilter filter = m_container.read(customersFilterProvider);
    // The exclusive group refuses to uncheck its checked chip directly. Going from the first chip
    // to the third, the first setChecked(false) is ignored, and checking the third then turns the
    // first off.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(static_cast<int>(filter) == i);
}

}  // namespace brelvo
