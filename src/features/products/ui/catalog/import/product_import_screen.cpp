/*
 * Takes a delimited text file through choosing, column matching and a checked import on one
 * screen. Members hold the state: headers, rows, mapping, answers about money and the duplicate
 * policy. `render` builds the steps from them, so a handler changes a member and asks for a render
 * instead of editing widgets. The plan is not stored but worked out anew by `plan`, both for
 * display and at the start of a run. `pickFile` and `import` are coroutines started through
 * `m_tasks`, and after a wait they test a token before they touch the screen again.
 */
#include "features/products/ui/catalog/import/product_import_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/services/import/csv_parser.h"
#include "features/products/services/import/product_import_view.h"
#include "features/products/ui/catalog/import/import_widgets.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>

namespace brelvo {

namespace {

constexpr int kProductImportWidth = 720;

// Two decimals are for display: a value of 1.234 shows as 1.23. A missing value becomes a dash,
// which `moneyQuestion` uses for a reading the sample does not have.
QString importTwoDecimals(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

QVBoxLayout* importColumnOf(QWidget* holder, int spacing = 8)
{
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

ProductImportScreen::ProductImportScreen(ProviderContainer& container, Leading leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks(logFailureTo(lcProducts(), "ProductImportScreen"))
{
    setObjectName(QStringLiteral("product-import-screen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Import products"), this);
    outer->addWidget(m_bar);
    auto* body = new QWidget;
    auto* column = importColumnOf(body, 16);
    column->setContentsMargins(16, 16, 16, 24);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(16);
    // Set before the watches below, since their callbacks lead to `render`, which needs it.
    m_steps = std::make_unique<KeyedWidgets<QWidget>>(steps);
    column->addLayout(steps);
    column->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("product-import-scroll"), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(body, kProductImportWidth));
    outer->addWidget(scroll, 1);

    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& value) {
        m_categoryNames.clear();
        // Two layers are tested: the pointer is null while there is no value, and the optional
        // inside is empty when there is no site. In both cases the list stays empty.
        if (const std::optional<Site>* site = value.latestValue(); site && *site)
            for (const Category& category : (*site)->categories)
                m_categoryNames.append(category.name);
        m_renderSoon.ask();
    });
    m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>& value) {
        m_products = value.hasError() || !value.valueOrNull() ? QList<Product>{} : *value.valueOrNull();
        m_renderSoon.ask();
    });
    // Held while the screen is shown, so a run's controller lives to its end.
    m_consumer.watch(productImportControllerProvider, [](const ImportRunState&) {});
    render();
}

// Gives nothing until there are rows and Name points at a column. That one rule keeps the third
// step off the screen in `render` and makes `import` return at once.
std::optional<ImportPlan> ProductImportScreen::plan() const
{
    if (m_rows.isEmpty() || !m_mapping.contains(ImportField::name))
        return std::nullopt;
    return buildPlan(m_categoryNames, m_products, m_mapping, m_decimalAnswers, m_rows);
}

// A step is known by its key, so the key must hold whatever the step draws; a value left out of it
// would change without the step being rebuilt.
void ProductImportScreen::render()
{
    // Each step is made again only when what it is made from changes; the columns' choices
    // take the mapping in place, and the plan's step is drawn afresh each time.
    QStringList keys;
    if (m_outcome)
        keys.append(QStringLiteral("outcome#") + QString::number(m_runs));
    // For "prices.csv" with 12 rows and 3 columns the parts are file, prices.csv, an empty error,
    // 12 and 3. The control character between them keeps neighbouring parts from running together
    // into the key of another state.
    keys.append(QStringList{QStringLiteral("file"), m_fileName.value_or(QString()), m_error.value_or(QString()),
                            QString::number(m_rows.size()), QString::number(m_headers.size())}
                    .join(QChar(0x1f)));
    // Only the headers count here. A second file with the same headers keeps the combo boxes, and
    // `showMapping` puts the new guess into them.
    if (!m_rows.isEmpty())
        keys.append(QStringLiteral("map") + QChar(0x1f) + m_headers.join(QChar(0x1f)));
    const std::optional<ImportPlan> shown = plan();
    // The counter makes the key new on each render, so this step is always rebuilt.
    if (shown)
        keys.append(QStringLiteral("plan#") + QString::number(++m_renders));
    m_steps->set(keys, [&](const QString& key) -> QWidget* {
        if (key.startsWith(QStringLiteral("outcome#")))
            return outcomeCard(*m_outcome);
        if (key.startsWith(QStringLiteral("file")))
            return step(1, QStringLiteral("Choose a file"), filePicker());
        if (key.startsWith(QStringLiteral("map")))
            return step(2, QStringLiteral("Match the columns"), mappingEditor());
        // Only the plan's key is left at this point, and it is added only when `shown` has a
        // value, so the dereference holds.
        return step(3, QStringLiteral("Check and import"), preview(*shown));
    });
    // Comes after the steps are set, because the combo boxes it fills may just have been made.
    showMapping();
}

