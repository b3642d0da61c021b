/*
 * Lets the user find a product, tick some of its option groups and take away copies of them. Typed
 * text goes to searchFor, which watches a product search and feeds the list page; clicking a
 * product there leads to choose, which turns to the page of its groups. Both pages share m_chosen
 * and m_selection, and a new search or a step back empties the two together. Handlers change that
 * state first and then have showSelector and redrawButtons bring cards and buttons in line with
 * it. Accepting stores the copies in m_copies, which the awaiting coroutine reads before it
 * disposes of the dialog.
 */
#include "features/products/ui/edit/copy_options_dialog.h"

#include "common_widgets/async_data_view.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/id_gen.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// Two decimals are kept even for round amounts, so 1.5 reads "+$1.50" and 2 reads "+$2.00".
QString plusPrice(double price)
{
    return QStringLiteral("+$") + QString::number(price, 'f', 2);
}

// Asks for the dialog's size, and takes less where the window is smaller.
class CardSize : public QWidget {
public:
    CardSize(QSize size, QWidget* parent = nullptr) : QWidget(parent), m_size(size) {}
    QSize sizeHint() const override { return m_size; }
    // This small minimum stands in for the minimum of the layout set on the widget, so the
    // contents cannot stop the card from shrinking in a small window. The pages scroll to make up
    // for the lost height.
    QSize minimumSizeHint() const override { return {240, 240}; }

private:
    QSize m_size;
};

// The choosing buttons and the closing ones on one line where both fit, else on two lines.
class ActionRows : public QWidget {
public:
    ActionRows(QList<QPushButton*> choosing, QList<QPushButton*> closing)
    {
        m_rows = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_rows->setContentsMargins(0, 0, 12, 0);
        m_rows->setSpacing(8);
        // Both groups get the same stretch factor in m_rows. The inner stretch pushes the choosing
        // buttons to the left and the closing ones to the right, in either direction of the outer
        // layout.
        const auto line = [this](const QList<QPushButton*>& buttons, bool right) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            if (right)
                row->addStretch(1);
            for (QPushButton* button : buttons)
                row->addWidget(button);
            if (!right)
                row->addStretch(1);
            m_rows->addLayout(row, 1);
        };
        line(choosing, false);
        line(closing, true);
        m_buttons = choosing + closing;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Starts from the right margin of 12 and one extra gap of 8, then adds 8 for each button.
        // Four buttons of 100 need 20 + 4 * 108 = 452, so a width of 452 keeps one line and 451
        // gives two. Hidden buttons count as well, so the width needed does not depend on which
        // page is showing.
        int oneLine = 12 + 8;
        for (QPushButton* button : m_buttons)
            oneLine += button->sizeHint().width() + 8;
        const QBoxLayout::Direction wanted = width() >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Setting the direction invalidates the layout, so it is left alone during a resize that
        // does not cross the limit.
        if (m_rows->direction() != wanted)
            m_rows->setDirection(wanted);
    }

private:
    QBoxLayout* m_rows = nullptr;
    QList<QPushButton*> m_buttons;
};

// Wraps a page so that it scrolls vertically only. The content follows the width of the viewport,
// which is why no horizontal bar is needed, and the scroll area takes ownership of it.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// The products to copy from, as the search finds them: only those with option groups.
class ProductChoiceList : public QWidget {
public:
    // The list knows nothing of the dialog. It asks `searched` whether there is search text when
    // it words an empty result, and reports a click through `choose`.
    ProductChoiceList(std::function<bool()> searched, std::function<void(const Product&)> choose)
        : m_searched(std::move(searched)), m_choose(std::move(choose))
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
        m_none = noteLabel({});
        m_none->setObjectName(QStringLiteral("copy-options-empty"));
        m_column->addWidget(m_none);
        auto* cards = new QVBoxLayout;
        cards->setSpacing(8);
        // The cards get a layout of their own, apart from the note above and the stretch below, so
        // replacing cards does not disturb those two.
        m_cards = std::make_unique<KeyedLooks<QPushButton, Product>>(cards);
        m_column->addLayout(cards);
        m_column->addStretch(1);
    }

    // Called with the products a search gave. Products without option groups are dropped here, so
    // the list can be empty although the search found something, and the note tells these cases
    // apart.
    void setData(const QList<Product>& products)
    {
        QList<Product> listed;
        for (const Product& product : products)
            if (!product.options.isEmpty())
                listed.append(product);
        // Nothing found gives one of two texts, depending on whether a search was typed. Three
        // products found, none with options, give "No products with options found". The last text
        // is also set when there are cards, but then the note is hidden.
        if (products.isEmpty())
            m_none->setText(m_searched() ? QStringLiteral("No products found") : QStringLiteral("No products available"));
        else
            m_none->setText(QStringLiteral("No products with options found"));
        m_none->setVisible(listed.isEmpty());
        // Cards are keyed by product id, so ids have to be unique within one result.
        m_cards->set(listed, &Product::id, [this](const Product& product) { return card(product); });
    }

