/*
 * Turns what staff type into a list of matching customers laid over the window, and reports one
 * outcome to the caller. A typed edit goes from onEdited() to lookAtText(), which starts a search;
 * results come back through resultsChanged() into showResults(), which builds or updates the list.
 * The rows are ordered as an optional note, the customers, a divider and the line that adds a
 * customer, so row numbers are worked out from m_noteRows and m_builtRows. A choice ends in
 * picked(), while leaving the field ends in commit(). The flag m_edited decides between them, so
 * it is cleared before anything that moves the focus.
 */
#include "features/customers/ui/customers/customer_search_field.h"

#include "base/clock_provider.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "utils/error_handlers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

// Expects a character already in lower case. An accented letter counts as a boundary, as a space
// or hyphen does.
bool customerSearchWordCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

// ---- a suggested customer

QList<CustomerNameRun> CustomerSearchRow::highlight(const QString& name, const QString& query)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Empty parts are skipped, so spaces around or between words add no word, and a blank query
    // gives the whole name back as one plain run.
    const QStringList words = query.toLower().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {CustomerNameRun{name, false}};
    const QString lower = name.toLower();
    // One mark per character of the name, so overlapping matches from several words merge. Matches
    // are found in the lower-case copy, which can be longer than the name for a few letters; the
    // bound in the marking loop keeps writes inside the list.
    QList<bool> marked(name.size(), false);
    for (const QString& word : words) {
        // For the name "Ann Hannah" and the query "an", the match at 0 is marked, while the one at
        // 5 follows an "h" and is passed over. The runs are then "An" in bold and "n Hannah"
        // plain.
        for (qsizetype at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + 1)) {
            if (at > 0 && customerSearchWordCharacter(lower.at(at - 1)))
                continue;
            for (qsizetype i = at; i < at + word.size() && i < marked.size(); ++i)
                marked[i] = true;
        }
    }
    // A new run starts where the mark changes, so neighbouring runs always differ in boldness and
    // their texts joined give the name back unchanged.
    QList<CustomerNameRun> runs;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (runs.isEmpty() || runs.last().bold != marked[i])
            runs.append(CustomerNameRun{QString(), marked[i]});
        runs.last().text.append(name.at(i));
    }
    return runs;
}

QString CustomerSearchRow::highlightMarkup(const QList<CustomerNameRun>& runs)
{
    QString markup;
    for (const CustomerNameRun& run : runs)
        markup += run.bold ? QStringLiteral("<b>") + run.text.toHtmlEscaped() + QStringLiteral("</b>")
                           : run.text.toHtmlEscaped();
    return markup;
}

// Spaces, dashes and a leading plus are dropped before counting, so "555-0 12" gives "Phone ends
// 012". A missing phone is treated like an empty one.
QString CustomerSearchRow::phoneEnding(const std::optional<QString>& phone)
{
    QString digits;
    for (const QChar c : phone.value_or(QString()))
        if (c.isDigit())
            digits.append(c);
    if (digits.size() < 3)
        return {};
    return QStringLiteral("Phone ends ") + digits.right(3);
}

QString CustomerSearchRow::balanceNote(const Customer& customer)
{
    // A customer with no balance recorded is treated as 0 and gets no note. A debt is stored as a
    // negative number and shown without its sign.
    const double balance = customer.balance.value_or(0);
    if (balance > 0)
        return QStringLiteral("%1 credit").arg(balance, 0, 'f', 2);
    if (balance < 0)
        return QStringLiteral("Owes %1").arg(-balance, 0, 'f', 2);
    return {};
}

