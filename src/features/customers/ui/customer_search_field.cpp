/*
 * Lets staff type a customer's name and pick from a list laid over the window. An edit goes
 * through lookAtText to startSearch, which waits a moment and runs search; its answer lands in
 * m_results, and showResults draws the list from that. Offline, the customers on account held here
 * are searched instead. A generation number, raised by each stop or start, drops answers that come
 * too late. Leaving the field ends the search and commits the typed text, unless a customer was
 * picked.
 */
#include "features/customers/ui/customer_search_field.h"

#include "common_widgets/needs_internet.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/deadline.h"
#include "core/connectivity/offline_error.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "utils/error_handlers.h"
#include "utils/http_client.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace brelvo {

namespace {

// Equal names keep the order they arrived in.
void sortedByName(QList<Customer>& customers)
{
    std::stable_sort(customers.begin(), customers.end(),
                     [](const Customer& a, const Customer& b) { return a.name < b.name; });
}

QString balanceNote(const Customer& customer)
{
    const double balance = customer.balance.value_or(0);
    if (balance > 0)
        return QStringLiteral("   %1 credit").arg(balance, 0, 'f', 2);
    if (balance < 0)
        return QStringLiteral("   Owes %1").arg(-balance, 0, 'f', 2);
    return {};
}

}  // namespace