private:
    QPushButton* card(const Product& product) const
    {
        auto* card = new QPushButton;
        card->setObjectName(QStringLiteral("copy-options-product-") + product.id);
        card->setProperty("variant", "outlined");
        card->setMinimumHeight(56);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 8, 8, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(product.name);
        // The labels and the icon lie on top of the button. Letting the mouse through them makes a
        // click anywhere on the card reach the button itself.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextRole(name, TextRole::bodyLarge, TextTone::ink);
        texts->addWidget(name);
        const qsizetype count = product.options.size();
        auto* groups = noteLabel(QString::number(count) + (count == 1 ? QStringLiteral(" option") : QStringLiteral(" options")));
        groups->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(groups);
        row->addLayout(texts, 1);
        auto* chevron = new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 20);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
        // The product is captured by value, because the list it came from is gone by the time the
        // user clicks.
        QObject::connect(card, &QPushButton::clicked, card, [this, product] { m_choose(product); });
        return card;
    }

    std::function<bool()> m_searched;
    std::function<void(const Product&)> m_choose;
    QVBoxLayout* m_column;
    QLabel* m_none;
    std::unique_ptr<KeyedLooks<QPushButton, Product>> m_cards;
};

}  // namespace

// Builds the parts from top to bottom and only then starts the first search. The container is kept
// by reference and must outlive the dialog.
CopyOptionsDialog::CopyOptionsDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container),
      m_watch(std::make_unique<ProviderConsumer>(container))
{
    setObjectName(QStringLiteral("copy-options-dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Copy Options From Product"));
    QFrame* card = inWindowCard(this);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    auto* sized = new CardSize({kWidth, kHeight});
    cardColumn->addWidget(sized);
    auto* column = new QVBoxLayout(sized);
    column->setContentsMargins(24, 12, 12, 16);
    column->setSpacing(12);

    setupTitle(column);
    setupSearch(column);
    setupPages(column);
    setupActions(column);
    // Has to follow the setup calls: it uses the list page, the page stack and the action buttons,
    // which are null until then. The empty text makes the dialog open with the unfiltered list.
    searchFor(QString());
    // Focus is asked for once control is back in the event loop, after the constructor has
    // finished. The guarded pointer covers a dialog that is destroyed before that.
    QTimer::singleShot(0, m_search, [search = QPointer<QLineEdit>(m_search)] {
        if (search)
            search->setFocus();
    });
}

void CopyOptionsDialog::setupTitle(QVBoxLayout* column)
{
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Copy Options From Product"));
    title->setObjectName(QStringLiteral("copy-options-title"));
    title->setWordWrap(true);
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    titleRow->addWidget(title, 1);
    QToolButton* close = iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("copy-options-close"), TextTone::ink);
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    titleRow->addWidget(close);
    column->addLayout(titleRow);
}

