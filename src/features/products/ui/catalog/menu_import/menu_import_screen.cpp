/*
 * Turns photos, PDFs, pasted text or an admin's pasted JSON into a menu that the user checks line
 * by line and then saves to the products. The sources meet in checkMenuFile(), which builds a new
 * plan from the menu, the site's categories and the products already there. render() then swaps
 * the source pane for the check list, and save() hands the plan to the controller. The slow steps
 * are coroutines started on m_tasks; each takes the token before its first wait and tests it
 * afterwards, because the screen may be gone by then. checkMenuFile() changes the state without
 * drawing, so its callers must call render().
 */
#include "features/products/ui/catalog/menu_import/menu_import_screen.h"

#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "exceptions/format_exception.h"
#include "features/ai/services/llm_provider.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/services/menu_import/menu_check_view.h"
#include "features/products/ui/catalog/import/import_widgets.h"
#include "utils/error_logger.h"
#include "utils/image_helpers.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>

namespace brelvo {

using namespace menu_import;

namespace {

constexpr int kMenuImportWidth = 720;

// The layout is installed on the holder, which then owns it. The margins are zeroed because these
// columns are nested, and the style's default margins would add up at each level.
QVBoxLayout* menuColumnOf(QWidget* holder, int spacing = 8)
{
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// 6 lines high, growing to 14 with its text.
QPlainTextEdit* menuTextBox(const QString& name, const QString& hint)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    const int line = box->fontMetrics().lineSpacing();
    box->setMinimumHeight(6 * line + 16);
    box->setMaximumHeight(6 * line + 16);
    // A plain text document gives its height in lines, not pixels, so the value can be clamped
    // directly: 3 lines keep the box at 6, 9 lines give 9 * line + 16 pixels, and beyond 14 the
    // box stops growing and scrolls.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, line] {
        const int lines = std::clamp(static_cast<int>(box->document()->size().height()), 6, 14);
        box->setMaximumHeight(lines * line + 16);
        box->setMinimumHeight(lines * line + 16);
    });
    return box;
}

QString menuPlainPrice(std::optional<double> price)
{
    if (!price)
        return {};
    // Fixed notation keeps exponents out of the field, and ten decimals round away binary noise,
    // so 0.1 + 0.2 shows as "0.3". The point is in the text from the start, so the loop below
    // stops there and cannot eat the zeros of 100.
    QString text = QString::number(*price, 'f', 10);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.append(u'0');
    return text;
}

// The switch has no default, so a compiler that checks enum switches can point out a new tone. The
// tone none falls through to the plain ink colour.
QColor menuToneColour(MenuCheckTone tone, const PosTokens& tokens)
{
    switch (tone) {
    case MenuCheckTone::success: return tokens.success;
    case MenuCheckTone::warn: return tokens.warn;
    case MenuCheckTone::muted: return tokens.inkMuted;
    case MenuCheckTone::danger: return tokens.danger;
    case MenuCheckTone::none: break;
    }
    return tokens.ink;
}