void ProductImportScreen::showMapping()
{
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it)
        if (QComboBox* choice = it.value())
            choice->setCurrentIndex(choice->findData(m_mapping.value(it.key(), -1)));
    if (m_needsName)
        m_needsName->setVisible(!m_mapping.contains(ImportField::name));
}

// The layout makes the card the parent of `body`, so deleting the card frees the whole step.
QWidget* ProductImportScreen::step(int number, const QString& title, QWidget* body)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    auto* card = new ImportCard(tokens.rule);
    card->setObjectName(QStringLiteral("import-step-%1").arg(number));
    auto* column = importColumnOf(card, 12);
    column->setContentsMargins(16, 16, 16, 16);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    QLabel* badge = importText(QString::number(number), TextRole::labelLarge, TextTone::onAccent);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    auto* badgeCard = new ImportCard(tokens.accent, tokens.accent);
    badgeCard->setFixedSize(28, 28);
    auto* badgeLine = new QHBoxLayout(badgeCard);
    badgeLine->setContentsMargins(0, 0, 0, 0);
    badgeLine->addWidget(badge);
    head->addWidget(badgeCard);
    head->addWidget(importText(title, TextRole::titleMedium, TextTone::ink), 1);
    column->addLayout(head);
    column->addWidget(body);
    return card;
}

// Draws the file name, the error and the two counts, which are the parts of the "file" key in
// `render`. Anything added here that can change has to be added to that key too.
QWidget* ProductImportScreen::filePicker()
{
    auto* body = new QWidget;
    auto* column = importColumnOf(body);
    column->addWidget(importText(QStringLiteral("A CSV with a header row. Commas, semicolons and tabs all work, and "
                                                "the columns can be in any order."),
                                 TextRole::bodyMedium, TextTone::muted));
    auto* button = new QPushButton(posIcon(PosIcon::description), m_fileName.value_or(QStringLiteral("Choose file")));
    button->setObjectName(QStringLiteral("import-pick-file"));
    button->setProperty("variant", "outlined");
    button->setMinimumHeight(48);
    connect(button, &QPushButton::clicked, this, [this] { m_tasks.start(pickFile()); });
    auto* line = new QHBoxLayout;
    line->addWidget(button);
    line->addStretch(1);
    column->addLayout(line);
    if (m_error)
        column->addWidget(importText(*m_error, TextRole::bodyMedium, TextTone::danger, QStringLiteral("import-error")));
    if (!m_rows.isEmpty())
        column->addWidget(importText(QStringLiteral("%1 rows, %2 columns").arg(m_rows.size()).arg(m_headers.size()),
                                     TextRole::bodySmall, TextTone::muted, QStringLiteral("import-file-size")));
    return body;
}

// Reads the chosen file into locals first and changes the file's members only once there is a
// header and at least one row. Cancelling therefore keeps the file already loaded, though its
// error and the last outcome are cleared before the dialog opens.
QCoro::Task<void> ProductImportScreen::pickFile()
{
    // Taken before the wait, so that afterwards it tells whether the screen is still there.
    const CancellationToken shown = m_tasks.token();
    m_error.reset();
    m_outcome.reset();
    render();
    const QList<PickedFile> files = co_await m_container.read(importFilePickerProvider)
                                        .pick(QStringLiteral("Price lists"),
                                              {QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("tsv")},
                                              false, kMaxFileBytes);
    // The token is tested before any member is used, since the screen may have closed while the
    // dialog was open.
    if (!shown || files.isEmpty())
        co_return;
    const PickedFile& file = files.first();
    if (file.failure) {
        m_error = file.failure;
        render();
        co_return;
    }
    // Has to come before parsing: the picker leaves a file over the limit unread, and its empty
    // bytes would otherwise be reported as a file with nothing under its header.
    if (file.sizeInBytes() > kMaxFileBytes) {
        m_error = QStringLiteral("That file is too big to import.");
        render();
        co_return;
    }
    try {
        const QList<QStringList> rows = parseCsv(decodeImportText(file.bytes));
        // The first row is the header, so five parsed rows give four rows to import, and a single
        // row gives none.
        if (rows.size() < 2) {
            m_error = QStringLiteral("That file has a header row and nothing under it.");
        } else {
            m_fileName = file.name;
            m_headers = rows.first();
            m_rows = rows.mid(1);
            m_mapping = guessMapping(m_headers);
        }
    } catch (...) {
        m_error = failureAfterLead(QStringLiteral("Couldn't read that file: "), std::current_exception());
    }
    render();
}