// The search over the products, with a clear button once something is typed.
void CopyOptionsDialog::setupSearch(QVBoxLayout* column)
{
    auto* searchColumn = new QVBoxLayout;
    searchColumn->setContentsMargins(0, 0, 12, 0);
    searchColumn->setSpacing(2);
    auto* searchLabel = noteLabel(QStringLiteral("Search products"));
    searchColumn->addWidget(searchLabel);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("copy-options-search"));
    m_search->setPlaceholderText(QStringLiteral("Type to search..."));
    m_search->setMinimumHeight(48);
    auto* lens = new IconView(posIcon(PosIcon::search, TextTone::muted), 20, m_search);
    lens->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The lens is a child of the field and not part of a layout, so it is placed by hand: (48 -
    // 20) / 2 = 14 from the top centres it in a field 48 high. The text margin set next, 20 + 8 =
    // 28, keeps typed text from running under it.
    lens->move(12, (48 - 20) / 2);
    m_search->setTextMargins(20 + 8, 0, 0, 0);
    QToolButton* clear = iconButton(PosIcon::clear, QStringLiteral("Clear"), QStringLiteral("copy-options-clear"));
    clear->hide();
    // Clearing the field emits textChanged, so the handler below hides this button and restarts
    // the search without further code here.
    connect(clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    // Runs on each change of the text, whether typed or set by code. A change made while the
    // groups page is open therefore also leaves that page.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        searchFor(text);
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(clear);
    searchColumn->addLayout(searchRow);
    column->addLayout(searchColumn);
}

// The products to choose from, then the chosen one's option groups.
void CopyOptionsDialog::setupPages(QVBoxLayout* column)
{
    m_pages = new QStackedWidget;
    // The view is given a way to make the list rather than a finished list. The two callbacks read
    // the dialog's state when they are called, so the empty note follows the current m_text.
    auto* listView = new AsyncDataView<QList<Product>>(
        [this] {
            return new ProductChoiceList([this] { return !m_text.isEmpty(); },
                                         [this](const Product& product) { choose(product); });
        },
        &m_container.read(debugLoggerProvider));
    listView->setObjectName(QStringLiteral("copy-options-products"));
    // Kept as a plain QWidget pointer; searchFor casts it back to this exact view type. Changing
    // the type here means changing the cast there.
    m_listPage = listView;
    auto* listHolder = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder);
    listColumn->setContentsMargins(0, 0, 12, 0);
    listColumn->addWidget(listView);
    listColumn->addStretch(1);
    // The order of the two addWidget calls on m_pages matters: the list becomes index 0 and the
    // groups page index 1, and searchFor, choose and back switch by those numbers.
    m_pages->addWidget(scrolling(listHolder));
    m_selectorPage = new QWidget;
    m_selector = new QVBoxLayout(m_selectorPage);
    m_selector->setContentsMargins(0, 0, 12, 0);
    m_selector->setSpacing(8);
    // Needs m_selector, which has just been created, and fills it before the page goes into its
    // scroll area.
    setupSelector();
    m_pages->addWidget(scrolling(m_selectorPage));
    column->addWidget(m_pages, 1);
}