// A line that opens its fix dialog when tapped.
class MenuLineRow : public QWidget {
public:
    // An empty function makes a row that ignores taps; lineRow() passes one for lines that are not
    // tappable.
    explicit MenuLineRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. The rectangle test lets a user cancel a tap by sliding off the row.
        if (m_onTap && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// Reads a typed price leniently: only digits, points and commas are kept, and a comma counts as a
// decimal mark. "$ 12,50" becomes "12.50" and gives 12.5. "1,234.50" becomes "1.234.50", which has
// two points and gives no price. Empty text gives none either.
std::optional<double> menuTypedPrice(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (c.isDigit() || c == u'.' || c == u',')
            kept.append(c == u',' ? QChar(u'.') : c);
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(kept).hasMatch())
        return std::nullopt;
    return kept.toDouble();
}

// Builds one name field and either one price field or one for each size. The dialog works on its
// own copy of the item and changes nothing in the plan; the caller takes the result from fixed()
// after Done. It is parented to the whole window rather than to the widget that opened it.
MenuLineFixDialog::MenuLineFixDialog(const MenuItem& item, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_item(item)
{
    setObjectName(QStringLiteral("menu-fix-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    column->addWidget(importText(QStringLiteral("Fix this line"), TextRole::dialogTitle, TextTone::ink));
    // Adds a label and its edit to the column and returns the edit, so the name and the prices
    // share one look. A money field also gets a dollar sign beside it and asks on-screen keyboards
    // for number keys.
    const auto field = [column](const QString& label, const QString& text, const QString& name, bool money) {
        column->addWidget(importText(label, TextRole::labelMedium, TextTone::muted));
        auto* edit = new QLineEdit(text);
        edit->setObjectName(name);
        edit->setMinimumHeight(44);
        if (!money) {
            column->addWidget(edit);
            return edit;
        }
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(importText(QStringLiteral("$"), TextRole::bodyLarge, TextTone::muted));
        line->addWidget(edit, 1);
        column->addLayout(line);
        return edit;
    };
    m_name = field(QStringLiteral("Name"), item.name, QStringLiteral("menu-fix-name"), false);
    // An item whose size list exists but is empty counts as having a single price. fixed() relies
    // on this same flag to know which fields were made.
    m_bySize = item.sizes && !item.sizes->options.isEmpty();
    // Appends in the order of the size options, so m_prices[i] belongs to options[i]. fixed()
    // pairs them by that index; with no sizes the single price is the first entry.
    const auto priceField = [&](const QString& label, std::optional<double> price, const QString& name) {
        m_prices.append(field(label, menuPlainPrice(price), name, true));
    };
    if (m_bySize) {
        for (int i = 0; i < item.sizes->options.size(); ++i)
            priceField(item.sizes->options[i].name + QStringLiteral(" sells for"), item.sizes->options[i].price,
                       QStringLiteral("menu-fix-size-%1").arg(i));
    } else {
        priceField(QStringLiteral("Sells for"), item.price, QStringLiteral("menu-fix-price"));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("menu-fix-cancel"));
    cancel->setProperty("variant", "text");
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("menu-fix-done"));
    for (QPushButton* button : {cancel, done}) {
        button->setMinimumHeight(44);
        buttons->addWidget(button);
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(buttons);
}

// Returns a copy of the item with the typed values laid over it, leaving the rest as it was read.
// A blank name keeps the old one, while a blank or unreadable price becomes no price.
MenuItem MenuLineFixDialog::fixed() const
{
    MenuItem item = m_item;
    const QString name = m_name->text().trimmed();
    if (!name.isEmpty())
        item.name = name;
    // The doubt noted on the item is dropped, because the user has now looked at the line and
    // pressed Done.
    item.unsure.reset();
    if (m_bySize) {
        for (int i = 0; i < item.sizes->options.size(); ++i)
            item.sizes->options[i].price = menuTypedPrice(m_prices[i]->text());
    } else {
        item.price = menuTypedPrice(m_prices.first()->text());
    }
    return item;
}

// Builds the fixed frame once: the bar, a place for the outcome card, the source pane and a place
// for the check list. The two places start empty and are filled by render() through their keyed
// holders.
MenuImportScreen::MenuImportScreen(ProviderContainer& container, ShellLinks shell, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shell(std::move(shell)),
      m_consumer(container),
      m_tasks(logFailureTo(lcProducts(), "MenuImportScreen"))
{
    setObjectName(QStringLiteral("menu-import-screen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar =
        new AppBarFrame(m_shell.leading ? m_shell.leading(this) : nullptr, QStringLiteral("Bring your menu in"), this);
    auto* help = new QToolButton;
    help->setObjectName(QStringLiteral("menu-import-help"));
    help->setIcon(posIcon(PosIcon::help, TextTone::barInk));
    help->setToolTip(QStringLiteral("Help"));
    help->setAccessibleName(QStringLiteral("Help"));
    help->setAutoRaise(true);
    help->setMinimumSize(48, 48);
    connect(help, &QToolButton::clicked, this, [this] {
        // Both links are optional functions, and the address itself may be absent. The button then
        // does nothing when pressed.
        const std::optional<QString> address =
            m_shell.helpUrl ? m_shell.helpUrl(QStringLiteral("menuImport")) : std::nullopt;
        if (address && m_shell.openLink)
            m_shell.openLink(this, *address);
    });
    m_bar->addTrailing(help);
    outer->addWidget(m_bar);

    auto* body = new QWidget;
    QVBoxLayout* column = menuColumnOf(body, 16);
    column->setContentsMargins(16, 16, 16, 24);
    auto* outcomes = new QWidget;
    m_outcomeCard = std::make_unique<KeyedWidgets<QWidget>>(menuColumnOf(outcomes));
    column->addWidget(outcomes);
    m_source = buildSource();
    column->addWidget(m_source);
    auto* checks = new QWidget;
    m_checkList = std::make_unique<KeyedWidgets<QWidget>>(menuColumnOf(checks, 8));
    column->addWidget(checks);
    column->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("menu-import-scroll"), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(body, kMenuImportWidth));
    outer->addWidget(scroll, 1);

    m_consumer.watch(currentUserIsAdminProvider, [this](bool admin) {
        m_admin = admin;
        m_renderSoon.ask();
    });
    // The callback is empty because progress reaches the screen through the function that save()
    // passes to run(), not through this state.
    m_consumer.watch(menuImportControllerProvider, [](const ImportRunState&) {});
    // Must come after the source pane and both keyed holders exist, since it uses them all. It
    // also sets which parts are hidden before the screen is first shown.
    render();
}

// Makes two sibling panes, busy and idle, of which render() shows one at a time. The error label
// sits in the idle pane, so a message appears only when the user can choose a source again.
QWidget* MenuImportScreen::buildSource()
{
    auto* source = new QWidget;
    source->setObjectName(QStringLiteral("menu-source"));
    QVBoxLayout* column = menuColumnOf(source, 12);

    m_sourceBusy = new QWidget;
    auto* busy = new QHBoxLayout(m_sourceBusy);
    busy->setContentsMargins(0, 8, 0, 8);
    busy->setSpacing(12);
    busy->addWidget(new ProgressSpinner(28));
    busy->addWidget(importText(QStringLiteral("Reading your menu. This takes about a minute."), TextRole::bodyMedium,
                               TextTone::ink, QStringLiteral("menu-reading")),
                    1);
    column->addWidget(m_sourceBusy);

    m_sourceIdle = new QWidget;
    QVBoxLayout* idle = menuColumnOf(m_sourceIdle, 12);
    idle->addWidget(importText(QStringLiteral("Take photos of your menu, or choose a PDF or pictures of it. We read it "
                                              "and show you every item at the price it will sell at. Nothing is saved "
                                              "until you have checked it."),
                               TextRole::bodyMedium, TextTone::muted));
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(8, 8, buttons);
    auto* choose = new QPushButton(posIcon(PosIcon::cloudUpload, TextTone::onAccent), QStringLiteral("Choose photos or a PDF"));
    choose->setObjectName(QStringLiteral("menu-choose-files"));
    auto* paste = new QPushButton(QStringLiteral("Paste the menu's text"));
    paste->setObjectName(QStringLiteral("menu-paste-toggle"));
    paste->setProperty("variant", "outlined");
    for (QPushButton* button : {choose, paste}) {
        button->setMinimumHeight(48);
        flow->addWidget(button);
    }
    connect(choose, &QPushButton::clicked, this, [this] { m_tasks.start(chooseFiles()); });
    connect(paste, &QPushButton::clicked, this, [this] {
        // isVisibleTo() asks whether the box would show if the source pane did, so the answer does
        // not depend on the screen itself being on show.
        m_pasteBox->setVisible(!m_pasteBox->isVisibleTo(m_source));
    });
    idle->addWidget(buttons);
    m_error = importText(QString(), TextRole::bodyMedium, TextTone::danger, QStringLiteral("menu-error"));
    idle->addWidget(m_error);

    m_pasteBox = new QWidget;
    QVBoxLayout* pasteColumn = menuColumnOf(m_pasteBox);
    m_pasted = menuTextBox(QStringLiteral("menu-paste-text"),
                           QStringLiteral("Copy your menu from your website or a document, and paste it here."));
    pasteColumn->addWidget(m_pasted);
    auto* readIt = new QPushButton(QStringLiteral("Read it"));
    readIt->setObjectName(QStringLiteral("menu-read-text"));
    readIt->setMinimumHeight(44);
    connect(readIt, &QPushButton::clicked, this, [this] {
        const QString text = m_pasted->toPlainText();
        // Blank text is tested on a trimmed copy and starts no reading; otherwise the text goes to
        // the reader exactly as pasted, as a single page without attachments.
        if (text.trimmed().isEmpty())
            return;
        m_tasks.start(readPages({MenuPage{text, {}}}));
    });
    pasteColumn->addWidget(readIt, 0, Qt::AlignRight);
    m_pasteBox->setVisible(false);
    idle->addWidget(m_pasteBox);

    m_adminBox = new QWidget;
    QVBoxLayout* adminColumn = menuColumnOf(m_adminBox);
    auto* expand = new QPushButton(posIcon(PosIcon::expandMore), QStringLiteral("Paste a menu file (admin)"));
    expand->setObjectName(QStringLiteral("menu-admin-toggle"));
    expand->setProperty("variant", "text");
    expand->setMinimumHeight(44);
    adminColumn->addWidget(expand, 0, Qt::AlignLeft);
    auto* adminInner = new QWidget;
    QVBoxLayout* innerColumn = menuColumnOf(adminInner);
    m_pastedFile = menuTextBox(QStringLiteral("menu-paste-file"), QStringLiteral("{\"sections\": [...]}"));
    m_pastedFile->setFont(textFont(TextRole::bodyLarge, QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    innerColumn->addWidget(m_pastedFile);
    auto* check = new QPushButton(QStringLiteral("Check it"));
    check->setObjectName(QStringLiteral("menu-check-file"));
    check->setMinimumHeight(44);
    connect(check, &QPushButton::clicked, this, [this] { m_tasks.start(checkPastedFile()); });
    innerColumn->addWidget(check, 0, Qt::AlignRight);
    adminInner->setVisible(false);
    connect(expand, &QPushButton::clicked, this, [adminInner, expand] {
        adminInner->setVisible(!adminInner->isVisibleTo(expand->parentWidget()));
        // The icon is chosen after the flip above, so it reflects the new state: expandLess while
        // the box is open.
        expand->setIcon(posIcon(adminInner->isVisibleTo(expand->parentWidget()) ? PosIcon::expandLess : PosIcon::expandMore));
    });
    adminColumn->addWidget(adminInner);
    idle->addWidget(m_adminBox);
    column->addWidget(m_sourceIdle);
    return source;
}

// Brings the widgets in line with the members and can be called at any time after the constructor
// has built them. The source pane and the check list exclude each other: having a plan hides the
// first and fills the second.
void MenuImportScreen::render()
{
    // The run number is the key, so a second import gets a new card even if its outcome reads the
    // same. With no outcome the empty list takes the card away.
    m_outcomeCard->set(m_outcome ? QStringList{QString::number(m_runs)} : QStringList{},
                       [this](const QString&) { return outcomeCard(*m_outcome); });
    m_source->setVisible(!m_plan);
    m_sourceBusy->setVisible(m_reading);
    m_sourceIdle->setVisible(!m_reading);
    m_error->setVisible(!m_error->text().isEmpty());
    m_adminBox->setVisible(m_admin);
    // One list per plan; its lines, tallies and buttons then follow the plan in place.
    m_checkList->set(m_plan ? QStringList{QString::number(m_plans)} : QStringList{},
                     [this](const QString&) { return checkList(); });
    // Has to follow the set() above: checkList() creates the buttons and the line holder that
    // showChecks() fills.
    if (m_plan)
        showChecks();
}

// Turns the chosen files into pages and passes them to readPages(). It is all or nothing: the
// first file that fails, is too big or cannot be decoded puts its message on the screen, and no
// file is read.
QCoro::Task<void> MenuImportScreen::chooseFiles()
{
    const CancellationToken shown = m_tasks.token();
    // No file is asked for that could only be refused.
    if (const std::optional<QString> refused = aiEntryNotSetUp(m_container)) {
        m_error->setText(*refused);
        render();
        co_return;
    }
    const QList<PickedFile> files = co_await m_container.read(importFilePickerProvider)
                                        .pick(QStringLiteral("Menus"),
                                              {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                               QStringLiteral("webp"), QStringLiteral("pdf")},
                                              true);
    // An empty list means nothing was chosen, so the screen stays as it was.
    if (!shown || files.isEmpty())
        co_return;
    QList<MenuPage> pages;
    try {
        for (const PickedFile& file : files) {
            if (file.failure) {
                m_error->setText(*file.failure);
                render();
                co_return;
            }
            if (file.name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
                // The limit is checked on the raw bytes, since a PDF is sent whole and not shrunk
                // as pictures are. A file of exactly kMaxPdfBytes still passes.
                if (file.bytes.size() > kMaxPdfBytes) {
                    m_error->setText(file.name +
                                     QStringLiteral(" is too big to read in one go. Take photos of its pages instead."));
                    render();
                    co_return;
                }
                pages.append({std::nullopt, {ChatAttachment{"pdf", "application/pdf", file.bytes}}});
                continue;
            }
            // Pictures of the accepted kinds come back as JPEG, which is why the attachment below
            // says image/jpeg even for a PNG or WebP.
            QByteArray jpeg = co_await shrinkForAi(file.bytes);
            if (!shown)
                co_return;
            pages.append({std::nullopt, {ChatAttachment{"image", "image/jpeg", std::move(jpeg)}}});
        }
    } catch (...) {
        // A picture no decoder reads: say which, and read nothing.
        if (shown) {
            m_error->setText(ErrorLogger::errorText(std::current_exception()));
            render();
        }
        co_return;
    }
    co_await readPages(std::move(pages));
}

// Sends the pages to the reader and builds a plan from what comes back. The busy pane is drawn
// before the wait, and the last error and outcome are cleared so that they do not appear beside
// the new reading.
QCoro::Task<void> MenuImportScreen::readPages(QList<MenuPage> pages)
{
    const CancellationToken shown = m_tasks.token();
    m_reading = true;
    m_error->clear();
    m_outcome.reset();
    render();
    try {
        MenuReading reading = co_await m_container.read(menuReaderProvider).read(pages);
        if (!shown)
            co_return;
        // Pages are kept in the order they were sent, because a failure names its page by position
        // and readPageAgain() looks it up here.
        m_pages = pages;
        m_failed = reading.failed;
        co_await checkMenuFile(std::move(reading.file));
    } catch (...) {
        if (shown)
            m_error->setText(ErrorLogger::errorText(std::current_exception()));
    }
    if (!shown)
        co_return;
    // Reached after success and after a caught failure alike, so the busy pane always gives way to
    // the check list or to the error.
    m_reading = false;
    render();
}

// Retries one failed page and merges the result into the menu already read. Page numbers start at
// 1, so page 3 is m_pages[2]; a number outside the list is ignored.
QCoro::Task<void> MenuImportScreen::readPageAgain(int page)
{
    const CancellationToken shown = m_tasks.token();
    if (page < 1 || page > m_pages.size())
        co_return;
    m_reading = true;
    render();
    std::optional<MenuFile> read;
    QString reason;
    try {
        read = co_await m_container.read(menuReaderProvider).readOne(m_pages[page - 1]);
    } catch (const MenuReadException& failure) {
        reason = failure.userMessage();
    } catch (...) {
        // Other failures are worded with a lead, while a MenuReadException already carries a
        // message for the user. Either text ends up as the reason on the page's row.
        reason = failureAfterLead(QStringLiteral("The menu could not be read: "), std::current_exception());
    }
    if (!shown)
        co_return;
    m_reading = false;
    for (MenuPageFailure& failed : m_failed)
        if (failed.page == page)
            failed.reason = reason;
    if (read) {
        // Only this page's failure goes: with pages 2 and 4 failed, reading 2 again leaves the row
        // for 4.
        m_failed.removeIf([page](const MenuPageFailure& failed) { return failed.page == page; });
        co_await checkMenuFile(mergeMenus({m_file, *read}));
        if (!shown)
            co_return;
    }
    render();
}

// Turns a menu into the plan to be checked. Both waits come before any member is changed, so a
// failure while loading products or the site leaves the previous plan in place.
QCoro::Task<void> MenuImportScreen::checkMenuFile(MenuFile file)
{
    const CancellationToken shown = m_tasks.token();
    const QList<Product> products = co_await settledValue(m_container, productsListFutureProvider);
    if (!shown)
        co_return;
    const std::optional<Site> site = co_await settledValue(m_container, currentSiteProvider);
    if (!shown)
        co_return;
    m_error->clear();
    m_outcome.reset();
    // The menu is kept beside the plan so that readPageAgain() can merge a later page into it.
    m_file = file;
    // The number is the list's key in render(), so a new plan gets a new list instead of reusing
    // the old one.
    ++m_plans;
    // Each check makes a new plan object. fixLine() compares the pointers to notice that the plan
    // was replaced while its dialog was open. With no site the plan is built against an empty list
    // of categories.
    m_plan = std::make_shared<MenuImportPlan>(MenuImportPlan::build(file, site ? site->categories : QList<Category>{},
                                                                    products));
}

// Lets an admin check a ready-made menu without the reader. The JSON may be an object or an array
// at the top. Text that does not parse is reported before any pages or failures are cleared.
QCoro::Task<void> MenuImportScreen::checkPastedFile()
{
    const CancellationToken shown = m_tasks.token();
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(m_pastedFile->toPlainText().toUtf8(), &parsing);
    MenuFile file;
    try {
        if (parsing.error != QJsonParseError::NoError)
            throw FormatException(parsing.errorString());
        file = MenuFile::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    } catch (...) {
        m_error->setText(ErrorLogger::errorText(std::current_exception()));
        render();
        co_return;
    }
    try {
        // A pasted menu has no pages, so those of an earlier reading are dropped along with their
        // failures; otherwise their rows would offer to read them again into this menu.
        m_pages.clear();
        m_failed.clear();
        co_await checkMenuFile(std::move(file));
    } catch (...) {
        if (shown)
            m_error->setText(ErrorLogger::errorText(std::current_exception()));
    }
    if (shown)
        render();
}

// Builds the shell of the list for one plan: the advice, an empty holder for the lines and the two
// buttons. The texts, lines and enabled states are left to showChecks(), which render() calls
// straight afterwards.
QWidget* MenuImportScreen::checkList()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("menu-check-list"));
    QVBoxLayout* column = menuColumnOf(body, 8);
    column->addWidget(importText(QStringLiteral("Check each line. Tap one to fix its name or price, untick it to leave it "
                                                "out. Nothing in your shop is removed because the menu doesn't list it."),
                                 TextRole::bodyMedium, TextTone::muted));
    auto* items = new QVBoxLayout;
    items->setSpacing(8);
    m_checkItems = std::make_unique<KeyedLooks<QWidget, CheckLook>>(items);
    column->addLayout(items);
    auto* actions = new QHBoxLayout;
    m_startAgain = new QPushButton(QStringLiteral("Start again"));
    m_startAgain->setObjectName(QStringLiteral("menu-start-again"));
    m_startAgain->setProperty("variant", "text");
    m_saveButton = new QPushButton;
    m_saveButton->setObjectName(QStringLiteral("menu-save"));
    for (QPushButton* button : {m_startAgain.data(), m_saveButton.data()})
        button->setMinimumHeight(48);
    connect(m_startAgain, &QPushButton::clicked, this, [this] {
        m_plan.reset();
        m_failed.clear();
        // The clicked button is inside the list that the next draw removes, so the draw is asked
        // for rather than run within the click.
        m_renderSoon.ask();
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_tasks.start(this->save()); });
    actions->addWidget(m_startAgain);
    actions->addStretch(1);
    actions->addWidget(m_saveButton);
    column->addLayout(actions);
    return body;
}

// Computes the whole view from the plan, the failed pages and the running state, then applies it
// to the widgets. It needs a plan and the widgets made by checkList().
void MenuImportScreen::showChecks()
{
    const MenuCheckView view = menuCheckViewOf(*m_plan, m_failed, m_reading, m_progress);
    QList<CheckLook> looks;
    for (const MenuCheckItem& item : view.items)
        looks.append({item});
    m_checkItems->set(
        looks, [](const CheckLook& look) { return look.item.key; },
        [this](const CheckLook& look) { return checkItem(look.item); });
    // A tick is set in place, so a tap keeps it and its focus.
    for (const MenuCheckItem& item : view.items)
        if (item.kind == MenuCheckKind::line)
            if (auto* tick = findChild<QCheckBox*>(QStringLiteral("menu-line-tick-%1").arg(item.number))) {
                // setChecked() would emit toggled, whose handler writes to the plan and asks for
                // another draw. Blocking the signal keeps a draw from causing the next one. New
                // rows also get their first tick here, as lineRow() leaves it unset.
                const QSignalBlocker quiet(tick);
                tick->setChecked(item.ticked);
            }
    m_saveButton->setText(view.saveText);
    m_startAgain->setEnabled(view.canStartAgain);
    m_saveButton->setEnabled(view.canSave);
}

// Makes the widget for one entry of the view, chosen by its kind. Lines leave the switch and are
// built by lineRow().
QWidget* MenuImportScreen::checkItem(const MenuCheckItem& item)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    switch (item.kind) {
    case MenuCheckKind::failedPage: {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("menu-page-failed-%1").arg(item.number));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(importText(item.text, TextRole::bodyMedium, TextTone::danger,
                                   QStringLiteral("menu-page-failed-text-%1").arg(item.number)),
                        1);
        auto* again = new QPushButton(QStringLiteral("Read it again"));
        again->setObjectName(QStringLiteral("menu-page-again-%1").arg(item.number));
        again->setProperty("variant", "outlined");
        again->setMinimumHeight(44);
        again->setEnabled(item.enabled);
        // The page number is copied into the handler because the item belongs to a view that is
        // gone once showChecks() returns.
        connect(again, &QPushButton::clicked, this, [this, page = item.number] { m_tasks.start(readPageAgain(page)); });
        line->addWidget(again, 0, Qt::AlignVCenter);
        return row;
    }
    case MenuCheckKind::tally: return importTally(item.key, item.text, item.number, menuToneColour(item.tone, tokens));
    case MenuCheckKind::newCategories:
        return importText(item.text, TextRole::bodySmall, TextTone::muted, QStringLiteral("menu-new-categories"));
    case MenuCheckKind::section: return importText(item.text, TextRole::titleMedium, TextTone::ink);
    case MenuCheckKind::line: break;
    }
    return lineRow(item);
}

// Builds one line with its tick, title, coloured detail and optional notes. The item's number is
// the line's index in the plan, and the handlers keep that index rather than a reference to the
// line.
QWidget* MenuImportScreen::lineRow(const MenuCheckItem& item)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const int index = item.number;
    auto* row = new MenuLineRow(item.tappable ? std::function<void()>([this, index] { m_tasks.start(fixLine(index)); })
                                              : std::function<void()>());
    row->setObjectName(QStringLiteral("menu-line-") + m_plan->lines[index].item.name);
    auto* outer = new QHBoxLayout(row);
    outer->setContentsMargins(0, 4, 0, 4);
    outer->setSpacing(8);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("menu-line-tick-%1").arg(index));
    tick->setEnabled(item.enabled);
    tick->setMinimumSize(48, 48);
    connect(tick, &QCheckBox::toggled, this, [this, index](bool on) {
        m_plan->lines[index].include = on;
        m_renderSoon.ask();
    });
    outer->addWidget(tick, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        importText(item.text, TextRole::bodyLarge, TextTone::ink, QStringLiteral("menu-line-title-%1").arg(index)));
    texts->addWidget(importColouredText(item.detail, TextRole::bodySmall, menuToneColour(item.tone, tokens),
                                        QStringLiteral("menu-line-badge-%1").arg(index)));
    if (!item.choices.isEmpty())
        texts->addWidget(importText(QStringLiteral("Choices: ") + item.choices, TextRole::bodySmall, TextTone::muted));
    if (!item.unsure.isEmpty())
        texts->addWidget(
            importColouredText(QStringLiteral("Check this: ") + item.unsure, TextRole::bodySmall, tokens.warn));
    outer->addLayout(texts, 1);
    return row;
}

// Opens the fix dialog for a line and writes the answer back into the plan. The index is checked
// first, since it comes from a row drawn earlier.
QCoro::Task<void> MenuImportScreen::fixLine(int index)
{
    const CancellationToken shown = m_tasks.token();
    if (!m_plan || index < 0 || index >= m_plan->lines.size())
        co_return;
    // Holding the plan keeps its address from being reused during the wait, so the comparison
    // after the dialog really tells whether it is still the same plan.
    std::shared_ptr<MenuImportPlan> plan = m_plan;
    QPointer<MenuLineFixDialog> dialog = new MenuLineFixDialog(plan->lines[index].item, this);
    const int answer = co_await awaitDialog(dialog.data(), shown);
    // The dialog is a child of the window and can be destroyed with it during the wait; the
    // QPointer is then null.
    if (!dialog)
        co_return;
    // Deletion waits for the event loop, and there is no further wait in this method, so fixed()
    // can still be read from the dialog below.
    dialog->deleteLater();
    if (!shown || answer != QDialog::Accepted || plan != m_plan)
        co_return;
    MenuLine& line = m_plan->lines[index];
    line.item = dialog->fixed();
    // A line that has a price after the fix is ticked at once: typing "4.50" into a line that had
    // none includes it in the save.
    if (line.item.hasPrice())
        line.include = true;
    render();
}

// Runs the import and shows its outcome. m_progress doubles as the mark of a running save: it is
// set before the first wait, so a second click returns at once.
QCoro::Task<void> MenuImportScreen::save()
{
    if (!m_plan || m_progress)
        co_return;
    const CancellationToken shown = m_tasks.token();
    // The total is the number of lines to save, so with 12 of them the display starts at 0 of 12
    // before the controller reports anything.
    m_progress = std::pair<int, int>(0, static_cast<int>(m_plan->toSave().size()));
    render();
    MenuImportController& controller = m_container.read(menuImportControllerProvider.notifier());
    const MenuImportOutcome outcome = co_await controller.run(m_plan, [this, shown](int done, int total) {
        // The function captures the screen, so the token is tested before any member is touched in
        // case the run reports after the screen has gone.
        if (!shown)
            return;
        m_progress = std::pair<int, int>(done, total);
        m_renderSoon.ask();
    });
    if (!shown)
        co_return;
    m_progress.reset();
    m_outcome = outcome;
    ++m_runs;
    // The plan is dropped only after a complete save. When the run stopped early it stays, so the
    // user can see the lines and save the rest.
    if (!outcome.stoppedAt && !outcome.categoryFailure) {
        m_plan.reset();
        m_failed.clear();
    }
    render();
}

// Words the outcome for the card. A category failure is reported ahead of a stopped line when both
// are set, and either one gives the card its failed look.
QWidget* MenuImportScreen::outcomeCard(const MenuImportOutcome& outcome)
{
    const bool failed = outcome.stoppedAt || outcome.categoryFailure;
    const auto [card, column] = importOutcomeCard(PosTokensContext::of(this), failed, QStringLiteral("menu-outcome"));
    QString text;
    if (outcome.categoryFailure) {
        text = *outcome.categoryFailure;
    } else if (outcome.stoppedAt) {
        text = QStringLiteral("Stopped at ") + *outcome.stoppedAt +
               QStringLiteral(". Everything before it is saved; check the menu again and save the rest.");
    } else {
        // Counts of zero are left out: 3 added, 0 changed and 2 categories give "Saved. 3 added. 2
        // new categories.", and a run that counted nothing says just "Saved."
        QStringList parts{QStringLiteral("Saved.")};
        if (outcome.added > 0)
            parts.append(QStringLiteral("%1 added.").arg(outcome.added));
        if (outcome.changed > 0)
            parts.append(QStringLiteral("%1 changed.").arg(outcome.changed));
        if (outcome.categoriesAdded > 0)
            parts.append(QStringLiteral("%1 new categories.").arg(outcome.categoriesAdded));
        text = parts.join(QLatin1Char(' '));
    }
    column->addWidget(importText(text, TextRole::bodyLarge, TextTone::ink, QStringLiteral("menu-outcome-text")));
    return card;
}

}  // namespace brelvo