// Keeps the mapping one to one: a field has one column and a column serves one field. With Name on
// column 0, pointing Price at 0 removes Name, so the third step goes and the hint about Name
// returns. A negative column only unmaps the field.
void ProductImportScreen::mapField(ImportField field, int column)
{
    m_mapping.remove(field);
    if (column >= 0) {
        for (auto it = m_mapping.begin(); it != m_mapping.end();)
            it = it.value() == column ? m_mapping.erase(it) : std::next(it);
        m_mapping.insert(field, column);
    }
    m_renderSoon.ask();
}

QWidget* ProductImportScreen::mappingEditor()
{
    const PosTokens& tokens = PosTokensContext::of(this);
    auto* body = new QWidget;
    auto* column = importColumnOf(body);
    // The old entries refer to the combo boxes of an earlier editor; `showMapping` must see only
    // the ones made below.
    m_choices.clear();
    for (const ImportField field : kImportFields) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        // The label is rich text for the sake of the coloured star, so the field's own name is
        // escaped.
        QString label = importFieldLabel(field).toHtmlEscaped();
        if (importFieldRequired(field))
            label += QStringLiteral(" <span style=\"color:%1\">*</span>").arg(tokens.danger.name());
        auto* name = new QLabel(label);
        name->setTextFormat(Qt::RichText);
        setTextRole(name, TextRole::bodyMedium, TextTone::ink);
        name->setFixedWidth(110);
        line->addWidget(name);
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("import-map-") + importFieldKey(field));
        choice->setMinimumHeight(44);
        choice->setMinimumContentsLength(8);
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->addItem(QStringLiteral("— not in this file —"), -1);
        for (int i = 0; i < m_headers.size(); ++i) {
            // An empty header at index 2 is shown as "Column 3". Over 40 characters, 39 are kept
            // and an ellipsis added. The item's data is the column index, so shortened or repeated
            // headers still map to the right column.
            const QString header = m_headers[i].isEmpty() ? QStringLiteral("Column %1").arg(i + 1) : m_headers[i];
            choice->addItem(header.size() > 40 ? header.left(39) + QStringLiteral("…") : header, i);
        }
        m_choices.insert(field, choice);
        // `activated` fires for the user's choice and not for `setCurrentIndex`, so `showMapping`
        // can fill the boxes without calling back into `mapField`.
        connect(choice, &QComboBox::activated, this,
                [this, field, choice](int index) { mapField(field, choice->itemData(index).toInt()); });
        line->addWidget(choice, 1);
        column->addLayout(line);
    }
    m_needsName = importText(QStringLiteral("Point Name at a column to go on."), TextRole::bodyMedium, TextTone::danger,
                             QStringLiteral("import-needs-name"));
    // Its visibility is left to `showMapping`, which runs at the end of each render.
    column->addWidget(m_needsName);
    return body;
}

