/*
 * Shows a chat in which a typed question goes to the reporting controller and the answers come
 * back as bubbles, Markdown and data tables. Control runs in a ring: the composer's key handler or
 * the send button calls send(), which passes the text to the controller, and the controller's new
 * state reaches show(), which updates the list and enables or disables the input. The screen keeps
 * a copy of the entries it has drawn, so show() can compare them with the next state. Cell text is
 * made in one function for both the table and the copied CSV.
 */
#include "features/ai/ui/reporting/reporting_chat_screen.h"
#include "features/ai/ui/reporting/reporting_chat_hooks.h"

#include "common_widgets/chat_bubble.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/app_tasks.h"
#include "features/ai/services/reporting_chat_controller.h"
#include "features/ai/ui/ai_widgets.h"
#include "utils/csv_text.h"
#include "utils/error_handlers.h"
#include "utils/ordered_json.h"
#include "utils/string_extensions.h"
#include "utils/url_opener_provider.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

const QString kThinking = QStringLiteral("Thinking\u2026");
const QString kAsk = QStringLiteral("Ask about your sales\u2026");

// A chat bubble, named for the tests by who speaks.
ChatBubble* bubbleOf(bool fromUser)
{
    auto* bubble = new ChatBubble(fromUser);
    bubble->setObjectName(fromUser ? "userBubble" : "answerBubble");
    return bubble;
}

// The child gets 4 parts of the row and the empty side `stretch` parts. With the default of 1, a
// 500 px row gives the child about 400 px; with 0 the child takes the whole row.
QWidget* aligned(QWidget* child, bool right, int stretch = 1)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (right)
        layout->addStretch(stretch);
    layout->addWidget(child, 4);
    if (!right)
        layout->addStretch(stretch);
    return row;
}

QWidget* userBubble(const QString& text)
{
    auto* bubble = bubbleOf(true);
    auto* layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(14, 10, 14, 10);
    QLabel* label = ai::wrappedLabel(text, TextRole::bodyLarge, TextTone::onAccent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return aligned(bubble, true);
}

QWidget* welcomeBanner(ChatComposerBox* composer)
{
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("reportingWelcome"));
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, 32, 0, 16);
    column->setSpacing(10);
    column->addWidget(new IconView(ai::glyphIcon(ai::glyph::insights, TextTone::accent), 44), 0, Qt::AlignHCenter);
    QLabel* title = ai::wrappedLabel(QStringLiteral("Ask your sales data"), TextRole::titleLarge, TextTone::ink);
    QLabel* text = ai::wrappedLabel(QStringLiteral("Ask a question about your sales and get an answer with the numbers."),
                                    TextRole::bodyLarge, TextTone::muted);
    for (QLabel* label : {title, text}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    auto* chips = new QVBoxLayout;
    chips->setSpacing(8);
    for (const QString& suggestion : {QStringLiteral("Top 10 sellers by revenue last month"),
                                      QStringLiteral("Daily sales for the last 2 weeks"),
                                      QStringLiteral("What did discounts cost this year?")}) {
        auto* chip = new QPushButton(suggestion);
        chip->setObjectName(QStringLiteral("reportingSuggestion"));
        chip->setProperty("variant", "outlined");
        chip->setMinimumHeight(48);
        setTextRole(chip, TextRole::labelLarge, TextTone::ink);
        // A chip fills the composer but does not send, so the suggestion can be edited first. The
        // composer is the connection's context, which ends the connection when the composer is
        // destroyed.
        QObject::connect(chip, &QPushButton::clicked, composer, [composer, suggestion] {
            composer->setPlainText(suggestion);
            composer->moveCursor(QTextCursor::End);
            composer->setFocus();
        });
        chips->addWidget(chip, 0, Qt::AlignHCenter);
    }
    column->addLayout(chips);
    return banner;
}

}  // namespace

QString reportingCellText(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    // Texts must leave before the JSON step, which would put quotes round them: Tea would show as
    // "Tea".
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(compactJson(value));
}