void CopyOptionsDialog::setupActions(QVBoxLayout* column)
{
    m_deselectAll = new QPushButton(QStringLiteral("Deselect All"));
    m_deselectAll->setObjectName(QStringLiteral("copy-options-deselect-all"));
    m_selectAll = new QPushButton(QStringLiteral("Select All"));
    m_selectAll->setObjectName(QStringLiteral("copy-options-select-all"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("copy-options-cancel"));
    for (QPushButton* button : {m_deselectAll, m_selectAll, cancel}) {
        button->setProperty("variant", "text");
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the
        // search field could then press one of these.
        button->setAutoDefault(false);
    }
    connect(m_deselectAll, &QPushButton::clicked, this, [this] { deselectAll(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    m_copy = new QPushButton;
    m_copy->setObjectName(QStringLiteral("copy-options-copy"));
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The button is disabled while nothing is ticked; this check keeps the same rule in the
        // handler, so an empty selection does not accept the dialog.
        if (m_selection.isEmpty())
            return;
        // The copies are made before done, since whoever waits for the dialog reads them once it
        // has finished. Ids are drawn here, at the moment of copying, not while ticking.
        m_copies = copySelectedWithNewIds(m_chosen, m_selection);
        done(Accepted);
    });
    column->addWidget(new ActionRows({m_deselectAll, m_selectAll}, {cancel, m_copy}));
}

CopyOptionsDialog::~CopyOptionsDialog() = default;

// Starts over with a new search text: the chosen product and its ticks are dropped and the list
// page is shown again, even when the groups page was open.
void CopyOptionsDialog::searchFor(const QString& text)
{
    // Stored before the watch begins, because the list asks for it when it words an empty result.
    m_text = text;
    m_chosen.reset();
    m_selection.clear();
    // Drops the watch on the previous search first, so that m_watch holds just the one for the
    // current text.
    m_watch->clear();
    const ProductSearch key{{}, text.isEmpty() ? QString() : text};
    static_cast<AsyncDataView<QList<Product>>*>(m_listPage)->watch(*m_watch, productsListSearchProvider(key));
    m_pages->setCurrentIndex(0);
    redrawButtons();
}

// The ticks are cleared because they are ids of the previous product's groups. The cards are
// filled before the page is turned, so the old product's groups are not shown. The search text and
// its watch stay, which lets back return to the same results.
void CopyOptionsDialog::choose(const Product& product)
{
    m_chosen = product;
    m_selection.clear();
    showSelector();
    m_pages->setCurrentIndex(1);
    redrawButtons();
}

// Leaves the groups page without touching the search. The old cards remain on the hidden page
// until choose fills it again.
void CopyOptionsDialog::back()
{
    m_chosen.reset();
    m_selection.clear();
    m_pages->setCurrentIndex(0);
    redrawButtons();
}

// A second call with the same id undoes the first. The card is not altered in place: the changed
// tick makes a different look, and showSelector replaces the card.
void CopyOptionsDialog::toggle(const QString& optionId)
{
    if (m_selection.contains(optionId))
        m_selection.remove(optionId);
    else
        m_selection.insert(optionId);
    showSelector();
    redrawButtons();
}

// Adds to the ticks already there; as they form a set, groups that were ticked before are not
// counted twice.
void CopyOptionsDialog::selectAll()
{
    if (!m_chosen)
        return;
    for (const ProductOption& group : m_chosen->options)
        m_selection.insert(group.id);
    showSelector();
    redrawButtons();
}

void CopyOptionsDialog::deselectAll()
{
    m_selection.clear();
    showSelector();
    redrawButtons();
}

// Builds the fixed frame of the groups page once. Later choices change only the name in the header
// and the cards between the line and the stretch.
void CopyOptionsDialog::setupSelector()
{
    auto* header = new QHBoxLayout;
    QToolButton* backButton =
        iconButton(PosIcon::arrowBack, QStringLiteral("Back"), QStringLiteral("copy-options-back"), TextTone::ink);
    connect(backButton, &QToolButton::clicked, this, [this] { back(); });
    header->addWidget(backButton);
    m_chosenName = new QLabel;
    m_chosenName->setObjectName(QStringLiteral("copy-options-chosen"));
    setTextRole(m_chosenName, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    header->addWidget(m_chosenName, 1);
    m_selector->addLayout(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    m_selector->addWidget(line);
    auto* cards = new QVBoxLayout;
    cards->setSpacing(8);
    m_groups = std::make_unique<KeyedLooks<QWidget, GroupLook>>(cards);
    m_selector->addLayout(cards);
    m_selector->addStretch(1);
}

// Draws a card from the look alone. Anything new that the card shows must be part of GroupLook, or
// a change in it would not lead to a new card.
QWidget* CopyOptionsDialog::groupCard(const GroupLook& look)
{
    const ProductOption& group = look.group;
    const bool ticked = look.ticked;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("copy-option-") + group.id);
    card->setProperty("card", true);
    // Set once per card, before it is shown. A changed tick brings a new card, so the style need
    // not be applied again to an existing one.
    card->setProperty("chosen", ticked);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 4, 12, 8);
    cardColumn->setSpacing(4);
    auto* row = new QHBoxLayout;
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("copy-option-check-") + group.id);
    box->setChecked(ticked);
    box->setMinimumSize(48, 48);
    // The clicked signal comes from the user and not from setChecked, so drawing a ticked box does
    // not toggle it. The id is copied because the look does not outlive this call.
    connect(box, &QCheckBox::clicked, this, [this, id = group.id] { toggle(id); });
    row->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(group.name);
    setTextRole(title, TextRole::bodyLarge, ticked ? TextTone::accent : TextTone::ink, QFont::Bold);
    texts->addWidget(title);
    // Tests whether there is a price, not whether it is above zero: a price of 0 shows as
    // "+$0.00", and no price shows no line.
    if (group.price) {
        auto* price = new QLabel(plusPrice(*group.price));
        setTextRole(price, TextRole::bodySmall, ticked ? TextTone::accent : TextTone::muted);
        texts->addWidget(price);
    }
    row->addLayout(texts, 1);
    row->addWidget(new IconView(posIcon(PosIcon::tune, ticked ? TextTone::accent : TextTone::muted), 20));
    cardColumn->addLayout(row);
    // The choices are shown for information and cannot be ticked one by one, since copying a group
    // takes all its choices. A choice "Large" at 1.5 reads "Large (+$1.50)".
    if (!group.options.isEmpty()) {
        cardColumn->addWidget(noteLabel(QStringLiteral("Sub-options:")));
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(0, 6, chips);
        for (const ProductOption& choice : group.options) {
            const QString text =
                choice.price ? choice.name + QStringLiteral(" (") + plusPrice(*choice.price) + QLatin1Char(')') : choice.name;
            auto* chip = new QLabel(text);
            chip->setObjectName(QStringLiteral("copy-option-choice-") + choice.id);
            chip->setProperty("chip", "outlined");
            setTextRole(chip, TextRole::bodySmall, TextTone::ink);
            flow->addWidget(chip);
        }
        cardColumn->addWidget(chips);
    }
    return card;
}

// Brings the groups page in line with m_chosen and m_selection. Without a chosen product the list
// of looks is empty, which leaves no cards.
void CopyOptionsDialog::showSelector()
{
    QList<GroupLook> looks;
    if (m_chosen) {
        m_chosenName->setText(m_chosen->name);
        // The cards below take what height is left; the name keeps its line.
        m_chosenName->setMinimumHeight(m_chosenName->sizeHint().height());
        for (const ProductOption& group : m_chosen->options)
            looks.append({.group = group, .ticked = m_selection.contains(group.id)});
    }
    // The group id is the key and the tick is part of the look, so ticking one group changes that
    // group's look and leaves the others equal to what they were.
    m_groups->set(looks, [](const GroupLook& look) { return look.group.id; },
                  [this](const GroupLook& look) { return groupCard(look); });
}

// Derives the buttons from the state alone. The count gives "Copy 0 Options" (disabled), "Copy 1
// Option" and "Copy 2 Options".
void CopyOptionsDialog::redrawButtons()
{
    m_deselectAll->setVisible(m_chosen.has_value());
    m_selectAll->setVisible(m_chosen.has_value());
    const qsizetype count = m_selection.size();
    m_copy->setText(QStringLiteral("Copy ") + QString::number(count) + QStringLiteral(" Option")
                    + (count == 1 ? QString() : QStringLiteral("s")));
    m_copy->setEnabled(count > 0);
}

// Walks the product's groups and not the selection, because a set has no useful order: groups A,
// B, C with C and A ticked give copies of A, then C. Ticked ids that the product lacks are
// ignored, and no product gives an empty list.
QList<ProductOption> CopyOptionsDialog::copySelectedWithNewIds(const std::optional<Product>& product,
                                                               const QSet<QString>& selection, RandomSource& random)
{
    QList<ProductOption> copies;
    if (!product)
        return copies;
    for (const ProductOption& group : product->options) {
        if (!selection.contains(group.id))
            continue;
        // Starts from an empty option and carries fields over one by one, so what is not named
        // here is left at its default. A new field of ProductOption is not copied until it is
        // added here, and for the choices below as well.
        ProductOption copy;
        copy.id = idGen8(random);
        copy.name = group.name;
        copy.price = group.price;
        // Keeps the order from the source product, which can clash with groups elsewhere;
        // withCopiesLast renumbers the groups, while the choices keep these numbers.
        copy.sortOrder = group.sortOrder;
        copy.mustChoose = group.mustChoose;
        copy.showOnline = true;
        for (const ProductOption& choice : group.options) {
            ProductOption made;
            made.id = idGen8(random);
            made.name = choice.name;
            made.price = choice.price;
            made.sortOrder = choice.sortOrder;
            made.showOnline = true;
            copy.options.append(made);
        }
        copies.append(copy);
    }
    return copies;
}

QList<ProductOption> withCopiesLast(const QList<ProductOption>& groups, const QList<ProductOption>& copies)
{
    // Starting at -1 makes the first copy 0 when there are no groups. With groups at 0, 4 and 2,
    // two copies get 5 and 6: the highest number counts, not the last one or the length of the
    // list.
    int highest = -1;
    for (const ProductOption& group : groups)
        highest = std::max(highest, group.sortOrder);
    QList<ProductOption> result = groups;
    for (const ProductOption& copy : copies)
        result.append(copy.copyWith({.sortOrder = ++highest}));
    return result;
}

QCoro::Task<std::optional<QList<ProductOption>>> showCopyOptionsDialog(ProviderContainer& container, QWidget* context)
{
    // A guarded pointer, since the dialog belongs to the context's window and can be destroyed
    // with it while this coroutine is suspended. The pointer is therefore tested again after the
    // wait.
    QPointer<CopyOptionsDialog> dialog = new CopyOptionsDialog(container, context);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<QList<ProductOption>> copies;
    // The copies are taken out by value before the dialog is scheduled for deletion. Cancel, close
    // and a destroyed dialog leave the result without a value.
    if (dialog && outcome == QDialog::Accepted)
        copies = dialog->copies();
    if (dialog)
        dialog->deleteLater();
    co_return copies;
}

}  // namespace brelvo