CustomerSearchRow::CustomerSearchRow(const Customer& customer, const QString& query, QWidget* parent)
    : QWidget(parent), m_name(new QLabel), m_phone(new QLabel), m_balance(new QLabel)
{
    setObjectName(QStringLiteral("customer-search-row"));
    setAttribute(Qt::WA_TransparentForMouseEvents);   // the list's row takes the press
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    row->addWidget(new IconView(posIcon(PosIcon::person), 20));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_name->setObjectName(QStringLiteral("customer-search-name"));
    m_name->setTextFormat(Qt::RichText);  // built from escaped text: a name never reads as markup
    m_name->setWordWrap(true);            // a long name takes a second line rather than being cut
    setTextRole(m_name, TextRole::bodyLarge);
    lines->addWidget(m_name);
    m_phone->setObjectName(QStringLiteral("customer-search-phone"));
    m_phone->setTextFormat(Qt::PlainText);
    setTextRole(m_phone, TextRole::bodySmall, TextTone::muted);
    lines->addWidget(m_phone);
    row->addLayout(lines, 1);
    m_balance->setObjectName(QStringLiteral("customer-search-balance"));
    m_balance->setTextFormat(Qt::PlainText);
    // No text role is given here because it depends on the sign of the balance; set() chooses it.
    row->addWidget(m_balance);
    set(customer, query);
}

// Runs for a new row and again for a kept one, so it resets every label, including hiding those
// that have nothing to show. Hidden labels take no room in the layout, which matters to fillRow(),
// as it measures the row's height right after this call.
void CustomerSearchRow::set(const Customer& customer, const QString& query)
{
    m_name->setText(highlightMarkup(highlight(customer.name, query)));
    const QString ending = phoneEnding(customer.phone);
    m_phone->setText(ending);
    m_phone->setVisible(!ending.isEmpty());
    const QString note = balanceNote(customer);
    m_balance->setText(note);
    m_balance->setVisible(!note.isEmpty());
    if (!note.isEmpty())
        setTextRole(m_balance, TextRole::labelMedium,
                    customer.balance.value_or(0) > 0 ? TextTone::statusPass : TextTone::statusFail);
    m_plain = note.isEmpty() ? customer.name : customer.name + QStringLiteral("   ") + note;
    setAccessibleName(m_plain);
}

// ---- the field

