/*
 * Shows the stock of the current site as a searchable, filtered list and runs the actions started
 * from it: opening an item, looking up a code, adding stock and logging spoken wastage. Item and
 * summary lists pass through feed() into an AsyncDataView, and the body built for it stores them
 * and calls redraw(). Controls change a field of the screen and call redraw(), which works the
 * page out again from those fields and the providers. It leaves the rows of the chosen facet in
 * m_rows, where taps and typed codes are looked up. The longer actions are coroutines started
 * through m_tasks; they take its token first and test it after a wait before they touch the screen
 * again.
 */
#include "features/inventory/ui/stock/stock_list_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/barcode_scanner_widget.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/unknown_barcode_sheet.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/stock_money.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "exceptions/duplicate_barcode.h"
#include "features/inventory/data/stock_items_cached_repository.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/inventory/services/stock/stock_adjustment_service.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/inventory/ui/stock/adjust_dialog.h"
#include "features/inventory/ui/stock/log_wastage_dialog.h"
#include "features/inventory/ui/stock/new_ingredient_dialog.h"
#include "features/inventory/ui/stock/stock_detail_sheet.h"
#include "features/inventory/ui/widgets/say_stock_sheet.h"
#include "features/products/data/products_cached_repository.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScroller>

#include <algorithm>
#include <map>