// `columns` decides both which keys appear and their order, as QJsonObject itself sorts its keys.
// A row without one of the keys still gets an empty cell, so later cells stay under their headers:
// columns name and total with the row {"total": 5} give ",5".
QString reportingCsv(const QStringList& columns, const QList<QJsonObject>& rows)
{
    QStringList header;
    for (const QString& column : columns)
        header.push_back(spreadsheetTextCell(column));
    QString csv = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const QJsonObject& row : rows) {
        QStringList cells;
        for (const QString& column : columns) {
            // A text from the shop's data (a product name) may begin like a formula; a number never runs.
            const QJsonValue value = row.value(column);
            // Values other than texts pass through csvCell too, because a nested array or object
            // becomes JSON with commas and quotes in it.
            cells.push_back(value.isString() ? spreadsheetTextCell(value.toString())
                                             : csvCell(reportingCellText(value)));
        }
        csv += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

void QuestionHistory::add(const QString& question)
{
    // The empty test comes first, since last() needs at least one element. A repeated question is
    // not stored twice, but the cursor and the unsent text below are reset all the same.
    if (m_questions.isEmpty() || m_questions.last() != question)
        m_questions.push_back(question);
    m_cursor = m_questions.size();
    m_unsent.clear();
}

// With A and B stored and "dr" typed, the cursor starts at 2. Step -1 saves "dr" and gives B, the
// next gives A, and a third changes nothing. Step +1 then gives B, and another gives "dr" back.
std::optional<QString> QuestionHistory::recall(int step, const QString& composerText)
{
    if (m_questions.isEmpty())
        return std::nullopt;
    // A cursor equal to the size stands for the unsent text. That text is saved just when leaving
    // this position, so changes made to a recalled question are dropped on the next step.
    if (m_cursor == m_questions.size()) {
        if (step > 0)
            return std::nullopt;
        m_unsent = composerText;
    }
    // The upper bound is the size and not the last index, because the place past the end holds the
    // unsent text.
    const qsizetype next = std::clamp<qsizetype>(m_cursor + step, 0, m_questions.size());
    if (next == m_cursor)
        return std::nullopt;
    m_cursor = next;
    return m_cursor == m_questions.size() ? m_unsent : m_questions[m_cursor];
}

MarkdownView::MarkdownView(const QString& markdown, std::function<void(const QString&)> openLink, QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("answerMarkdown"));
    // With both settings off QTextBrowser neither loads a clicked link into itself nor hands it to
    // the desktop; it still emits anchorClicked, which is handled below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widget is made as tall as its document, so scrolling is left to the message list around
    // it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    viewport()->setAutoFillBackground(false);
    setProperty("clear", true);
    setTextRole(this, TextRole::bodyLarge, TextTone::ink);
    document()->setDocumentMargin(0);
    document()->setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                      QTextDocument::MarkdownNoHTML));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A relative link has no scheme and so does nothing, as do mailto: and file: links. An empty
    // `openLink` is allowed and turns links off.
    connect(this, &QTextBrowser::anchorClicked, this, [openLink = std::move(openLink)](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (openLink && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            openLink(url.toString());
    });
}

// The document asks here for each image it lays out. The base version would look the name up as a
// file or resource; the empty value stops that.
QVariant MarkdownView::loadResource(int, const QUrl&)
{
    return {};
}

// Measures by laying out the live document at `width`, then restores the old text width so that
// asking for a height doesn't reflow the text on screen. The height is rounded up and given 2 px
// to spare: 80.3 becomes 83.
int MarkdownView::heightForWidth(int width) const
{
    QTextDocument* doc = document();
    const qreal before = doc->textWidth();
    doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height()));
    doc->setTextWidth(before);
    return height + 2;
}

QSize MarkdownView::sizeHint() const
{
    // The floor of 200 px keeps a very narrow width from producing an extremely tall hint.
    const int width = std::max(200, this->width());
    return {width, heightForWidth(width)};
}