CustomerSearchField::CustomerSearchField(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : CustomerField(parent),
      m_container(container),
      m_clock(container.read(clockProvider)),
      m_inputs(std::move(inputs)),
      m_row(new QHBoxLayout(this)),
      m_editor(new QLineEdit(this)),
      m_search(container, *this),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CustomerSearchField"); })
{
    setObjectName(QStringLiteral("customer-search-field"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    m_row->addWidget(m_editor, 1);
    m_editor->setMinimumHeight(48);
    // Else a hint longer than a narrow field ends in an ellipsis (the line edit elides it itself).
    m_editor->setProperty("elides", !m_inputs.hintFits);
    m_editor->setText(m_inputs.text);
    m_editor->installEventFilter(this);
    // Focus given to the field as a whole lands in the editor, where the event filter sees it.
    setFocusProxy(m_editor);
    sizeText();
    // This signal also comes for text set by code, so the font follows setText() and clear() as
    // well as typing.
    connect(m_editor, &QLineEdit::textChanged, this, [this] { sizeText(); });
    setPrefix(m_inputs.prefix);
    setHintText(m_inputs.hintText);
    setReadOnly(m_inputs.readOnly);
    applyLook();
    // Unlike textChanged, this signal comes just for edits by the user. Text put in by the caller
    // therefore neither starts a search nor marks the field as edited.
    connect(m_editor, &QLineEdit::textEdited, this, &CustomerSearchField::onEdited);
    // Return without a highlighted row gives up the focus, and the focus-out branch of the event
    // filter then commits the text. With a row highlighted the filter takes the key first and this
    // is not reached.
    connect(m_editor, &QLineEdit::returnPressed, m_editor, [this] { m_editor->clearFocus(); });
}

CustomerSearchField::~CustomerSearchField()
{
    // The editor is a child and is deleted after this object's own members are gone. A focus-out
    // sent to it by then must not reach the filter, which uses them.
    m_editor->removeEventFilter(this);
    delete m_panel.data();   // it lies over the window, not inside the field
}

void CustomerSearchField::setText(const QString& text)
{
    m_inputs.text = text;
    // The focus is checked when the timer fires, not when the caller asks. A text turned down at
    // that moment is not tried again here. The timer is tied to this object, so it does nothing
    // once the field is gone.
    QTimer::singleShot(0, this, [this, text] {
        if (!m_editor->hasFocus() && m_editor->text() != text)
            m_editor->setText(text);
    });
}

void CustomerSearchField::setHintText(const std::optional<QString>& hint)
{
    m_inputs.hintText = hint;
    m_editor->setPlaceholderText(hint.value_or(QString()));
}

void CustomerSearchField::setSuggestionsEnabled(bool enabled)
{
    // Turning suggestions on starts no search by itself; the next edit does.
    m_inputs.suggestionsEnabled = enabled;
    if (!enabled) {
        m_search.clear();
        hideResults();
    }
}

void CustomerSearchField::setReadOnly(bool readOnly)
{
    m_inputs.readOnly = readOnly;
    m_editor->setReadOnly(readOnly);
}

void CustomerSearchField::setPrefix(QWidget* prefix)
{
    // Passing the current prefix again must stop here, or the widget still in use would be
    // deleted. The field owns the prefix, and a replaced one is deleted later from the event loop,
    // so it can be replaced from within its own signal.
    if (m_prefix == prefix)
        return;
    if (m_prefix)
        m_prefix->deleteLater();
    m_prefix = prefix;
    if (m_prefix)
        m_row->insertWidget(0, m_prefix);
}

bool CustomerSearchField::suggestionsShown() const
{
    return m_panel && m_panel->isVisible();
}

bool CustomerSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn) {
            // lookAtText() compares against this, so an edit that changes nothing but outer spaces
            // does not search for the text that was there on entry.
            m_lastLooked = m_editor->text().trimmed();   // what is there already starts no search
        } else if (event->type() == QEvent::FocusOut
                   && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            m_search.clear();
            hideResults();
            commit();
        } else if (event->type() == QEvent::KeyPress && suggestionsShown()) {
            // The list never takes the focus: the field steers it.
            const int key = static_cast<QKeyEvent*>(event)->key();
            // With a note and two customers the rows are note 0, customers 1 and 2, divider 3 and
            // new customer 4. Down from no row tries 0 and lands on 1; Down from 2 skips 3 and
            // lands on 4. Up from 1 finds no choice above and leaves the highlight where it is.
            const int row = m_panel->currentRow();
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                const int step = key == Qt::Key_Down ? 1 : -1;
                int next = row < 0 && step > 0 ? 0 : row + step;
                while (next >= 0 && next < m_panel->count() && !isChoice(next))
                    next += step;
                if (next >= 0 && next < m_panel->count())
                    m_panel->setCurrentRow(next);
                return true;
            }
            // Without a highlighted choice the key goes on to the editor, whose returnPressed
            // signal commits the text as typed.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isChoice(row)) {
                chosen(row);
                return true;
            }
            // Closes the list but keeps the text and its edited state. The key is consumed, so a
            // dialog around the field does not take it as a cancel.
            if (key == Qt::Key_Escape) {
                hideResults();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerSearchField::sizeText()
{
    std::optional<int> pixels = m_inputs.textPixelSize;
    if (m_inputs.hintRole && m_editor->text().isEmpty())
        pixels = styleOf(*m_inputs.hintRole).pixelSize;
    // With no size to apply, or the right one already set, the font is left alone; this runs on
    // each change of text.
    if (!pixels || m_editor->font().pixelSize() == *pixels)
        return;
    QFont font = m_editor->font();
    font.setPixelSize(*pixels);
    m_editor->setFont(font);
}

void CustomerSearchField::applyLook()
{
    // The theme's sheet draws it: no outline, the accent underline while focused.
    m_editor->setProperty("underline", m_inputs.underlineOnly);
}

void CustomerSearchField::onEdited()
{
    m_edited = true;
    lookAtText();
}

void CustomerSearchField::lookAtText()
{
    // Returns before m_lastLooked is updated, so text typed while suggestions are off is still new
    // to the first edit after they come on.
    if (!m_inputs.suggestionsEnabled || !m_editor->hasFocus()) {
        hideResults();
        return;
    }
    const QString trimmed = m_editor->text().trimmed();
    // "ann" and "ann " are the same text once trimmed, so typing the space starts no second search
    // and shows what is already known.
    if (trimmed != m_lastLooked) {
        m_lastLooked = trimmed;
        if (shouldSearchCustomers(trimmed)) {
            m_search.start(trimmed);
            return;
        }
        m_search.clear();
    }
    showResults();
}

void CustomerSearchField::showResults()
{
    const std::optional<CustomerSearchResults>& results = m_search.results();
    // Results can arrive after staff have left the field or suggestions were turned off, so the
    // conditions are checked again here.
    if (!results || !m_inputs.suggestionsEnabled || !m_editor->hasFocus()) {
        hideResults();
        return;
    }
    const CustomerSuggestionsView view = CustomerSuggestionsView::of(*results);
    QWidget* over = window();
    // The panel is a child of the window so that it can reach beyond the field's own edges. If the
    // field has moved to another window, the panel is made anew there.
    if (!m_panel || m_panel->parentWidget() != over) {
        delete m_panel.data();
        m_panel = new QListWidget(over);
        m_panel->setObjectName(QStringLiteral("customer-search-results"));
        m_panel->setFocusPolicy(Qt::NoFocus);
        m_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_panel->setProperty("card", true);
        m_panel->setFrameShape(QFrame::StyledPanel);
        connect(m_panel, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chosen(m_panel->row(item)); });
        connect(m_panel->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (m_builtRows < m_shownCustomers.size() && value >= m_panel->verticalScrollBar()->maximum() - 48)
                buildMoreRows();
        });
        // A new panel has no note or customer rows, so the counts start over. The divider and the
        // new-customer line added next stay last for the panel's life; other rows are inserted
        // above them, which is why they can be found by counting back from the end.
        m_noteRows = 0;
        m_builtRows = 0;
        auto* divider = new QListWidgetItem(m_panel);
        divider->setFlags(Qt::NoItemFlags);
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        m_panel->setItemWidget(divider, rule);
        new QListWidgetItem(posIcon(PosIcon::personAdd), QString(), m_panel);
    }
    const QPoint under = m_editor->mapTo(over, QPoint(0, m_editor->height()));
    // At least 240 and at most 480 wide, but never past the window's right edge. An editor 180
    // wide gives 240, or 200 if it starts at 300 in a window of 500.
    const int width = std::min({480, std::max(m_editor->width(), 240), over->width() - under.x()});
    const int rowWidth = width - 2 * m_panel->frameWidth() - 2;
    // Rows take the viewport's width as they are added: the panel has its width first.
    m_panel->setGeometry(under.x(), under.y(), width, std::max(m_panel->height(), 120));
    // The note comes before the customer rows are matched, because their positions are offset by
    // m_noteRows. Likewise m_rowWidth, m_shownQuery and m_shownCustomers must be set before
    // keepRows(), which builds rows from them.
    showNote(view);
    m_rowWidth = rowWidth;
    // A new query starts again at one page; the same one read again keeps what was scrolled to.
    const qsizetype page = m_shownQuery == results->query ? std::max(m_builtRows, rowsPerPage) : rowsPerPage;
    m_shownQuery = results->query;
    m_shownCustomers = view.customers;
    keepRows(std::min(m_shownCustomers.size(), page));
    QListWidgetItem* divider = m_panel->item(m_panel->count() - 2);
    divider->setSizeHint(QSize(rowWidth, 1));
    QListWidgetItem* add = m_panel->item(m_panel->count() - 1);
    add->setText(view.newCustomer);
    add->setData(Qt::AccessibleTextRole, add->text());
    add->setSizeHint(QSize(rowWidth, 48));
    // A note of 24, two customers of 48, the divider of 1 and the last line of 48 make 169. With a
    // frame of 1 on each side the panel is 175 high; beyond 360 it scrolls.
    int rowsHeight = 0;
    for (int row = 0; row < m_panel->count(); ++row)
        rowsHeight += std::max(m_panel->sizeHintForRow(row), row == m_newCustomerRow - 1 ? 1 : 24);
    const int height = std::min(360, rowsHeight + 2 * m_panel->frameWidth() + 4);
    m_panel->setGeometry(under.x(), under.y(), width, height);
    m_panel->show();
    m_panel->raise();
}