namespace brelvo {

namespace {

// A row's key is one of these two prefixes followed by an id. tapped() tells groups from items by
// the prefix and cuts it off to get the id back, so neither prefix may become the start of the
// other.
const QString kRowPrefix = QStringLiteral("stock-row-");
const QString kGroupPrefix = QStringLiteral("stock-group-");
const QString kLocationKey = QStringLiteral("stock-filter-location");
const QString kCategoryKey = QStringLiteral("stock-filter-category");

// Between the figures of a row.
const QString kGap = QStringLiteral("   ");

// The order matters twice: redraw() pairs the chip at position i with kFacets[i], and facetChip()
// uses the enum's number as the position. A new facet has to go in at the position its enum value
// has.
const StockFacet kFacets[] = {StockFacet::all, StockFacet::products, StockFacet::ingredients, StockFacet::notTrackedHere};

// Gives an empty string both when the item has no settings for the site and when the settings name
// no location, so callers need just one emptiness test.
QString locationAt(const StockItem& item, const QString& siteId)
{
    const StockSiteSettings* here = item.settingsFor(siteId);
    return here ? here->location.value_or(QString()) : QString();
}

QString categoryOf(const StockItem& item)
{
    return item.category.value_or(QString());
}

// Whole numbers bare, others in their shortest decimal form.
QString bareNumber(double value)
{
    // Below 1e15 a whole double is exact and fits a qint64, so 12.0 prints as "12" and not in
    // exponent form. Larger values, NaN and infinity go to the general format below.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits drop the binary tail that adding fractions leaves: 0.1 + 0.2
    // prints as "0.3", not as 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

// The stored cost goes through the money rule for the item's own tax rate before it is formatted,
// so two items with the same stored cost can show different values. A row without a summary shows
// zero.
QString valueText(const StockRow& row, const StockMoney& money, const CurrencyFormatter& currency)
{
    const double stored = row.summary ? row.summary->costValue : 0;
    return currency.format(money.forItem(row.item.taxRate).show(stored));
}

// The same figure as valueText() but still a number, so that groupRow() can add sizes first and
// format once. Adding the formatted texts would not be possible, and adding the stored costs would
// skip the tax rule of each size.
double shownValue(const StockRow& row, const StockMoney& money)
{
    return money.forItem(row.item.taxRate).show(row.summary ? row.summary->costValue : 0);
}

// Cover is rounded to whole days, so 3.6 reads "4d". A cover that isn't known shows a dash, which
// keeps it apart from a real "0d".
QString coverText(const std::optional<double>& cover)
{
    return cover ? QString::number(qRound(*cover)) + QStringLiteral("d") : QStringLiteral("\u2014");
}

// Builds the look of one item, either on its own or as a size inside a group. A group passes a
// shorter title and an indent; with an empty title the item's own name is used.
StockRowLook itemRow(const StockRow& row, const QString& siteId, StockFacet facet, const StockMoney& money,
                     const CurrencyFormatter& currency, const QString& title = {}, int indent = 0)
{
    const StockItem& item = row.item;
    StockRowLook look{.key = kRowPrefix + item.id, .title = title.isEmpty() ? item.name : title, .indent = indent};
    // An item that isn't tracked here gets just its category and its unit, the display unit if it
    // has one and the base unit otherwise. Returning early keeps quantity, cover and value off the
    // row.
    if (facet == StockFacet::notTrackedHere) {
        look.subtitle = categoryOf(item);
        look.figures = {RowText{item.displayUnit ? label(*item.displayUnit) : label(item.baseUnit),
                                RowTone::muted}};
        return look;
    }
    QStringList subtitle;
    if (!categoryOf(item).isEmpty())
        subtitle.append(categoryOf(item));
    if (!locationAt(item, siteId).isEmpty())
        subtitle.append(locationAt(item, siteId));
    look.subtitle = subtitle.join(QStringLiteral(" · "));
    // The tone is chosen in order of severity: below zero is danger even when the item is also at
    // its minimum, then the minimum gives a warning, and the rest is plain ink.
    const double onHand = onHandOf(row);
    const bool atMinimum = isAtMinimum(row, siteId);
    const RowTone tone = onHand < 0 ? RowTone::danger : (atMinimum ? RowTone::warn : RowTone::ink);
    look.figures.append(RowText{Units::format(item.baseUnit, onHand, item.displayUnit), tone, true});
    // The reorder point is read here without a test of its own. That holds only while
    // isAtMinimum() is true solely for items with settings and a reorder point at this site, so a
    // change to that function has to keep it so.
    if (atMinimum)
        look.figures.append(RowText{QStringLiteral(" · warn at ")
                                        + Units::format(item.baseUnit, *item.settingsFor(siteId)->reorderPoint,
                                                        item.displayUnit),
                                    RowTone::warn});
    look.figures.append(RowText{kGap + coverText(coverDaysOf(row)), RowTone::muted});
    look.figures.append(RowText{kGap + valueText(row, money, currency)});
    return look;
}

// Draws the heading for a product with several stock rows; entry.product must be set. The figures
// come from groupRows and not from shownSizes, so the heading can include sizes that are not
// listed under it.
StockRowLook groupRow(const StockListEntry& entry, const QString& siteId, bool expanded, const StockMoney& money,
                      const CurrencyFormatter& currency)
{
    const Product& product = *entry.product;
    double onHand = 0;
    double value = 0;
    bool anyAtMinimum = false;
    std::optional<double> smallestCover;
    int sizes = 0;
    for (const StockRow& row : entry.groupRows) {
        // Quantities are simply added. Since the tone below goes by this sum, sizes at 5 and -2
        // give 3 and no danger tone, while a single size at its minimum is enough for the warning.
        onHand += onHandOf(row);
        value += shownValue(row, money);
        anyAtMinimum = anyAtMinimum || isAtMinimum(row, siteId);
        // The group shows the shortest cover of its sizes, the one that runs out first. Sizes
        // without a known cover are passed over: none, 9 and 4 give 4, and the dash appears only
        // if no size has one.
        if (const std::optional<double> cover = coverDaysOf(row); cover && (!smallestCover || *cover < *smallestCover))
            smallestCover = cover;
        // A row with the product's own id is the product itself and not one of its sizes. It still
        // counts towards the totals above, so a product row with two size rows reads "2 sizes".
        if (row.item.id != product.id)
            ++sizes;
    }
    const RowTone tone = onHand < 0 ? RowTone::danger : (anyAtMinimum ? RowTone::warn : RowTone::ink);
    return StockRowLook{.key = kGroupPrefix + product.id,
                        .title = product.name,
                        .subtitle = sizes == 1 ? QStringLiteral("1 size") : QString::number(sizes) + QStringLiteral(" sizes"),
                        .figures = {RowText{bareNumber(onHand), tone, true},
                                    RowText{kGap + coverText(smallestCover), RowTone::muted},
                                    RowText{kGap + currency.format(value)}},
                        .icon = expanded ? PosIcon::expandLess : PosIcon::expandMore};
}

// Qt flips a checkable button on a click before the handler runs. Clicking the facet that is
// already chosen would therefore uncheck it, and it is the setChecked() in redraw() that puts the
// chip back in line with the screen's state.
PosChip* choiceChip(const QString& text, const QString& key)
{
    auto* chip = new PosChip(text);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setShowsTick(false);
    return chip;
}

// Wraps a row of chips so that it scrolls sideways when it is wider than the window. The scroll
// area takes ownership of the row, so the caller must not delete it or place it in another layout.
QScrollArea* chipLine(QWidget* row)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("stock-chip-line"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Dragged sideways, by touch or a held mouse button: a bar would cover the chips.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    // Lets the row grow to the full width of the viewport, which the stretch at its end then
    // fills, so that a few chips stay at the left.
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(52);
    scroll->setWidget(row);
    return scroll;
}

// Comparing with QString() matches null and empty strings alike, so items without a value add no
// blank choice. The comparison is by case: "Dairy" and "dairy" stay two entries, with the capital
// first.
QStringList distinctSorted(QStringList values)
{
    values.removeAll(QString());
    values.removeDuplicates();
    std::sort(values.begin(), values.end());
    return values;
}

// Collects the categories offered in the detail sheet and the new ingredient dialog. Trimming
// comes before the duplicates are dropped, so "Dairy " and "Dairy" become one option and a
// category of spaces becomes none.
QStringList categoryOptions(const QList<StockItem>& items)
{
    QStringList values;
    for (const StockItem& item : items)
        values.append(categoryOf(item).trimmed());
    return distinctSorted(values);
}

}  // namespace

QString facetChipText(StockFacet facet)
{
    switch (facet) {
    case StockFacet::all: return QStringLiteral("All");
    case StockFacet::products: return QStringLiteral("Products");
    case StockFacet::ingredients: return QStringLiteral("Ingredients");
    case StockFacet::notTrackedHere: return QStringLiteral("Not tracked here");
    }
    // Reached only by a number outside the enum. The switch has no default, so a compiler that
    // warns about missing cases can point here when a facet is added.
    return {};
}

QString facetChipKey(StockFacet facet)
{
    switch (facet) {
    case StockFacet::all: return QStringLiteral("stock-facet-all");
    case StockFacet::products: return QStringLiteral("stock-facet-products");
    case StockFacet::ingredients: return QStringLiteral("stock-facet-ingredients");
    case StockFacet::notTrackedHere: return QStringLiteral("stock-facet-not-tracked-here");
    }
    return {};
}

// Shown when the whole facet has no rows. A facet that has rows which the search or filters hide
// gets another text in redraw(), because there the user can undo something.
QString facetEmptyText(StockFacet facet)
{
    switch (facet) {
    case StockFacet::all: return QStringLiteral("No stock items tracked at this site yet.");
    case StockFacet::products: return QStringLiteral("Nothing you sell is tracked here yet.");
    case StockFacet::ingredients: return QStringLiteral("No ingredients here yet.");
    case StockFacet::notTrackedHere: return QStringLiteral("Every ingredient your recipes name is tracked here.");
    }
    return {};
}

// Flattens the entries into the rows to draw. An entry holds either a single row or a product
// group, and a group gives its heading followed, when open, by its sizes.
QList<StockRowLook> stockListRows(const StockRowsInput& input, const StockMoney& money, const CurrencyFormatter& currency)
{
    QList<StockRowLook> rows;
    for (const StockListEntry& entry : input.entries) {
        if (entry.row) {
            rows.append(itemRow(*entry.row, input.siteId, input.facet, money, currency));
            continue;
        }
        // While the list is narrowed each group is open, since a match inside a closed one could
        // not be seen. The set of opened ids is left alone, so the groups return to how the user
        // had them once the narrowing ends.
        const bool expanded = input.narrowed || input.expanded.contains(entry.product->id);
        rows.append(groupRow(entry, input.siteId, expanded, money, currency));
        if (!expanded)
            continue;
        // value(i) gives an empty title if there are fewer titles than sizes, and itemRow() then
        // falls back to the item's name. Indexing directly would be out of range.
        for (int i = 0; i < entry.shownSizes.size(); ++i)
            rows.append(itemRow(entry.shownSizes[i], input.siteId, input.facet, money, currency, entry.sizeTitles.value(i), 24));
    }
    return rows;
}

// Both lists travel as one value, so the body isn't built with items whose summaries have yet to
// arrive.
struct StockListScreen::Lists {
    QList<StockItem> items;
    QList<StockSummary> summaries;
};

// The list's column under the app bar, shown once the items and the summaries have loaded; the
// screen keeps what was chosen, so a body made again starts where the last one was.
class StockListBody : public QWidget {
public:
    // Builds the widgets once; redraw() later changes their text, checks and visibility. Handlers
    // call straight into the screen by reference, so the body must not outlive it.
    explicit StockListBody(StockListScreen& screen) : m_screen(screen)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* top = new QWidget;
        auto* topColumn = new QVBoxLayout(top);
        topColumn->setContentsMargins(0, 0, 0, 0);
        topColumn->setSpacing(4);