// Setting the height causes another resize event. That one has the same width and so finds the
// same height, and the comparison below ends the cycle.
void MarkdownView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    const int height = heightForWidth(viewport()->width());
    if (height != this->height())
        setFixedHeight(height);
}

ReportingDataSection::ReportingDataSection(ReportingRows rows, QWidget* parent)
    : QWidget(parent), m_rows(std::move(rows.rows)), m_columns(std::move(rows.columns))
{
    setObjectName(QStringLiteral("reportingData"));
    // Counted from the member, since the parameter's list has already been moved out.
    const qsizetype count = m_rows.size();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_header = new QToolButton;
    m_header->setObjectName(QStringLiteral("reportingDataHeader"));
    m_header->setText(count == 1 ? QStringLiteral("Data (1 row)") : QStringLiteral("Data (%1 rows)").arg(count));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setIcon(posIcon(PosIcon::expandMore, TextTone::ink));
    m_header->setAutoRaise(true);
    m_header->setMinimumHeight(48);
    setTextRole(m_header, TextRole::labelLarge, TextTone::ink);
    column->addWidget(m_header, 0, Qt::AlignLeft);

    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    auto* copy = new QPushButton(posIcon(PosIcon::copy, TextTone::accent), QStringLiteral("Copy CSV"));
    copy->setObjectName(QStringLiteral("reportingCopyCsv"));
    copy->setProperty("variant", "text");
    copy->setMinimumHeight(48);
    setTextRole(copy, TextRole::labelLarge, TextTone::accent);
    body->addWidget(copy, 0, Qt::AlignRight);
    setupTable(body);
    // With exactly 100 rows there is no note and m_note stays null, so callers of note() must
    // allow for that. With 250 rows it reads "Showing first 100 of 250 rows (Copy CSV for all)".
    if (count > kShownRows) {
        m_note = ai::wrappedLabel(
            QStringLiteral("Showing first %1 of %2 rows (Copy CSV for all)").arg(kShownRows).arg(count),
            TextRole::bodySmall, TextTone::muted);
        m_note->setObjectName(QStringLiteral("reportingDataNote"));
        body->addWidget(m_note);
    }
    column->addWidget(m_body);
    setExpanded(false);
    // isHidden() tells whether the body itself was closed. isVisible() would also be false
    // whenever a parent is hidden, and so can't stand for the panel's state.
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(m_body->isHidden()); });
    connect(copy, &QPushButton::clicked, this, &ReportingDataSection::copyCsv);
}

void ReportingDataSection::setupTable(QVBoxLayout* body)
{
    const int shown = int(std::min<qsizetype>(m_rows.size(), kShownRows));
    m_table = new QTableWidget(shown, int(m_columns.size()));
    m_table->setObjectName(QStringLiteral("reportingTable"));
    m_table->setHorizontalHeaderLabels(m_columns);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont bold = m_table->horizontalHeader()->font();
    bold.setBold(true);
    m_table->horizontalHeader()->setFont(bold);
    for (int row = 0; row < shown; ++row) {
        for (int col = 0; col < m_columns.size(); ++col) {
            const QJsonValue value = m_rows[row].value(m_columns[col]);
            auto* item = new QTableWidgetItem(reportingCellText(value));
            // Numbers are set to the right so that their digits can be compared down a column; a
            // number stored as a text stays on the left.
            if (value.isDouble())
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, col, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();
    // The fixed height must hold all shown rows, because the vertical scroll bar is off and a row
    // beyond it would be out of sight. Room for the horizontal bar is always included. The row
    // heights are read after resizeRowsToContents(), which sets them.
    int height = m_table->horizontalHeader()->height() + 4 + m_table->horizontalScrollBar()->sizeHint().height();
    for (int row = 0; row < shown; ++row)
        height += m_table->rowHeight(row);
    m_table->setFixedHeight(height);
    body->addWidget(m_table);
}

void ReportingDataSection::setExpanded(bool expanded)
{
    m_body->setVisible(expanded);
    m_header->setIcon(posIcon(expanded ? PosIcon::expandLess : PosIcon::expandMore, TextTone::ink));
}

void ReportingDataSection::copyCsv()
{
    // Takes m_rows and not the table, which stops at kShownRows.
    QApplication::clipboard()->setText(reportingCsv(m_columns, m_rows));
    SnackBar::showOn(this, QStringLiteral("Copied ") + countOf(m_rows.size(), QStringLiteral("row"))
                               + QStringLiteral(" as CSV"));
}

ChatComposerBox::ChatComposerBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("reportingComposer"));
    // Tab moves on to the next control and does not put a tab character in the question.
    setTabChangesFocus(true);
    setTextRole(this, TextRole::bodyLarge, TextTone::ink);
    connect(this, &QPlainTextEdit::textChanged, this, &ChatComposerBox::fitLines);
    // No textChanged has come yet, so the first height is set by hand, after the text role whose
    // font it measures.
    fitLines();
}