// Adding or removing the note shifts all rows below it by one, and m_newCustomerRow is out of date
// until keepRows() has run. A note already there is reused when its kind changes.
void CustomerSearchField::showNote(const CustomerSuggestionsView& view)
{
    if (view.note == CustomerSuggestionsView::Note::none) {
        // takeItem() hands the item over without deleting it, so the caller must.
        if (m_noteRows > 0)
            delete m_panel->takeItem(0);
        m_noteRows = 0;
        return;
    }
    if (m_noteRows == 0) {
        auto* row = new QListWidgetItem;
        row->setFlags(Qt::NoItemFlags);  // a note, not a choice
        m_panel->insertItem(0, row);
        m_noteRows = 1;
    }
    QListWidgetItem* row = m_panel->item(0);
    switch (view.note) {
    case CustomerSuggestionsView::Note::none: break;
    case CustomerSuggestionsView::Note::searching: row->setIcon(posIcon(PosIcon::hourglass)); break;
    case CustomerSuggestionsView::Note::offline: row->setIcon(posIcon(PosIcon::cloudOff)); break;
    case CustomerSuggestionsView::Note::failed: row->setIcon(posIcon(PosIcon::errorOutline)); break;
    case CustomerSuggestionsView::Note::noMatch: row->setIcon(posIcon(PosIcon::searchOff)); break;
    }
    row->setText(view.note == CustomerSuggestionsView::Note::offline ? needsInternetText(view.noteText)
                                                                     : view.noteText);
}