        auto* facetRow = new QWidget;
        auto* facets = new QHBoxLayout(facetRow);
        facets->setContentsMargins(0, 0, 0, 0);
        facets->setSpacing(8);
        for (StockFacet facet : kFacets) {
            PosChip* chip = choiceChip(facetChipText(facet), facetChipKey(facet));
            connect(chip, &QAbstractButton::clicked, this, [this, facet] { m_screen.setFacet(facet); });
            facets->addWidget(chip);
            facetChips.append(chip);
        }
        facets->addStretch(1);
        topColumn->addWidget(chipLine(facetRow));

        search = new QLineEdit;
        search->setObjectName(QStringLiteral("stock-search-field"));
        search->setPlaceholderText(QStringLiteral("Search stock..."));
        addFieldIcon(search, posIcon(PosIcon::search), QLineEdit::LeadingPosition);
        search->setClearButtonEnabled(true);
        search->setMinimumHeight(48);
        // The kept text goes in before textChanged is connected. The other way round, restoring it
        // would start a redraw while the filters, list and note do not exist yet.
        search->setText(m_screen.m_search);
        connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_screen.m_search = text;
            m_screen.redraw();
        });
        // Return offers the text as a possible barcode, while the search itself has already run on
        // each change of the text.
        connect(search, &QLineEdit::returnPressed, this, [this] { m_screen.submitted(search->text()); });
        topColumn->addWidget(search);

        filters = new QWidget;
        auto* filterLayout = new QHBoxLayout(filters);
        filterLayout->setContentsMargins(0, 0, 0, 0);
        filterLayout->setSpacing(8);
        // Clicking the filter that is on turns it off: with negatives active, another click on
        // that chip sets none. Clicking a different one replaces it, so at most one of the three
        // is active.
        const auto filterChip = [&](const QString& text, const QString& key, StockFilter filter) {
            PosChip* chip = choiceChip(text, key);
            connect(chip, &QAbstractButton::clicked, this, [this, filter] {
                m_screen.setFilter(m_screen.m_filter == filter ? StockFilter::none : filter);
            });
            filterLayout->addWidget(chip);
            filterChips.insert(int(filter), chip);
        };
        filterChip(QStringLiteral("Negatives"), QStringLiteral("stock-filter-negatives"), StockFilter::negatives);
        filterChip(QStringLiteral("At minimum"), QStringLiteral("stock-filter-at-minimum"), StockFilter::atMinimum);
        filterChip(QStringLiteral("Low cover"), QStringLiteral("stock-filter-low-cover"), StockFilter::lowCover);
        // Makes a chip that opens a menu of values. The menu starts empty because its choices
        // depend on the loaded rows, and redraw() fills it. It is a child of the chip, which is
        // how redraw() and pickerMenu() find it.
        const auto picker = [&](const QString& key, const QString& label, std::function<void(std::optional<QString>)> pick) {
            auto* chip = new PosChip(label);
            chip->setObjectName(key);
            chip->setShowsTick(false);
            chip->setIcon(posIcon(PosIcon::arrowDropDown));
            auto* menu = new QMenu(chip);
            menu->setObjectName(key + QStringLiteral("-menu"));
            connect(chip, &QAbstractButton::clicked, chip, [chip, menu] {
                menu->popup(chip->mapToGlobal(QPoint(0, chip->height())));
            });
            connect(menu, &QMenu::triggered, this, [pick = std::move(pick)](QAction* action) {
                // An action without data is the "All" entry and clears the pick. The value is
                // copied out of the action before pick runs, because the redraw that follows
                // clears the menu and deletes its actions.
                pick(action->data().isValid() ? std::optional(action->data().toString()) : std::nullopt);
            });
            filterLayout->addWidget(chip);
            pickers.insert(key, chip);
            return chip;
        };
        picker(kLocationKey, QStringLiteral("Location"), [this](std::optional<QString> pick) { m_screen.setLocationPick(pick); });
        picker(kCategoryKey, QStringLiteral("Category"), [this](std::optional<QString> pick) { m_screen.setCategoryPick(pick); });
        filterLayout->addStretch(1);
        filterLine = chipLine(filters);
        topColumn->addWidget(filterLine);

        presetLine = new QWidget;
        auto* presetLayout = new QHBoxLayout(presetLine);
        presetLayout->setContentsMargins(0, 4, 0, 4);
        preset = new PosChip(QString());
        preset->setObjectName(QStringLiteral("stock-preset-chip"));
        preset->setCheckable(true);
        preset->setChecked(true);
        preset->setShowsTick(false);
        preset->setIcon(posIcon(PosIcon::close));
        preset->setToolTip(QStringLiteral("Show everything"));
        connect(preset, &QAbstractButton::clicked, this, [this] { m_screen.clearPreset(); });
        presetLayout->addWidget(preset);
        presetLayout->addStretch(1);
        topColumn->addWidget(presetLine);
        column->addWidget(new ResponsiveCenter(top, 900, QMargins(16, 8, 16, 4)));

        // The list knows nothing of items or groups; it hands back the key of the row that was
        // tapped, and the screen reads the kind and the id from it.
        list = new StockRowList([this](const QString& key) { m_screen.tapped(key); });
        list->setObjectName(QStringLiteral("stock-list"));
        column->addWidget(new ResponsiveCenter(list, 900, QMargins(0, 0, 0, 0)), 1);