void ChatComposerBox::fitLines()
{
    const int lineHeight = fontMetrics().lineSpacing();
    // QPlainTextEdit's document gives its height in lines, not pixels, which is why it can be
    // clamped to 1 to 4 and multiplied. With 20 px lines, a document margin of 4 and no widget
    // margins, one line needs 32 and gets the minimum of 48, three get 72, and nine get 92 and
    // scroll.
    const int lines = std::clamp(int(document()->size().height()), 1, 4);
    const QMargins margins = contentsMargins();
    setFixedHeight(std::max(48, lines * lineHeight + int(document()->documentMargin() * 2) + margins.top() +
                                    margins.bottom() + 4));
}

void ChatComposerBox::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier and must count as unmodified.
    // Shift+Enter does not, so it falls through to the base class and starts a new line.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const QTextCursor cursor = textCursor();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        if (onSubmit)
            onSubmit();
        return;
    }
    // The arrows reach the history just at the very start or end of the text; elsewhere they move
    // the cursor as usual. With a selection they also keep their normal work.
    if (plain && !cursor.hasSelection() && onRecall) {
        if (event->key() == Qt::Key_Up && cursor.position() == 0) {
            onRecall(-1);
            return;
        }
        if (event->key() == Qt::Key_Down && cursor.position() == toPlainText().size()) {
            onRecall(1);
            return;
        }
    }
    // Kept as a number, because a QTextCursor copy shifts along when the document is edited. If Up
    // leaves the cursor at 3, it jumps to 0 below, and the next Up calls onRecall(-1).
    const int before = cursor.position();
    QPlainTextEdit::keyPressEvent(event);
    // On the first or last line the arrows go to the text's start or end, so the next press
    // reaches the history.
    if (plain && textCursor().position() == before && !textCursor().hasSelection()) {
        if (event->key() == Qt::Key_Up)
            moveCursor(QTextCursor::Start);
        else if (event->key() == Qt::Key_Down)
            moveCursor(QTextCursor::End);
    }
}