CustomerSearchField::CustomerSearchField(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : CustomerField(parent),
      m_container(container),
      m_clock(container.read(clockProvider)),
      m_inputs(std::move(inputs)),
      m_row(new QHBoxLayout(this)),
      m_editor(new QLineEdit(this)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CustomerSearchField"); })
{
    setObjectName(QStringLiteral("customer-search-field"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    m_row->addWidget(m_editor, 1);
    m_editor->setMinimumHeight(48);
    m_editor->setText(m_inputs.text);
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    if (m_inputs.textPixelSize) {
        QFont font = m_editor->font();
        font.setPixelSize(*m_inputs.textPixelSize);
        m_editor->setFont(font);
    }
    setPrefix(m_inputs.prefix);
    setHintText(m_inputs.hintText);
    setReadOnly(m_inputs.readOnly);
    applyLook();
    // textEdited fires for typing only, not for setText or clear, so text set by the caller
    // neither searches nor counts as an edit.
    connect(m_editor, &QLineEdit::textEdited, this, &CustomerSearchField::onEdited);
    // Return commits by way of the focus loss, which eventFilter turns into a commit.
    connect(m_editor, &QLineEdit::returnPressed, m_editor, [this] { m_editor->clearFocus(); });
}

CustomerSearchField::~CustomerSearchField()
{
    m_timer.cancel();
    // Keeps a focus loss during teardown from reaching eventFilter and calling back to the owner.
    m_editor->removeEventFilter(this);
    delete m_panel.data();   // it lies over the window, not inside the field
}

// Needs two characters after trimming, and one to three digits alone are not enough: "a" and "123"
// start no search, "an", "12a" and "1234" do.
bool CustomerSearchField::shouldSearchCustomers(const QString& text)
{
    static const QRegularExpression shortNumber(QStringLiteral("^\\d{1,3}$"));
    const QString trimmed = text.trimmed();
    return trimmed.size() >= 2 && !shortNumber.match(trimmed).hasMatch();
}

void CustomerSearchField::setText(const QString& text)
{
    m_inputs.text = text;
    // The focus is checked when the timer fires, not now, so typing that began meanwhile is kept.
    // With several calls in a row the last text stands.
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
    m_inputs.suggestionsEnabled = enabled;
    if (!enabled) {
        stopSearch();
        m_results.reset();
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
    // Without this, setting the same widget again would schedule its deletion and then put it back
    // in the row.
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
            m_lastLooked = m_editor->text().trimmed();   // what is there already starts no search
        } else if (event->type() == QEvent::FocusOut
                   && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Reached for any focus loss but a popup's, so opening the context menu neither
            // commits nor closes the list. The list is put away before commit calls out to the
            // owner.
            stopSearch();
            m_results.reset();
            hideResults();
            commit();
        } else if (event->type() == QEvent::KeyPress && suggestionsShown()) {
            // The list never takes the focus: the field steers it.
            const int key = static_cast<QKeyEvent*>(event)->key();
            const int row = m_panel->currentRow();
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                // Down skips the note: with one note row and nothing highlighted (-1), max(0, 1)
                // gives row 1. Up from the first customer lands on a note or -1 and is ignored,
                // though the key is still consumed.
                const int next = key == Qt::Key_Down ? std::max(row + 1, m_noteRows) : row - 1;
                if (next >= m_noteRows && next < m_panel->count())
                    m_panel->setCurrentRow(next);
                return true;
            }
            // With no customer highlighted, Return goes on to the editor and commits the text.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row >= m_noteRows) {
                chosen(row);
                return true;
            }
            if (key == Qt::Key_Escape) {
                hideResults();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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
    if (!m_inputs.suggestionsEnabled || !m_editor->hasFocus()) {
        hideResults();
        return;
    }
    const QString trimmed = m_editor->text().trimmed();
    // The trimmed text is compared, so a trailing blank starts no new search and merely shows the
    // present results again, even after Escape hid them.
    if (trimmed != m_lastLooked) {
        m_lastLooked = trimmed;
        if (shouldSearchCustomers(trimmed)) {
            startSearch(trimmed);
            return;
        }
        stopSearch();
        m_results.reset();
    }
    showResults();
}

void CustomerSearchField::startSearch(const QString& text)
{
    stopSearch();
    // Taken after stopSearch has raised it; taken before, this search would count as overtaken by
    // itself.
    const int generation = m_generation;
    // The list found before stays while the new one is fetched.
    m_results = Results{.query = text, .customers = m_results ? m_results->customers : std::nullopt};
    showResults();
    // The delay gathers quick keystrokes into one request. Offline no request is made, so the
    // search starts at once.
    if (!m_container.read(isOnlineProvider)) {
        m_tasks.start(search(text, generation));
        return;
    }
    m_timer = m_clock.singleShot(searchDelay, [this, text, generation] { m_tasks.start(search(text, generation)); });
}

void CustomerSearchField::stopSearch()
{
    // Cancelling covers a search still waiting for its delay. One already fetching runs on, and
    // the raised generation makes it drop its answer.
    m_timer.cancel();
    ++m_generation;
}

QCoro::Task<void> CustomerSearchField::search(QString text, int generation)
{
    // The field may be gone after any wait, so this is checked after each one before a member is
    // touched.
    const CancellationToken alive = m_tasks.token();
    Results results{.query = text};
    std::exception_ptr failure;
    try {
        if (!m_container.read(isOnlineProvider))
            throw TimeoutException("offline");
        CustomersRemoteRepository& remote = m_container.read(customersRemoteRepositoryProvider);
        QCoro::Task<QList<Customer>> fetching = withDeadline(remote.fetchCustomers(text), m_clock, searchLimit);
        QList<Customer> found = co_await std::move(fetching);
        sortedByName(found);
        results.customers = std::move(found);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the failure is kept and handled below.
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    if (failure && isOfflineError(failure)) {
        QCoro::Task<QList<Customer>> reading = accountCustomersHere(text);
        results.customers = co_await std::move(reading);
        results.fromCache = true;
        if (alive.isCancelled())
            co_return;
    } else if (failure) {
        // An empty list, not an absent one: absent customers mean the search is still running and
        // would show "Searching...".
        results.customers = QList<Customer>{};
        results.failed = true;
    }
    // If "an" ran as generation 5 and "ann" began as 6, a late answer for "an" stops here.
    if (generation != m_generation)
        co_return;   // overtaken by a newer search
    m_results = std::move(results);
    showResults();
}

QCoro::Task<QList<Customer>> CustomerSearchField::accountCustomersHere(QString text)
{
    if (!m_container.read(currentSiteIdProvider))
        co_return QList<Customer>{};
    QList<Customer> all;
    try {
        QCoro::Task<QList<Customer>> reading = m_container.read(customersCachedRepositoryProvider).fetchAccountCustomers();
        all = co_await std::move(reading);
    } catch (...) {
        // A cache that can't be read counts as empty; the list still shows the note that a
        // connection is needed.
        co_return QList<Customer>{};
    }
    // From here on only locals are used, as the field may have gone during the wait.
    const QString wanted = text.toLower();
    QList<Customer> matching;
    for (const Customer& customer : all)
        if (customer.name.toLower().contains(wanted))
            matching.append(customer);
    sortedByName(matching);
    co_return matching;
}

void CustomerSearchField::showResults()
{
    if (!m_results || !m_inputs.suggestionsEnabled || !m_editor->hasFocus()) {
        hideResults();
        return;
    }
    QWidget* over = window();
    // The list belongs to the top-level window so that it can reach beyond the field, and is
    // rebuilt when the field has moved to another window.
    if (!m_panel || m_panel->parentWidget() != over) {
        delete m_panel.data();
        m_panel = new QListWidget(over);
        m_panel->setObjectName(QStringLiteral("customer-search-results"));
        // A click must leave the focus in the editor, or the focus loss would clear the results
        // before the click chose one.
        m_panel->setFocusPolicy(Qt::NoFocus);
        m_panel->setProperty("card", true);
        m_panel->setFrameShape(QFrame::StyledPanel);
        connect(m_panel, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chosen(m_panel->row(item)); });
    }
    m_panel->clear();
    m_shownCustomers.clear();
    const auto note = [this](const QString& text) {
        auto* row = new QListWidgetItem(text, m_panel);
        row->setFlags(Qt::NoItemFlags);   // a note, not a choice
    };
    const Results& results = *m_results;
    if (!results.customers)
        note(QStringLiteral("Searching..."));
    else if (results.fromCache)
        note(needsInternetText(QStringLiteral("search customers not on account")));
    else if (results.failed)
        note(QStringLiteral("Couldn't search customers just now."));
    else if (results.customers->isEmpty())
        note(QStringLiteral("No customer matches \"%1\".").arg(results.query));
    // Notes come first, so a customer's index is its row less this count: with one note, row 2 is
    // customer 1.
    m_noteRows = m_panel->count();
    for (const Customer& customer : results.customers.value_or(QList<Customer>{})) {
        new QListWidgetItem(customer.name + balanceNote(customer), m_panel);
        m_shownCustomers.append(customer);
    }
    const QPoint under = m_editor->mapTo(over, QPoint(0, m_editor->height()));
    const int rowHeight = std::max(m_panel->sizeHintForRow(0), 24);
    // Ten rows of 24 with a frame of 1 give 246; twenty would give 486, so the height stops at 360
    // and the list scrolls.
    const int height = std::min(360, rowHeight * m_panel->count() + 2 * m_panel->frameWidth() + 4);
    // Between 240 and 480 wide, but not past the window's right edge: starting at 700 in a window
    // of 800, it gets 100.
    const int width = std::min({480, std::max(m_editor->width(), 240), over->width() - under.x()});
    m_panel->setGeometry(under.x(), under.y(), width, height);
    m_panel->show();
    m_panel->raise();
}

void CustomerSearchField::hideResults()
{
    if (m_panel)
        m_panel->hide();
}

void CustomerSearchField::chosen(int row)
{
    const int index = row - m_noteRows;
    if (index < 0 || index >= m_shownCustomers.size())
        return;
    const Customer customer = m_shownCustomers.at(index);
    m_edited = false;
    picked(customer);
}

void CustomerSearchField::picked(const Customer& customer)
{
    // Cleared before clearFocus below, whose focus loss runs commit: left set, it would also
    // commit the emptied text. The callback comes last, once the field is back at rest.
    m_edited = false;
    stopSearch();
    m_results.reset();
    hideResults();
    m_editor->clear();
    m_editor->clearFocus();
    if (m_inputs.onSelected)
        m_inputs.onSelected(customer);
}

// Passing through the field without typing reports nothing, while text typed and then erased is
// reported as empty.
void CustomerSearchField::commit()
{
    if (!m_edited)
        return;
    m_edited = false;
    if (m_inputs.onCommitText)
        m_inputs.onCommitText(m_editor->text().trimmed());
}

CustomerField* makeCustomerField(ProviderContainer& container, CustomerFieldInputs inputs, QWidget* parent)
{
    return new CustomerSearchField(container, std::move(inputs), parent);
}

}  // namespace brelvo