        // Takes the same stretch as the list and stands in for it: once redraw() has finished with
        // a site, one of the two is hidden and the other shown.
        notePage = new QWidget;
        auto* noteColumn = new QVBoxLayout(notePage);
        noteColumn->setContentsMargins(24, 24, 24, 24);
        noteColumn->addStretch(1);
        spinner = new ProgressSpinner;
        noteColumn->addWidget(spinner, 0, Qt::AlignCenter);
        note = new QLabel;
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        setTextRole(note, TextRole::bodyMedium, TextTone::muted);
        noteColumn->addWidget(note);
        noteColumn->addStretch(2);
        column->addWidget(notePage, 1);
    }

    // The lists have to be stored before redraw() runs, since it reads them back through lists().
    void setData(const StockListScreen::Lists& lists)
    {
        m_lists = lists;
        m_screen.redraw();
    }
    const StockListScreen::Lists& lists() const { return m_lists; }

    QList<PosChip*> facetChips;
    QHash<int, PosChip*> filterChips;
    QHash<QString, PosChip*> pickers;
    QLineEdit* search = nullptr;
    QWidget* filters = nullptr;
    QWidget* filterLine = nullptr;
    QWidget* presetLine = nullptr;
    PosChip* preset = nullptr;
    StockRowList* list = nullptr;
    QWidget* notePage = nullptr;
    ProgressSpinner* spinner = nullptr;
    QLabel* note = nullptr;
    // A QPointer, so that it turns null when redraw() deletes the scanner and a later redraw can
    // tell that a new one is needed.
    QPointer<BarcodeScannerWidget> scanner;

private:
    StockListScreen& m_screen;
    StockListScreen::Lists m_lists;
};