// Lays out what `importPreviewOf` derives from the plan and the policy: tallies, problems, the
// choices that affect the run, samples and last the button or the progress. It keeps no reference
// to `plan`, which lives only as long as the render that calls it.
QWidget* ProductImportScreen::preview(const ImportPlan& plan)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const ImportPreviewView view = importPreviewOf(plan, m_policy);
    auto* body = new QWidget;
    auto* column = importColumnOf(body);
    for (const ImportTally& tally : view.tallies)
        column->addWidget(importTally(tally.key, tally.label, tally.count,
                                      tally.tone == ImportTone::danger ? tokens.danger
                                      : tally.tone == ImportTone::warn ? tokens.warn
                                                                       : tokens.accent));
    if (view.newCategories)
        column->addWidget(importText(*view.newCategories, TextRole::bodySmall, TextTone::muted,
                                     QStringLiteral("import-new-categories")));
    for (int i = 0; i < view.problems.size(); ++i)
        column->addWidget(importText(view.problems[i], TextRole::bodySmall, TextTone::danger,
                                     QStringLiteral("import-problem-%1").arg(i)));
    if (view.moreProblems)
        column->addWidget(importText(*view.moreProblems, TextRole::bodySmall, TextTone::danger,
                                     QStringLiteral("import-problems-more")));
    // Read once, so the radios and the choice between button and progress bar agree within one
    // build.
    const bool busy = running();
    if (view.duplicates) {
        column->addWidget(importText(*view.duplicates, TextRole::bodyMedium, TextTone::ink));
        // Makes these two radios exclusive among themselves, apart from the pairs that the money
        // questions add.
        auto* group = new QButtonGroup(body);
        for (const DuplicatePolicy policy : {DuplicatePolicy::skip, DuplicatePolicy::update}) {
            auto* radio = new QRadioButton(duplicatePolicyLabel(policy));
            radio->setObjectName(policy == DuplicatePolicy::skip ? QStringLiteral("import-policy-skip")
                                                                 : QStringLiteral("import-policy-update"));
            radio->setChecked(m_policy == policy);
            radio->setEnabled(!busy);
            radio->setMinimumHeight(40);
            group->addButton(radio);
            // `clicked` is not emitted by `setChecked`, so restoring the choice during a rebuild
            // does not ask for another render.
            connect(radio, &QRadioButton::clicked, this, [this, policy] {
                m_policy = policy;
                // Asked for rather than done here: a render gives the plan's step a new key and so
                // replaces the very radio whose signal is being handled.
                m_renderSoon.ask();
            });
            column->addWidget(radio);
        }
    }
    for (const MoneyQuestion& question : plan.questions)
        column->addWidget(moneyQuestion(question));
    if (!view.samples.isEmpty())
        column->addWidget(importText(QStringLiteral("First few:"), TextRole::bodySmall, TextTone::muted));
    for (int i = 0; i < view.samples.size(); ++i)
        column->addWidget(importText(view.samples[i], TextRole::bodySmall, TextTone::muted,
                                     QStringLiteral("import-sample-%1").arg(i)));
    if (busy) {
        m_progressBar = new QProgressBar;
        m_progressBar->setObjectName(QStringLiteral("import-progress"));
        m_progressBar->setTextVisible(false);
        column->addWidget(m_progressBar);
        m_progressText = importText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("import-progress-text"));
        m_progressText->setAlignment(Qt::AlignCenter);
        column->addWidget(m_progressText);
        // Fills the new bar at once, since a rebuild in the middle of a run would otherwise show
        // it blank until the next report.
        showProgress();
    } else {
        auto* run = new QPushButton(posIcon(PosIcon::download, TextTone::onAccent), view.runText);
        run->setObjectName(QStringLiteral("import-run"));
        run->setMinimumHeight(48);
        run->setEnabled(view.canRun);
        connect(run, &QPushButton::clicked, this, [this] { m_tasks.start(import()); });
        column->addWidget(run);
    }
    return body;
}

// Shows one sample read both ways: `a` by the parser's default, `b` with the separator passed in
// explicitly. The user picks by result and not by the name of a number format.
QWidget* ProductImportScreen::moneyQuestion(const MoneyQuestion& question)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("import-question-") + importFieldKey(question.field));
    auto* column = importColumnOf(block, 4);
    const std::optional<double> a = parseMoney(question.sample);
    const std::optional<double> b = parseMoney(question.sample, question.separator);
    column->addWidget(importText(QStringLiteral("%1: does \"%2\" mean %3 or %4?")
                                     .arg(importFieldLabel(question.field), question.sample, importTwoDecimals(a),
                                          importTwoDecimals(b)),
                                 TextRole::labelLarge, TextTone::ink));
    // The set holds only the fields answered as decimal. A field that is absent counts as
    // grouping, so that radio is checked before any answer is given.
    const bool decimal = m_decimalAnswers.contains(question.field);
    auto* group = new QButtonGroup(block);
    const std::pair<bool, std::optional<double>> readings[] = {{false, a}, {true, b}};
    for (const auto& [asDecimal, reading] : readings) {
        auto* radio = new QRadioButton(importTwoDecimals(reading));
        radio->setObjectName(block->objectName() + (asDecimal ? QStringLiteral("-decimal") : QStringLiteral("-grouping")));
        radio->setChecked(decimal == asDecimal);
        // A reading the sample does not have cannot be chosen.
        radio->setEnabled(!running() && reading.has_value());
        radio->setMinimumHeight(40);
        group->addButton(radio);
        // The field is copied into the lambda because `question` belongs to a plan that is gone by
        // the time a click arrives.
        connect(radio, &QRadioButton::clicked, this, [this, field = question.field, asDecimal] {
            if (asDecimal)
                m_decimalAnswers.insert(field);
            else
                m_decimalAnswers.remove(field);
            m_renderSoon.ask();
        });
        column->addWidget(radio);
    }
    return block;
}