ReportingChatScreen::ReportingChatScreen(ProviderContainer& container, std::function<void(const QString&)> openLink,
                                         QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_openLink(std::move(openLink)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "ReportingChatScreen"); })
{
    setObjectName(QStringLiteral("ReportingChatScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scroll = ai::clearScrollArea(QStringLiteral("reportingMessages"), Qt::Vertical);
    m_messages = new QWidget;
    m_list = new QVBoxLayout(m_messages);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(12);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(m_messages);
    // The stretch takes the spare height, so a short chat stays at the top and its bubbles are not
    // pulled apart.
    holderColumn->addStretch(1);
    m_center = new ResponsiveCenter(holder, 760, QMargins(16, 16, 16, 16));
    m_scroll->setWidget(m_center);
    layout->addWidget(m_scroll, 1);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("rule", true);
    layout->addWidget(rule);
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    m_composer = new ChatComposerBox;
    m_send = new ChatSendButton;
    m_send->setObjectName(QStringLiteral("reportingSend"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setFixedSize(48, 48);
    barRow->addWidget(m_composer, 1);
    barRow->addWidget(m_send, 0, Qt::AlignBottom);
    layout->addWidget(new ResponsiveCenter(bar, 760, QMargins(16, 8, 16, 8)));

    // The banner's chips need the composer, so it is built after it. It takes index 0 of the list
    // and the thinking row comes last; show() relies on this when it inserts entries between them.
    m_welcome = welcomeBanner(m_composer);
    m_list->addWidget(m_welcome);
    auto* thinking = bubbleOf(false);
    // Replaces the name given by bubbleOf(), so a search for answer bubbles does not find this
    // one.
    thinking->setObjectName(QStringLiteral("reportingThinking"));
    auto* thinkingRow = new QHBoxLayout(thinking);
    thinkingRow->setContentsMargins(14, 10, 14, 10);
    thinkingRow->addWidget(new ProgressSpinner(20));
    thinkingRow->addWidget(
        ai::wrappedLabel(QStringLiteral("Crunching the numbers\u2026"), TextRole::bodyLarge, TextTone::ink), 1);
    m_thinking = aligned(thinking, false);
    m_list->addWidget(m_thinking);

    m_composer->onSubmit = [this] { send(); };
    m_composer->onRecall = [this](int step) { recall(step); };
    connect(m_send, &QToolButton::clicked, this, &ReportingChatScreen::send);
    // Watching starts last, because show() uses the welcome banner, the thinking row, the composer
    // and the send button.
    m_consumer.watch(reportingChatControllerProvider, [this](const ReportingChatState& state) { show(state); });
}

ReportingChatScreen::~ReportingChatScreen() = default;

void ReportingChatScreen::send()
{
    const QString question = m_composer->toPlainText().trimmed();
    // The Enter key gets here without the button, so a running request is checked for again. A
    // refused send leaves the composer's text as it was.
    if (question.isEmpty() || m_container.read(reportingChatControllerProvider).isSending)
        return;
    m_history.add(question);
    m_composer->clear();
    m_tasks.start(m_container.read(reportingChatControllerProvider.notifier()).send(question));
}

// When the history has nothing to give, the text and cursor stay untouched. After a recall the
// cursor is at the end, so Down steps on at once, while Up in a one-line text first goes to the
// start.
void ReportingChatScreen::recall(int step)
{
    if (const std::optional<QString> text = m_history.recall(step, m_composer->toPlainText())) {
        m_composer->setPlainText(*text);
        m_composer->moveCursor(QTextCursor::End);
    }
}

// Builds a user bubble, an error banner, or an answer block made of whichever parts the entry has.
// `retry` receives the Retry button, or null without one; the button belongs to the returned
// widget and is deleted with it.
QWidget* ReportingChatScreen::entryWidget(const ReportingChatEntry& entry, QPushButton** retry)
{
    *retry = nullptr;
    if (entry.isUser)
        return userBubble(entry.text);
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (entry.isError) {
        auto* banner = new StatusBanner(StatusTone::fail, entry.text);
        banner->setObjectName(QStringLiteral("reportingError"));
        column->addWidget(banner);
        if (entry.retryText) {
            auto* button = new QPushButton(posIcon(PosIcon::refresh, TextTone::accent), QStringLiteral("Retry"));
            button->setObjectName(QStringLiteral("reportingRetry"));
            button->setProperty("variant", "text");
            button->setMinimumHeight(48);
            setTextRole(button, TextRole::labelLarge, TextTone::accent);
            // The entry's retryText just decides whether the button exists; retry() is called
            // without a text, so the controller chooses what to send again.
            connect(button, &QPushButton::clicked, this, [this] {
                m_tasks.start(m_container.read(reportingChatControllerProvider.notifier()).retry());
            });
            column->addWidget(button, 0, Qt::AlignLeft);
            *retry = button;
        }
        return block;
    }
    // An answer may consist of rows alone, and then gets no empty bubble.
    if (!entry.text.isEmpty()) {
        auto* bubble = bubbleOf(false);
        auto* inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(14, 10, 14, 10);
        inside->addWidget(new MarkdownView(entry.text, m_openLink));
        column->addWidget(aligned(bubble, false, 0));
    }
    // Checks that the rows are there before looking inside them; an empty result gets no data
    // panel.
    if (entry.rows && !entry.rows->rows.isEmpty())
        column->addWidget(new ReportingDataSection(*entry.rows));
    if (entry.truncated) {
        QLabel* note = ai::wrappedLabel(QStringLiteral("The assistant stopped early (too many steps). Ask it to "
                                                       "continue or narrow the question."),
                                        TextRole::bodySmall, TextTone::muted);
        note->setObjectName(QStringLiteral("reportingTruncated"));
        column->addWidget(note);
    }
    return block;
}

// Entries already shown keep their widgets (an opened data section stays open); only what
// changed at the end is built anew.
void ReportingChatScreen::show(const ReportingChatState& state)
{
    // Counts the leading entries that match what is drawn. With Q1, A1 and an error drawn and Q1,
    // A1, Q2 in the new state, 2 are kept, the error's widget is deleted and Q2 goes in at list
    // index 3.
    std::size_t kept = 0;
    while (kept < m_rendered.size() && qsizetype(kept) < state.entries.size() &&
           m_rendered[kept].entry == state.entries[qsizetype(kept)])
        ++kept;
    while (m_rendered.size() > kept) {
        delete m_rendered.back().widget;
        m_rendered.pop_back();
    }
    for (qsizetype i = qsizetype(kept); i < state.entries.size(); ++i) {
        QPushButton* retry = nullptr;
        QWidget* widget = entryWidget(state.entries[i], &retry);
        // The 1 skips the welcome banner, which keeps its place in the layout even when hidden.
        m_list->insertWidget(int(i) + 1, widget);
        m_rendered.push_back({state.entries[i], widget, retry});
    }
    // Kept widgets are visited too: an error that was last may now have an entry after it and must
    // lose its button. As entry 1 of 2 it shows Retry, as entry 1 of 3 it does not.
    for (std::size_t i = 0; i < m_rendered.size(); ++i) {
        if (m_rendered[i].retry)
            m_rendered[i].retry->setVisible(i + 1 == m_rendered.size() && !state.isSending);
    }
    // Also hidden while sending, so it does not stand beside the thinking row if no entry exists
    // yet.
    m_welcome->setVisible(state.entries.isEmpty() && !state.isSending);
    m_thinking->setVisible(state.isSending);
    m_composer->setEnabled(!state.isSending);
    m_composer->setPlaceholderText(state.isSending ? kThinking : kAsk);
    m_send->setEnabled(!state.isSending);
    // Entries have come or gone, so both levels are told that their size hints are out of date
    // before the scroll to the end.
    m_messages->updateGeometry();
    m_center->updateGeometry();
    scrollToEnd();
}

void ReportingChatScreen::scrollToEnd()
{
    // Waits for the event loop, so the new widgets can be laid out and the bar's maximum can
    // include them. With `this` as context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        QScrollBar* bar = m_scroll->verticalScrollBar();
        if (ReducedMotion::requested()) {
            bar->setValue(bar->maximum());
            return;
        }
        // No start value is set, so the movement begins wherever the bar is now. The animation
        // deletes itself when it ends, or goes with the screen.
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

namespace {

// The address is taken by value so the coroutine keeps its own copy while it waits. The opener is
// held by reference and must outlive the task.
QCoro::Task<void> openChatLink(UrlOpener& opener, QUrl address)
{
    co_await opener.openExternal(std::move(address));
}

}  // namespace

QWidget* makeReportingChatScreen(ProviderContainer& container)
{
    // The screen has no parent here, so the caller takes it over. The link handler refers to
    // `container`, which must outlive the screen. Opening runs among the app's tasks and not the
    // screen's, so it does not depend on the screen's task scope.
    return new ReportingChatScreen(container, [&container](const QString& address) {
        container.read(appTasksProvider).start(openChatLink(container.read(urlOpenerProvider), QUrl(address)));
    });
}

}  // namespace brelvo