// Builds the frame, then subscribes to the providers. An exception that leaves one of the
// coroutines in m_tasks ends up in reportInterfaceError() under this screen's name, which is why
// the actions catch only what they answer themselves.
StockListScreen::StockListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                 StockFacet facet, std::optional<StockListPreset> preset, QWidget* parent)
    : QWidget(parent), m_container(container), m_facet(facet), m_preset(std::move(preset)),
      m_repeats(container.read(clockProvider)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockListScreen"); })
{
    setObjectName(screens::stockListScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Stock"), this);
    QToolButton* say = iconButton(PosIcon::mic, QStringLiteral("Say what went in the bin"), QStringLiteral("stock-say-wastage"));
    connect(say, &QToolButton::clicked, this, [this] { sayWastage(); });
    bar->addTrailing(say);
    outer->addWidget(bar);

    auto* view = new AsyncDataView<Lists>(
        [this] {
            auto* body = new StockListBody(*this);
            // Set before the body is handed over, because giving it data leads to setData() and
            // redraw(), and redraw() does nothing while m_body is unset.
            m_body = body;
            return body;
        },
        &container.read(debugLoggerProvider), {},
        [](std::exception_ptr) -> QWidget* {
            auto* label = new QLabel(QStringLiteral("Could not load stock"));
            label->setObjectName(QStringLiteral("stock-load-failed"));
            label->setAlignment(Qt::AlignCenter);
            setTextRole(label, TextRole::bodyMedium, TextTone::muted);
            return label;
        });
    // feed() casts this pointer back to AsyncDataView<Lists> without a check, so no other kind of
    // widget may be kept in it.
    m_view = view;
    outer->addWidget(view, 1);

    // A child of the screen but in no layout, since it floats over the list. resizeEvent() gives
    // it its place.
    auto* fab = new FloatingActionButton(QStringLiteral("Add stock"), this);
    fab->setObjectName(QStringLiteral("stock-add-fab"));
    fab->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(fab, &QAbstractButton::clicked, this, [this] { addStock(); });
    m_fab = fab;

    // Items and summaries go through feed(), as they decide between loading, failure and content.
    // The other providers only change how loaded rows are drawn, so for them a redraw is enough.
    m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { feed(); });
    m_consumer.watch(stockSummariesListFutureProvider, [this](const auto&) { feed(); });
    m_consumer.watch(productsListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteIdProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(stockMoneyProvider, [this](const auto&) { redraw(); });
    // Passes on whatever the two lists hold at this moment, so the view starts from their present
    // state without waiting for a change.
    feed();
}

StockListScreen::~StockListScreen() = default;

// Joins two asynchronous lists into one value, items first. An error is tested before the value,
// so a failed reload shows the failure even if an older list is still held. Content appears only
// when both lists have a value.
void StockListScreen::feed()
{
    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    const AsyncValue<QList<StockSummary>>& summaries = m_container.read(stockSummariesListFutureProvider);
    auto* view = static_cast<AsyncDataView<Lists>*>(m_view);
    if (items.hasError()) {
        view->setValue(AsyncValue<Lists>::error(items.error()));
    } else if (!items.latestValue()) {
        view->setValue(AsyncValue<Lists>::loading());
    } else if (summaries.hasError()) {
        view->setValue(AsyncValue<Lists>::error(summaries.error()));
    } else if (!summaries.latestValue()) {
        view->setValue(AsyncValue<Lists>::loading());
    } else {
        // A reload keeps the older lists on show until the new ones come.
        view->setValue(AsyncValue<Lists>::data(Lists{*items.latestValue(), *summaries.latestValue()}));
    }
}

// The one place that brings the widgets in line with the state. It can run at any time and in any
// order of provider changes, so it leaves early when there is no body or the view is hidden, and
// works everything out anew when it does run.
void StockListScreen::redraw()
{
    StockListBody* body = m_body;
    if (!body || m_view->isHidden())
        return;
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // Without a site there are no quantities or settings to show, so the whole body is hidden and
    // the widgets inside keep their old state until a site is chosen.
    body->setVisible(siteId.has_value());
    if (!siteId)
        return;
    for (int i = 0; i < body->facetChips.size(); ++i)
        body->facetChips[i]->setChecked(kFacets[i] == m_facet);

    const AsyncValue<QList<Product>>& productsValue = m_container.read(productsListFutureProvider);
    const QList<Product> products = productsValue.latestValue() ? *productsValue.latestValue() : QList<Product>();
    // Keeps "not loaded" apart from "loaded and empty". Both give an empty products list, but an
    // empty one that has loaded is a real answer and lets the other facets be worked out.
    const bool productsKnown = productsValue.latestValue() != nullptr;
    // For the states in which there is nothing to list. The scanner goes too, so no code is picked
    // up here, and m_rows is emptied so that no tap or typed code finds a row from an earlier
    // state.
    const auto hideRows = [&] {
        body->search->setVisible(false);
        body->filterLine->setVisible(false);
        body->presetLine->setVisible(false);
        body->list->setVisible(false);
        if (body->scanner)
            delete body->scanner.data();
        m_rows.clear();
    };
    // The other facets need the products to tell sold items from ingredients. All does without
    // them and goes on with an empty product list, so stock stays usable while products load or
    // after they fail.
    if (!productsKnown && m_facet != StockFacet::all) {
        hideRows();
        const bool failed = productsValue.hasError();
        body->note->setObjectName(QStringLiteral("stock-split-unknown"));
        body->note->setText(failed ? QStringLiteral("Couldn't load your products, so this can't tell what you sell from "
                                                    "ingredients. Everything is under All.")
                                   : QStringLiteral("Loading your products…"));
        body->spinner->setVisible(!failed);
        body->notePage->setVisible(true);
        return;
    }
    body->spinner->setVisible(false);
    const StockListScreen::Lists& lists = body->lists();
    // Built once and used both for choosing the facet's rows and for grouping them further down,
    // so the two agree on which items are sizes of which product.
    const SizeGroups sizes = SizeGroups::of(products, lists.items);
    // These are the rows before any search or filter. The chips below are worked out from them,
    // and openItem() and submitted() look in them, so they must not be cut down to the visible
    // ones.
    m_rows = facetRows(m_facet, lists.items, lists.summaries, products, sizes, *siteId);
    if (m_rows.isEmpty()) {
        hideRows();
        body->note->setObjectName(QStringLiteral("stock-empty"));
        body->note->setText(facetEmptyText(m_facet));
        body->notePage->setVisible(true);
        return;
    }
    body->search->setVisible(true);
    // Setting the text fires textChanged, which stores it and calls redraw() again. The comparison
    // stops that after one extra round, and it leaves the cursor alone while the user is typing.
    if (body->search->text() != m_search)
        body->search->setText(m_search);
    // Lives only while there are rows. It shows nothing itself, so one pixel is enough, and show()
    // is needed because a child added to a parent already on screen stays hidden otherwise.
    if (!body->scanner) {
        body->scanner = new BarcodeScannerWidget([this](const QString& code) { scanned(code); }, body,
                                                 m_container.read(clockProvider));
        body->scanner->setObjectName(QStringLiteral("stock-scanner"));
        body->scanner->setGeometry(0, 0, 1, 1);
        body->scanner->show();
    }

    // The filter chips, worked out over the whole facet.
    QStringList locations;
    QStringList categories;
    bool anyWarnAt = false;
    for (const StockRow& row : std::as_const(m_rows)) {
        locations.append(locationAt(row.item, *siteId));
        categories.append(categoryOf(row.item));
        const StockSiteSettings* here = row.item.settingsFor(*siteId);
        anyWarnAt = anyWarnAt || (here && here->reorderPoint);
    }
    locations = distinctSorted(locations);
    categories = distinctSorted(categories);
    for (auto it = body->filterChips.begin(); it != body->filterChips.end(); ++it)
        it.value()->setChecked(it.key() == int(m_filter));
    // Offered only if some item in the facet has a reorder point at this site; without one, no row
    // could be at its minimum.
    body->filterChips.value(int(StockFilter::atMinimum))->setVisible(anyWarnAt);
    // Rebuilds a picker's menu from the values now in the facet and hides the chip when there are
    // none. "All" carries no data while each value carries itself, so a category that is really
    // called "All" can still be picked.
    const auto fillPicker = [&](const QString& key, const QString& label, const QStringList& values,
                                const std::optional<QString>& pick) {
        PosChip* chip = body->pickers.value(key);
        chip->setVisible(!values.isEmpty());
        chip->setText(pick ? *pick : label);
        chip->setChecked(pick.has_value());
        chip->updateGeometry();
        auto* menu = chip->findChild<QMenu*>();
        menu->clear();
        menu->addAction(QStringLiteral("All"));
        for (const QString& value : values)
            menu->addAction(value)->setData(value);
    };
    fillPicker(kLocationKey, QStringLiteral("Location"), locations, m_location);
    fillPicker(kCategoryKey, QStringLiteral("Category"), categories, m_category);
    // A preset takes the place of the filter line; the two are not shown together. Clearing it
    // brings the filters back with whatever was chosen in them.
    body->filterLine->setVisible(!m_preset);
    body->presetLine->setVisible(m_preset.has_value());
    if (m_preset) {
        // The number counts the ids in the preset and not the rows on screen, so a preset of 3
        // items reads "(3)" even when the search hides one of them.
        body->preset->setText(m_preset->label + QStringLiteral(" (") + QString::number(m_preset->itemIds.size())
                              + QStringLiteral(")"));
        body->preset->updateGeometry();
    }

    const std::optional<Site> site = m_container.read(currentSiteProvider).latestValue()
                                         ? *m_container.read(currentSiteProvider).latestValue()
                                         : std::optional<Site>();
    // Bundles everything that can hide a row. Until the site has loaded, low cover is measured
    // against 7 days, so the filter works from the start and may shift once the site's own number
    // arrives.
    const StockNarrowing narrowing{.preset = m_preset,
                                   .search = m_search,
                                   .filter = m_filter,
                                   .location = m_location,
                                   .category = m_category,
                                   .lowCoverDays = site ? int(site->settings.lowCoverDays) : 7};
    QList<StockRow> visible;
    // The namespace is spelled out because plain isVisible inside a widget would find the QWidget
    // member, which takes no arguments.
    for (const StockRow& row : std::as_const(m_rows))
        if (brelvo::isVisible(row, narrowing, *siteId))
            visible.append(row);
    // Unlike an empty facet, this leaves the search field and the filter or preset line in view,
    // since they are what the user needs to get rows back.
    if (visible.isEmpty()) {
        body->list->setVisible(false);
        body->note->setObjectName(QStringLiteral("stock-nothing-matches"));
        body->note->setText(QStringLiteral("Nothing here matches."));
        body->notePage->setVisible(true);
        return;
    }
    body->notePage->setVisible(false);
    body->list->setVisible(true);
    // The entries are made from all rows as well as the visible ones, so a group can total its
    // sizes while listing just those that match. narrows() decides whether groups are forced open.
    body->list->setRows(stockListRows(StockRowsInput{.entries = stockListEntries(m_rows, visible, sizes),
                                                     .expanded = m_expanded,
                                                     .narrowed = narrowing.narrows(),
                                                     .facet = m_facet,
                                                     .siteId = *siteId},
                                      m_container.read(stockMoneyProvider), m_container.read(currencyFormatterProvider)));
}

// Null as long as there is no body, for instance while the lists load. The accessors that follow
// answer null in the same case.
StockRowList* StockListScreen::list() const
{
    return m_body ? m_body->list : nullptr;
}

QLineEdit* StockListScreen::searchField() const
{
    return m_body ? m_body->search : nullptr;
}

// Uses the enum's number as the position, which relies on the order of kFacets.
QAbstractButton* StockListScreen::facetChip(StockFacet facet) const
{
    return m_body ? m_body->facetChips.value(int(facet)) : nullptr;
}

// Gives null for StockFilter::none too, because no chip is registered for it.
QAbstractButton* StockListScreen::filterChip(StockFilter filter) const
{
    return m_body ? m_body->filterChips.value(int(filter)) : nullptr;
}

QAbstractButton* StockListScreen::presetChip() const
{
    return m_body ? m_body->preset : nullptr;
}

QAbstractButton* StockListScreen::pickerChip(const QString& key) const
{
    return m_body ? m_body->pickers.value(key) : nullptr;
}

QMenu* StockListScreen::pickerMenu(const QString& key) const
{
    QAbstractButton* chip = pickerChip(key);
    return chip ? chip->findChild<QMenu*>() : nullptr;
}

QLabel* StockListScreen::note() const
{
    return m_body ? m_body->note : nullptr;
}

// Also null when a body exists but has no rows, since redraw() removes the scanner then.
QWidget* StockListScreen::scanner() const
{
    return m_body ? m_body->scanner.data() : nullptr;
}

// Changes only the facet. Search text, filter, picks and opened groups carry over and apply to the
// new rows.
void StockListScreen::setFacet(StockFacet facet)
{
    m_facet = facet;
    redraw();
}

void StockListScreen::setFilter(StockFilter filter)
{
    m_filter = filter;
    redraw();
}

// An empty optional means all locations; the menu's "All" entry sends it.
void StockListScreen::setLocationPick(std::optional<QString> location)
{
    m_location = std::move(location);
    redraw();
}

void StockListScreen::setCategoryPick(std::optional<QString> category)
{
    m_category = std::move(category);
    redraw();
}

void StockListScreen::clearPreset()
{
    m_preset.reset();
    redraw();
}

void StockListScreen::tapped(const QString& key)
{
    if (key.startsWith(kGroupPrefix)) {
        const QString productId = key.mid(kGroupPrefix.size());
        // remove() tells whether the id was there. If it was, the group has just been closed; if
        // not, it is opened by adding it.
        if (!m_expanded.remove(productId))
            m_expanded.insert(productId);
        redraw();
    } else if (key.startsWith(kRowPrefix)) {
        openItem(key.mid(kRowPrefix.size()));
    }
}

// Looks through the whole facet. If the item has gone since the row was drawn, nothing happens.
// openDetail() takes its arguments by value, so it keeps its own copies when a redraw replaces
// m_rows while the sheet is open.
void StockListScreen::openItem(const QString& itemId)
{
    for (const StockRow& row : std::as_const(m_rows))
        if (row.item.id == itemId) {
            m_tasks.start(openDetail(row.item, row.summary));
            return;
        }
}

// Return in the search field counts as a scan only when the text looks like a code and no item of
// the facet has it in its name. A text that does match a name stays an ordinary search, and so
// does anything that is no code.
void StockListScreen::submitted(const QString& text)
{
    const QString code = text.trimmed().toLower();
    if (!looksLikeCode(code))
        return;
    const bool named = std::any_of(m_rows.begin(), m_rows.end(),
                                   [&code](const StockRow& row) { return row.item.name.toLower().contains(code); });
    if (!named)
        scanned(code);
}

void StockListScreen::scanned(const QString& raw)
{
    const QString code = raw.trimmed();
    if (code.isEmpty())
        return;
    // Asked before anything else, and a repeat stops only the lookup. The field is still cleared,
    // or the second reading of the same code would stay there as a search and hide the list.
    const bool repeat = m_repeats.isRepeat(code);
    // A scanner that types into the focused field leaves its code there.
    if (m_body && m_body->search->text().trimmed() == code) {
        m_body->search->clear();
        m_search.clear();
        redraw();
    }
    if (!repeat)
        m_tasks.start(resolveCode(code));
}

// Follows a code to one of three ends: the item's detail sheet, a note that the product is made
// from ingredients, or the sheet for unknown codes. The code is taken by value because the
// caller's string may be gone before the first wait ends.
QCoro::Task<void> StockListScreen::resolveCode(QString code)
{
    const CancellationToken alive = m_tasks.token();
    ScanResolver& resolver = m_container.read(scanResolverProvider);
    QCoro::Task<std::optional<Product>> asking = resolver.productToTrack(code);
    const std::optional<Product> toTrack = co_await asking;
    // The screen may have been closed during the wait. Members and this may be used only after
    // such a test, so each further co_await needs its own.
    if (!alive)
        co_return;
    if (toTrack) {
        QCoro::Task<std::optional<bool>> question = showAlertDialog(
            this, QStringLiteral("Start tracking ") + toTrack->name + QStringLiteral("?"),
            QStringLiteral("It is not counted as stock yet. Tracking it adds it here, and every sale of it takes one off."),
            QStringLiteral("Not now"), QStringLiteral("Start tracking"), [](AlertDialog& dialog) {
                dialog.setObjectName(QStringLiteral("stock-scan-start-tracking"));
                dialog.cancelButton()->setObjectName(QStringLiteral("stock-scan-not-now"));
                dialog.defaultButton()->setObjectName(QStringLiteral("stock-scan-track"));
            });
        const std::optional<bool> answer = co_await question;
        // Covers both ways of not agreeing: "Not now" gives false and closing the dialog gives no
        // value. Either one ends here, before the code is resolved.
        if (!alive || answer != true)
            co_return;
    }
    // Reached without a question when there is no product to start tracking, and after a yes
    // otherwise. The site is read at this point, so a change of site during the dialog is taken
    // into account.
    QCoro::Task<ScanResult> resolving = resolver.resolve(code, m_container.read(currentSiteIdProvider));
    const ScanResult result = co_await resolving;
    if (!alive)
        co_return;
    if (const auto* item = std::get_if<ScanItem>(&result)) {
        // Searched in the body's full list and not in m_rows, because a scanned item need not
        // belong to the facet on show. An item without a summary opens the sheet with none.
        std::optional<StockSummary> summary;
        if (m_body)
            for (const StockSummary& each : m_body->lists().summaries)
                if (each.itemId == item->item.id)
                    summary = each;
        co_await openDetail(item->item, summary);
    } else if (const auto* made = std::get_if<ScanRecipeProduct>(&result)) {
        SnackBar::showOn(this, made->product.name + QStringLiteral(" is made from ")
                                   + QString::number(made->product.consumes.size())
                                   + QStringLiteral(" ingredients; look for those instead."));
    } else {
        // Whatever is left is taken to be ScanUnknown. Another alternative added to ScanResult
        // needs its own branch above, or std::get throws here.
        co_await showUnknownBarcodeSheet(this, std::get<ScanUnknown>(result).code, &m_container.read(appRouterProvider));
    }
}

// Gathers what the sheet needs, shows it, then carries out the one action it returns. The two
// extra reads may fail without stopping it: the sheet then opens with no location options, and the
// wastage dialog gets no product.
QCoro::Task<void> StockListScreen::openDetail(StockItem item, std::optional<StockSummary> summary)
{
    const CancellationToken alive = m_tasks.token();
    std::optional<Product> product;
    try {
        // The product is looked up under the item's own id, the same link groupRow() uses to
        // recognise a product's own row.
        QCoro::Task<std::optional<Product>> reading = settledValue(m_container, productFutureProvider(item.id));
        product = co_await reading;
    } catch (...) {
        product.reset();   // read as no product
    }
    if (!alive)
        co_return;
    const QString siteId = m_container.read(currentSiteIdProvider).value_or(QString());
    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    // Copied before the next wait, as the provider may replace the list behind the reference while
    // this coroutine is suspended.
    const QList<StockItem> all = items.latestValue() ? *items.latestValue() : QList<StockItem>();
    QStringList locations;
    try {
        QCoro::Task<QStringList> reading = settledValue(m_container, stockLocationOptionsProvider);
        locations = co_await reading;
    } catch (...) {
        locations.clear();   // offered none
    }
    if (!alive)
        co_return;
    const AsyncValue<QList<Product>>& products = m_container.read(productsListFutureProvider);
    StockDetailInputs inputs{.item = item,
                             .products = products.latestValue() ? *products.latestValue() : QList<Product>(),
                             .summary = summary,
                             .siteId = siteId,
                             .categoryOptions = categoryOptions(all),
                             .locationOptions = locations};
    QCoro::Task<std::optional<StockDetailResult>> sheet = showStockDetailSheet(m_container, this, std::move(inputs));
    const std::optional<StockDetailResult> result = co_await sheet;
    // No result means the sheet was closed without choosing an action.
    if (!alive || !result)
        co_return;
    switch (result->action) {
    case StockDetailAction::wastage: co_await showLogWastageDialog(m_container, this, item, product); break;
    case StockDetailAction::adjust: {
        // The guard decides whether the dialog may open and runs the callback if so. It can itself
        // wait, so the callback tests the token again before it uses the screen.
        QCoro::Task<bool> guarded = m_container.read(permissionGuardProvider)
                                        .guard(Capability::adjustStock, [this, alive, item, summary, siteId]() -> QCoro::Task<void> {
                                            if (alive)
                                                co_await showAdjustDialog(m_container, this, item, summary, siteId);
                                        });
        co_await guarded;
        break;
    }
    case StockDetailAction::product:
        // The route needs an id, so without one the action does nothing.
        if (result->productId)
            m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::productEdit), {{"id", *result->productId}});
        break;
    case StockDetailAction::whatif:
        m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::inventoryMargins), {}, {}, item.id);
        break;
    }
}

