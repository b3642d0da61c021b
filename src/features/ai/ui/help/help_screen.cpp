/*
 * Lets the user ask the help pages a question or open a part of the help site. When answers are
 * available, ask() clears the last result, shows a spinner and starts the answer() coroutine,
 * which stores an answer or an error and shows it in the same area. When they are not, the same
 * box and button open the site's search. m_busy, m_error and m_answer decide what the area holds,
 * so they must be set before showAnswer() is called. Every link leaves through open().
 */
#include "features/ai/ui/help/help_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/tap_area.h"
#include "features/ai/services/help_answers.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/ui/ai_widgets.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

namespace {

// The title and line are shown to the user, while the area is a key: "food-safety" picks the help
// site's group and also names the row "helpTopic-food-safety".
struct Topic {
    const char* title;
    const char* line;
    const char* area;
};

// The rows appear on the screen in this order.
constexpr Topic kTopics[] = {
    {"Sales", "Selling, orders, payments, the till, your catalogue", "sales"},
    {"Food Safety", "Forms, records, fridge temperatures, what to hand a verifier", "food-safety"},
    {"Inventory", "Stock, deliveries, stocktakes, ingredients and margins", "inventory"},
    {"Staff", "Your people, what they may do, the roster and their hours", "staff"},
    {"Account", "Your details, and how this shop is set up", "account"},
};

const QString kNotCovered = QStringLiteral("The help pages don't cover that yet. We've noted the question.");
const QString kSearchSite = QStringLiteral("Search the help site");

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setProperty("rule", true);
    return line;
}

QPushButton* textButton(const QString& text, PosIcon icon, const QString& name)
{
    auto* button = new QPushButton(posIcon(icon, TextTone::accent), text);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    // The fixed policy keeps the button at the width of its text instead of stretching it across
    // the column.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextRole(button, TextRole::labelLarge, TextTone::accent);
    return button;
}

}  // namespace