// Each customer still found keeps its row while the list narrows, so the row under a finger or
// the arrow keys stays the same; rows of customers no longer found go, new ones come in place.
void CustomerSearchField::keepRows(qsizetype wanted)
{
    QSet<QString> ids;
    for (qsizetype at = 0; at < wanted; ++at)
        ids.insert(m_shownCustomers.at(at).id);
    const auto idAt = [this](qsizetype at) {
        return m_panel->item(int(m_noteRows + at))->data(Qt::UserRole).toString();
    };
    // Inserting and removing rows moves the scroll bar, whose handler calls buildMoreRows(). That
    // must not add rows while the built ones only partly match the new customers.
    m_keepingRows = true;
    // Goes from the end, so removing a row does not shift those still to be checked.
    for (qsizetype at = m_builtRows - 1; at >= 0; --at) {
        if (!ids.contains(idAt(at))) {
            delete m_panel->takeItem(int(m_noteRows + at));
            --m_builtRows;
        }
    }
    // Before each step, the rows above `at` already match the new order. Going from A, B, C to C,
    // A, the pass above removes B. At 0 the row is A but C is wanted, so the later C row is
    // deleted and made again at 0; at 1 the A row fits and is just refilled.
    for (qsizetype at = 0; at < wanted; ++at) {
        const Customer& customer = m_shownCustomers.at(at);
        if (at < m_builtRows && idAt(at) == customer.id) {
            fillRow(m_panel->item(int(m_noteRows + at)), customer);
            continue;
        }
        // Found again in another place: its row is made again here.
        for (qsizetype later = at + 1; later < m_builtRows; ++later) {
            if (idAt(later) == customer.id) {
                delete m_panel->takeItem(int(m_noteRows + later));
                --m_builtRows;
                break;
            }
        }
        addRow(at);
    }
    m_keepingRows = false;
    // The extra one is the divider: 1 note and 2 customers put the last line at row 4.
    m_newCustomerRow = int(m_noteRows + m_builtRows + 1);
}

void CustomerSearchField::buildMoreRows()
{
    // Rows are widgets: a short query over a large shop matches thousands, so they are made a
    // page at a time as the list scrolls, never all while staff type.
    if (m_keepingRows)
        return;
    // For 120 matches the rows grow from 50 to 100 and then to 120.
    const qsizetype upTo = std::min(m_shownCustomers.size(), m_builtRows + rowsPerPage);
    // The count is read afresh on each round, since an insert can scroll the list and bring
    // control back into this method.
    while (m_builtRows < upTo)
        addRow(m_builtRows);
    m_newCustomerRow = int(m_noteRows + m_builtRows + 1);
}

void CustomerSearchField::addRow(qsizetype at)
{
    // Counted before the insert, which can move the scroll bar and call for more rows.
    ++m_builtRows;
    const Customer& customer = m_shownCustomers.at(at);
    auto* item = new QListWidgetItem;
    // keepRows() recognises a row by this id when new results come.
    item->setData(Qt::UserRole, customer.id);
    // The item must be in the list before a widget can be set on it. The list then owns the widget
    // and deletes it along with the item.
    m_panel->insertItem(int(m_noteRows + at), item);
    auto* row = new CustomerSearchRow(customer, m_shownQuery);
    row->setFixedWidth(m_rowWidth);
    m_panel->setItemWidget(item, row);
    fillRow(item, customer);
}