void StockListScreen::addStock()
{
    m_tasks.start(runAddStock());
}

// The answer has three values: yes opens the product form, no goes on to createIngredient(), and
// closing the dialog does neither.
QCoro::Task<void> StockListScreen::runAddStock()
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<bool>> question = showAlertDialog(
        this, QStringLiteral("Do you sell this as it is?"),
        QStringLiteral("A product rings up on the till by itself. An ingredient is something a recipe uses but a "
                       "customer never buys on its own."),
        QStringLiteral("No, it's an ingredient"), QStringLiteral("Yes, I sell it"), [](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("stock-add-question"));
            dialog.cancelButton()->setObjectName(QStringLiteral("stock-add-no"));
            dialog.defaultButton()->setObjectName(QStringLiteral("stock-add-yes"));
        });
    const std::optional<bool> answer = co_await question;
    // Tests only whether there is an answer. The cancel button stands for "No, it's an ingredient"
    // here, so false is a real choice and must not be treated as a dismissal.
    if (!alive || !answer)
        co_return;
    if (*answer)
        m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::productAdd));
    else
        co_await createIngredient();
}

QCoro::Task<void> StockListScreen::createIngredient()
{
    const CancellationToken alive = m_tasks.token();
    // Taken as a local so that the steps after the save, and the callback for the opening count,
    // go through it and not through this. They can then run even if the screen has closed in the
    // meantime.
    ProviderContainer& container = m_container;
    const AsyncValue<QList<StockItem>>& items = container.read(stockItemsListFutureProvider);
    const QList<StockItem> all = items.latestValue() ? *items.latestValue() : QList<StockItem>();
    QStringList locations;
    try {
        QCoro::Task<QStringList> reading = settledValue(container, stockLocationOptionsProvider);
        locations = co_await reading;
    } catch (...) {
        locations.clear();   // offered none
    }
    if (!alive)
        co_return;
    // Read before the dialog opens: the ingredient belongs to the site that was current then, even
    // if another is chosen while the form is being filled in.
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    StockItemsCachedRepository& repository = container.read(stockItemsCachedRepositoryProvider);
    // Only the outer's barcode can clash; a failed look counts as free, the save checks again.
    IngredientClashCheck clashCheck = [&repository](NewIngredient entry) -> QCoro::Task<std::optional<QString>> {
        // No pack, or a pack with a blank barcode, leaves nothing that could clash, so the
        // repository isn't asked.
        if (!entry.cost.pack || entry.cost.pack->barcode.value_or(QString()).trimmed().isEmpty())
            co_return std::nullopt;
        // A throwaway item with a fresh id that carries just the pack to be tested. It is never
        // saved; the real item gets another id below.
        StockItem probe{.id = idGen14(), .name = entry.name, .baseUnit = entry.baseUnit};
        probe.packs = {*entry.cost.pack};
        try {
            co_await repository.assertBarcodesFree(probe);
        } catch (const DuplicateBarcode& clash) {
            co_return clash.userMessage();
        } catch (...) {
        }
        co_return std::nullopt;
    };
    QCoro::Task<std::optional<NewIngredient>> asking = showNewIngredientDialog(
        container, this, categoryOptions(all), locations, clashCheck, container.read(stockMoneyProvider));
    const std::optional<NewIngredient> entry = co_await asking;
    if (!alive || !entry)
        co_return;
    StockItem item{.id = idGen14(), .name = entry->name, .baseUnit = entry->baseUnit, .displayUnit = entry->displayUnit};
    item.category = entry->category;
    if (entry->cost.pack)
        item.packs = {*entry->cost.pack};
    item.typedCost = entry->cost.unitCost;
    // Tracking is switched on for this one site. Without a site the ingredient is still saved,
    // with no site settings at all.
    if (siteId)
        item.siteSettings.insert(*siteId, StockSiteSettings{.track = true, .location = entry->location});
    // Only a duplicate barcode is answered here, with a warning. Other failures leave the
    // coroutine and are reported by m_tasks, and in both cases the steps below are skipped.
    try {
        QCoro::Task<void> saving = repository.save(item);
        co_await saving;
    } catch (const DuplicateBarcode& clash) {
        if (alive)
            SnackBar::showOn(this, clash.userMessage(), SnackBar::Tone::warning);
        co_return;
    }
    // Comes after the save, so that whatever reads the items again because of it finds the new
    // one.
    container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    // An opening count needs a site to belong to, and a count of zero would change nothing, so
    // neither case asks for permission or posts a movement.
    if (!siteId || !entry->openingQty || *entry->openingQty == 0)
        co_return;
    // Amounts typed in kilograms or litres are turned into the base unit, a thousandth of them:
    // 2.5 kg is posted as 2500. Other units are posted as typed.
    const double factor = entry->displayUnit == DisplayUnit::kg || entry->displayUnit == DisplayUnit::l ? 1000 : 1;
    const double quantity = *entry->openingQty * factor;
    // An opening count changes stock by hand, so it asks what every adjustment asks.
    QCoro::Task<bool> guarded = container.read(permissionGuardProvider)
                                    .guard(Capability::adjustStock, [&container, item, site = *siteId, quantity]() -> QCoro::Task<void> {
                                        co_await container.read(stockAdjustmentServiceProvider).postOpening(item, site, quantity);
                                    });
    // False means the guard did not let the count through. The ingredient is already saved by then
    // and stays, so the message says what is missing.
    const bool posted = co_await guarded;
    if (!posted && alive)
        SnackBar::showOn(this, QStringLiteral("Saved without the opening count"), SnackBar::Tone::warning);
}