HelpScreen::HelpScreen(ProviderContainer& container, ShellLinks links, HelpSiteLinks site, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_links(std::move(links)),
      m_site(std::move(site)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "HelpScreen"); })
{
    setObjectName(QStringLiteral("HelpScreen"));
    // Read here only to choose the wording of the tooltip and note. ask() checks again on each
    // press, so what a press does follows the state at that moment.
    const bool available = m_container.read(helpAnswersProvider).available();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The leading widget is optional, and calling an empty std::function would throw, hence the
    // test.
    m_bar = new AppBarFrame(m_links.leading ? m_links.leading(this) : nullptr, QStringLiteral("Help"), this);
    layout->addWidget(m_bar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(ai::wrappedLabel(QStringLiteral("What do you need to know?"), TextRole::headlineSmall, TextTone::ink));
    setupQuestion(column, available);

    m_answerArea = new QWidget;
    m_answerArea->setObjectName(QStringLiteral("helpAnswerArea"));
    m_answerColumn = new QVBoxLayout(m_answerArea);
    m_answerColumn->setContentsMargins(0, 0, 0, 0);
    // The page switcher works on this column, so the column has to be made first.
    m_answerPage.emplace(m_answerColumn);
    column->addWidget(m_answerArea);
    setupTopics(column);
    column->addStretch(1);

    QScrollArea* scroll = ai::clearScrollArea(QStringLiteral("helpScroll"), Qt::Vertical);
    // Kept as a member because showAnswer() must ask it for a new size whenever the answer area
    // changes.
    m_center = new ResponsiveCenter(content, 600, QMargins(16, 24, 16, 24));
    scroll->setWidget(m_center);
    layout->addWidget(scroll, 1);

    // Connected last, since setupQuestion creates both widgets. The button and the Enter key take
    // the same path, so the checks in ask() cover both.
    connect(m_ask, &QToolButton::clicked, this, &HelpScreen::ask);
    connect(m_box, &QLineEdit::returnPressed, this, &HelpScreen::ask);
}

void HelpScreen::setupQuestion(QVBoxLayout* column, bool available)
{
    auto* boxRow = new QHBoxLayout;
    m_box = new QLineEdit;
    m_box->setObjectName(QStringLiteral("helpQuestion"));
    m_box->setPlaceholderText(QStringLiteral("e.g. split the bill, fridge temperature, roster"));
    addFieldIcon(m_box, posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    m_box->setMinimumHeight(48);
    m_box->setInputMethodHints(Qt::ImhNone);
    setTextRole(m_box, TextRole::bodyLarge, TextTone::ink);
    m_ask = new QToolButton;
    m_ask->setObjectName(QStringLiteral("helpAsk"));
    m_ask->setIcon(posIcon(PosIcon::arrowForward, TextTone::accent));
    m_ask->setToolTip(available ? QStringLiteral("Ask") : kSearchSite);
    m_ask->setAutoRaise(true);
    m_ask->setMinimumSize(48, 48);
    boxRow->addWidget(m_box, 1);
    boxRow->addWidget(m_ask);
    column->addLayout(boxRow);
    m_note = ai::wrappedLabel(available ? QStringLiteral("Answered from the help pages, with a link to each page it used.")
                                        : QStringLiteral("Opens the help site in your browser."),
                              TextRole::bodySmall, TextTone::muted);
    m_note->setObjectName(QStringLiteral("helpNote"));
    column->addWidget(m_note);
}

void HelpScreen::setupTopics(QVBoxLayout* column)
{
    column->addWidget(divider());
    column->addWidget(ai::wrappedLabel(QStringLiteral("Or start from a part of the app"), TextRole::titleMedium,
                                       TextTone::ink));
    for (const Topic& topic : kTopics)
        column->addWidget(linkRow(QString::fromUtf8(topic.title), QString::fromUtf8(topic.line), posIcon(PosIcon::openInNew),
                                  m_site.group(QString::fromUtf8(topic.area)),
                                  QStringLiteral("helpTopic-") + QString::fromUtf8(topic.area)));
    column->addWidget(divider());
    // The site's base address is both the visible second line and the link's target.
    column->addWidget(linkRow(QStringLiteral("Everything, from the top"), m_site.base(),
                              ai::glyphIcon(ai::glyph::menuBook, TextTone::muted), m_site.base(),
                              QStringLiteral("helpStart")));
}

HelpScreen::~HelpScreen() = default;

QWidget* HelpScreen::linkRow(const QString& title, const QString& line, const QIcon& icon, const QString& address,
                             const QString& name)
{
    // The address is captured by value, because the row outlives the string passed in.
    auto* row = new TapArea([this, address] { open(address); });
    row->setObjectName(name);
    // Keeps the target readable on the row itself, without a press.
    row->setProperty("address", address);
    row->setMinimumHeight(56);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ai::wrappedLabel(title, TextRole::bodyLarge, TextTone::ink));
    // Source rows pass an empty line and show only their title.
    if (!line.isEmpty())
        texts->addWidget(ai::wrappedLabel(line, TextRole::bodySmall, TextTone::muted));
    layout->addLayout(texts, 1);
    layout->addWidget(new IconView(icon, 22));
    return row;
}

void HelpScreen::open(const QString& address)
{
    // Without an openLink callback a press has no effect.
    if (m_links.openLink)
        m_links.openLink(this, address);
}

void HelpScreen::ask()
{
    const QString question = m_box->text().trimmed();
    // Blank input is ignored, and so is a press while an answer is on its way, which keeps it to
    // one question at a time.
    if (question.isEmpty() || m_busy)
        return;
    // Without answers the question goes to the site's search, and the answer area and m_asked stay
    // untouched.
    if (!m_container.read(helpAnswersProvider).available()) {
        open(m_site.search(question));
        return;
    }
    // All state is set before the task starts, because a coroutine can run at once, even to its
    // end. Setting m_busy afterwards could overwrite the false that answer() leaves and block
    // further questions.
    m_busy = true;
    m_error.reset();
    m_answer.reset();
    // The search button needs the question that was asked, and the text in the box may be edited
    // meanwhile.
    m_asked = question;
    showAnswer();
    m_tasks.start(answer(question));
}

// The question is taken by value, so the coroutine's frame owns a copy that lasts across the wait.
QCoro::Task<void> HelpScreen::answer(QString question)
{
    // The token is fetched before the wait, while the screen surely exists. Afterwards it is
    // checked before any member is used, as the screen may have been closed.
    const CancellationToken alive = m_tasks.token();
    std::optional<HelpAnswer> answer;
    std::optional<QString> notSetUp;
    try {
        answer = co_await m_container.read(helpAnswersProvider).ask(question);
    } catch (const AiNotSetUpException& refused) {
        // The message is copied out, since the exception object does not last beyond its handler.
        notSetUp = refused.userMessage();
    } catch (...) {
    }
    if (alive.isCancelled())
        co_return;
    if (answer)
        m_answer = std::move(answer);
    else
        m_error = notSetUp.value_or(QStringLiteral("Couldn't get an answer just now. Search the help site instead."));
    // Must come before showAnswer(), because fillAnswer tests m_busy first and would go on showing
    // the spinner.
    m_busy = false;
    showAnswer();
}

void HelpScreen::showAnswer()
{
    fillAnswer();
    // The centred column sizes itself from its content only when asked.
    m_answerArea->updateGeometry();
    m_center->updateGeometry();
}

// Passes on one entry or none: busy wins over an error, and an error over an answer. Before the
// first question none of them is set and the list is empty. A second answer has the key "answer"
// again, but ask() shows "busy" in between.
void HelpScreen::fillAnswer()
{
    QList<AnswerLook> looks;
    if (m_busy)
        looks.append({QStringLiteral("busy"), std::nullopt, std::nullopt});
    else if (m_error)
        looks.append({QStringLiteral("error"), m_error, std::nullopt});
    else if (m_answer)
        looks.append({QStringLiteral("answer"), std::nullopt, m_answer});
    m_answerPage->set(looks, &AnswerLook::key, [this](const AnswerLook& look) { return answerPage(look); });
}

QWidget* HelpScreen::answerPage(const AnswerLook& look)
{
    const auto searchButton = [this] {
        QPushButton* button = textButton(kSearchSite, PosIcon::openInNew, QStringLiteral("helpSearchSite"));
        // m_asked is read at the time of the press, with an empty search text if nothing has been
        // asked.
        connect(button, &QPushButton::clicked, this, [this] { open(m_site.search(m_asked.value_or(QString()))); });
        return button;
    };
    if (!look.answer) {
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        rows->setContentsMargins(0, 0, 0, 0);
        // A look with neither answer nor error is the busy one, so it gets the spinner and no
        // search button.
        if (!look.error) {
            auto* spinner = new ProgressSpinner(36);
            spinner->setObjectName(QStringLiteral("helpBusy"));
            rows->addWidget(spinner, 0, Qt::AlignHCenter);
            return page;
        }
        QLabel* error = ai::wrappedLabel(*look.error, TextRole::bodyMedium, TextTone::danger);
        error->setObjectName(QStringLiteral("helpError"));
        rows->addWidget(error);
        rows->addWidget(searchButton());
        return page;
    }
    const HelpAnswer& answer = *look.answer;
    auto* card = new ai::SurfaceCard;
    card->setObjectName(QStringLiteral("helpAnswerCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 8);
    // An answer marked as covered but without text counts as not covered, so the card is not left
    // blank.
    const bool covered = answer.covered && !answer.answer.isEmpty();
    QLabel* text = ai::wrappedLabel(covered ? answer.answer : kNotCovered, TextRole::bodyLarge, TextTone::ink);
    text->setObjectName(QStringLiteral("helpAnswerText"));
    // Lets the user select and copy the answer with the mouse or keyboard.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text);
    // Sources are listed only under a real answer; beside the "don't cover that yet" text they
    // would contradict it.
    if (covered && !answer.sources.isEmpty()) {
        QLabel* from = ai::wrappedLabel(QStringLiteral("From"), TextRole::labelMedium, TextTone::muted);
        from->setObjectName(QStringLiteral("helpFrom"));
        column->addWidget(from);
        for (const HelpSection& source : answer.sources)
            column->addWidget(linkRow(source.label(), QString(), posIcon(PosIcon::openInNew), source.url(m_site.base()),
                                      QStringLiteral("helpSource")));
    }
    // Added to covered answers too, so the user can always carry the same question on to the help
    // site.
    column->addWidget(searchButton());
    return card;
}

}  // namespace brelvo