void CustomerSearchField::fillRow(QListWidgetItem* item, const Customer& customer)
{
    // Valid for customer rows alone: addRow() gives them this widget, while the divider holds a
    // plain frame and the note none.
    auto* row = static_cast<CustomerSearchRow*>(m_panel->itemWidget(item));
    row->set(customer, m_shownQuery);
    row->setFixedWidth(m_rowWidth);
    item->setData(Qt::AccessibleTextRole, row->plainText());
    // The height is taken at the row's fixed width, so a name that wraps makes the row taller; 48
    // is the least.
    item->setSizeHint(QSize(m_rowWidth, std::max(row->heightForWidth(m_rowWidth), 48)));
}

void CustomerSearchField::hideResults()
{
    // The rows are kept, so the next results can reuse them.
    if (m_panel)
        m_panel->hide();
}

bool CustomerSearchField::isChoice(int row) const
{
    // Leaves out the note and the divider. With one note and two customers, rows 1, 2 and 4 are
    // choices.
    return row == m_newCustomerRow || (row >= m_noteRows && row - m_noteRows < m_builtRows);
}

void CustomerSearchField::chosen(int row)
{
    if (row == m_newCustomerRow && m_search.results()) {
        // Cleared before the dialog opens, because the focus it takes from the editor would
        // otherwise make commit() send the text.
        m_edited = false;
        m_tasks.start(addNewCustomer(m_search.results()->query));
        return;
    }
    const int index = row - m_noteRows;
    // The note gives a negative index and the divider one equal to m_builtRows, so neither picks a
    // customer.
    if (index < 0 || index >= m_builtRows)
        return;
    // A copy, because the caller's handler may lead to new results that replace m_shownCustomers
    // while the customer is still in use.
    const Customer customer = m_shownCustomers.at(index);
    m_edited = false;
    picked(customer);
}

// Takes the text by value: it comes from the search results, which are cleared before the text is
// used.
QCoro::Task<void> CustomerSearchField::addNewCustomer(QString text)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    m_search.clear();
    hideResults();
    // Text already typed goes into the new customer, so the dialog starts at the phone; without
    // any it starts at the name.
    const CustomerProfileField first = text.isEmpty() ? CustomerProfileField::name : CustomerProfileField::phone;
    const std::optional<Customer> saved =
        co_await showCustomerQuickEditDialog(container, this, first,
                                             Customer::create(text, container.read(clockProvider)),
                                             m_inputs.phoneRequiredMessage, QStringLiteral("New customer"), true);
    // The field may have gone while the dialog was open, so this check stands before any use of a
    // member.
    if (alive.isCancelled())
        co_return;
    if (saved) {
        picked(*saved);
        co_return;
    }
    // After a cancelled dialog the text still counts as typed. commit() would not send it, as
    // chosen() has cleared the edited mark.
    if (m_inputs.onCommitText)
        m_inputs.onCommitText(text);
}

void CustomerSearchField::picked(const Customer& customer)
{
    // Must come before clearFocus(), whose focus-out runs commit(); otherwise the caller would get
    // an empty text as well as the customer. The handler is called last, when the field is already
    // back to its empty state.
    m_edited = false;
    m_search.clear();
    hideResults();
    m_editor->clear();
    m_editor->clearFocus();
    if (m_inputs.onSelected)
        m_inputs.onSelected(customer);
}

void CustomerSearchField::commit()
{
    if (!m_edited)
        return;
    // Cleared before the handler runs, so a focus change caused by it does not commit the same
    // edit twice. A field that staff emptied does commit, with an empty text.
    m_edited = false;
    if (m_inputs.onCommitText)
        m_inputs.onCommitText(m_editor->text().trimmed());
}

CustomerField* makeCustomerField(ProviderContainer& container, CustomerFieldInputs inputs, QWidget* parent)
{
    return new CustomerSearchField(container, std::move(inputs), parent);
}

}  // namespace brelvo