void StockListScreen::sayWastage()
{
    m_tasks.start(runSayWastage());
}

QCoro::Task<void> StockListScreen::runSayWastage()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    QList<StockItem> offered;
    // Items archived at the current site are left out. With no site chosen that can't be judged,
    // so all of them are offered.
    if (items.latestValue())
        for (const StockItem& item : *items.latestValue())
            if (!siteId || !item.archivedAt(*siteId))
                offered.append(item);
    QCoro::Task<std::optional<QList<SpokenStock>>> listening = showSayStockSheet(m_container, this, offered, true);
    const std::optional<QList<SpokenStock>> lines = co_await listening;
    if (!alive || !lines || lines->isEmpty())
        co_return;
    WastageService& wastage = m_container.read(wastageServiceProvider);
    // Lines are logged one at a time, in order, and counted after each success. If the third of
    // five throws, two are logged and the message starts with "Logged 2"; the last two are not
    // tried.
    int logged = 0;
    try {
        for (const SpokenStock& line : *lines) {
            // A line spoken without a reason is logged under "other".
            QCoro::Task<WastageLog> logging = wastage.submitWastage(line.item, line.reason.value_or(MovementReason::other), line.qty);
            co_await logging;
            ++logged;
        }
    } catch (...) {
        // What was logged stays said, so staff know what to log again.
        const QString failure = failureAfterLead(QStringLiteral("Logged ") + QString::number(logged)
                                                     + QStringLiteral(", then could not log the rest: "),
                                                 std::current_exception());
        // Only the message needs the screen. The loop above does not test the token, so confirmed
        // lines go on being logged if the screen closes partway.
        if (alive)
            SnackBar::showOn(this, failure, SnackBar::Tone::warning);
        co_return;
    }
    if (alive)
        SnackBar::showOn(this, QStringLiteral("Wastage logged: ") + QString::number(logged), SnackBar::Tone::success);
}

// Keeps the add button 16 pixels from the right and bottom edges. In a screen 400 by 800, a button
// of 120 by 56 lands at x 264 and y 728. Raising it keeps it above the list, which fills the same
// area.
void StockListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    m_fab->raise();
}

}  // namespace brelvo