// Builds the plan afresh, so the latest mapping, answers and catalogue count. `shown` lives in the
// coroutine's frame and so stays valid while the controller works through it.
QCoro::Task<void> ProductImportScreen::import()
{
    const std::optional<ImportPlan> shown = plan();
    if (!shown || running())
        co_return;
    const CancellationToken open = m_tasks.token();
    // Set before the render, so that `showProgress` has figures from the start: 40 valid rows
    // begin as "0 of 40".
    m_progress = std::pair<int, int>(0, static_cast<int>(shown->valid().size()));
    render();
    ProductImportController& controller = m_container.read(productImportControllerProvider.notifier());
    const ImportOutcome outcome = co_await controller.run(*shown, m_policy, [this, open](int done, int total) {
        // A report can come after the screen has closed, so the token is tested before
        // `m_progress` or the widgets are touched.
        if (!open)
            return;
        m_progress = std::pair<int, int>(done, total);
        // Updates the bar in place; a render here would rebuild the whole plan step for each
        // report.
        showProgress();
    });
    if (!open)
        co_return;
    m_progress.reset();
    m_outcome = outcome;
    ++m_runs;
    // Without rows and headers neither the mapping nor the plan gets a key, so the next render
    // leaves the outcome card and the file step. `m_fileName` stays, so the button still names the
    // file.
    m_rows.clear();
    m_headers.clear();
    render();
}

void ProductImportScreen::showProgress()
{
    // Either widget may be missing when no bar has been built, and there may be no run to report
    // on.
    if (!m_progress || !m_progressBar || !m_progressText)
        return;
    // A total of 0 gives the range 0 to 0, which `QProgressBar` draws as a busy indicator instead
    // of a share.
    m_progressBar->setRange(0, m_progress->second == 0 ? 0 : m_progress->second);
    m_progressBar->setValue(m_progress->first);
    m_progressText->setText(QStringLiteral("%1 of %2").arg(m_progress->first).arg(m_progress->second));
}

QWidget* ProductImportScreen::outcomeCard(const ImportOutcome& outcome)
{
    // Both are optionals, so being set is what counts, not the value inside.
    const bool stopped = outcome.stoppedAtLine || outcome.categoryFailure;
    const auto [card, column] = importOutcomeCard(PosTokensContext::of(this), stopped, QStringLiteral("import-outcome"));
    QString title;
    // The category failure comes first: when both are set its text is the title, and the line
    // number is not shown.
    if (outcome.categoryFailure)
        title = *outcome.categoryFailure;
    else if (outcome.stoppedAtLine)
        title = QStringLiteral("Stopped at line %1").arg(*outcome.stoppedAtLine);
    else
        title = QStringLiteral("Imported %1 products").arg(outcome.created + outcome.updated);
    column->addWidget(importText(title, TextRole::titleMedium, TextTone::ink, QStringLiteral("import-outcome-title")));
    QStringList counts;
    // Counts of zero are left out, and with nothing to list the whole line is dropped.
    if (outcome.created > 0)
        counts.append(QStringLiteral("%1 created").arg(outcome.created));
    if (outcome.updated > 0)
        counts.append(QStringLiteral("%1 updated").arg(outcome.updated));
    if (outcome.skipped > 0)
        counts.append(QStringLiteral("%1 skipped").arg(outcome.skipped));
    if (outcome.categoriesCreated > 0)
        counts.append(QStringLiteral("%1 categories created").arg(outcome.categoriesCreated));
    if (!counts.isEmpty())
        column->addWidget(importText(counts.join(QStringLiteral(" · ")), TextRole::bodySmall, TextTone::muted,
                                     QStringLiteral("import-outcome-counts")));
    // Depends on the line alone, so the advice also appears under a title taken from a category
    // failure.
    if (outcome.stoppedAtLine)
        column->addWidget(importText(QStringLiteral("Everything before that line is saved. Fix the row and import the "
                                                    "file again -- rows already in the catalogue are skipped."),
                                     TextRole::bodySmall, TextTone::muted));
    return card;
}

}  // namespace brelvo
