/*
 * Lists a site's percentage adjustments and lets the user switch, add, edit and delete them. The
 * page draws from currentSiteProvider alone: a click starts a task that writes through
 * AdjustmentsController, and the rows change when the site comes back different. The edit form
 * works on its own copy and hands back a finished Adjustment, so nothing is written until the form
 * has closed as accepted. The edit and delete coroutines take a cancellation token first and check
 * it after waiting for the user, because the page may be gone by then.
 */
#include "features/settings/ui/adjustments/adjustments_page.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/async_data_alerts.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_pill.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/settings/services/adjustments_controller.h"
#include "features/settings/ui/settings_page_parts.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

QFrame* rowDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel* wrapped(const QString& text, TextRole role, TextTone tone) { return settingsText(text, role, tone); }

}  // namespace

QString adjustmentPercentText(double percent, bool withSign)
{
    QString number = QString::number(percent, 'g', QLocale::FloatingPointShortest);
    // A whole number comes out without a point, so ".0" is added. Text with an exponent is left
    // alone, since ".0" after the exponent would not read back as a number.
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    if (!withSign)
        return number;
    // Only zero and above need a sign added, as a negative number carries its own minus; 0 reads
    // "+0.0%".
    return (percent >= 0 ? QStringLiteral("+") : QString()) + number + QStringLiteral("%");
}

QString adjustmentCategoriesText(const Site& site, const Adjustment& adjustment)
{
    // An empty list is the stored form of "applies to everything", the same meaning the edit form
    // gives to no box ticked.
    if (adjustment.categories.isEmpty())
        return QStringLiteral("All categories");
    QStringList names;
    for (const QString& id : adjustment.categories) {
        // An id without a category in the site still takes a place among the names, so the count
        // after the plus stays true to what is stored.
        const auto found = std::find_if(site.categories.begin(), site.categories.end(),
                                        [&](const Category& category) { return category.id == id; });
        names.append(found == site.categories.end() ? QStringLiteral("Unknown") : found->name);
    }
    if (names.size() <= 2)
        return names.join(QStringLiteral(", "));
    // With four names the first two are shown and 4 - 2 = 2 are counted, as in "Beer, Wine +2
    // more".
    return names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" +%1 more").arg(names.size() - 2);
}

// The adjustment, its inclusive flag and its category ids are copied into members, and the site is
// read only while the boxes are built. No adjustment means a new one, with the flag off and no
// categories. The setup calls add to the same layout, so their order is the order on screen.
AdjustmentEditDialog::AdjustmentEditDialog(const std::optional<Adjustment>& adjustment, const Site& site, QWidget* parent)
    : QDialog(parent),
      m_adjustment(adjustment),
      m_inclusive(adjustment ? adjustment->incl : false),
      m_selectedCategories(adjustment ? adjustment->categories : QStringList())
{
    setObjectName(QStringLiteral("adjustment-dialog"));
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, adjustment ? QStringLiteral("Edit Adjustment") : QStringLiteral("Add Adjustment"), 500);

    setupNameAndPercent(frame.content);
    setupSwitches(frame.content);
    setupCategories(frame.content, site);
    auto* cancel =
        setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("adjustment-cancel"), SetupButtonLook::text);
    auto* saveButton =
        setupDialogButton(QStringLiteral("Save"), QStringLiteral("adjustment-save"), SetupButtonLook::filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &AdjustmentEditDialog::save);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(saveButton);
}

void AdjustmentEditDialog::setupNameAndPercent(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(m_adjustment ? m_adjustment->name : QString());
    m_name->setObjectName(QStringLiteral("adjustment-name"));
    m_name->setPlaceholderText(QStringLiteral("e.g., Public holiday surcharge"));
    content->addWidget(m_name);
    m_nameError = wrapped({}, TextRole::bodySmall, TextTone::danger);
    m_nameError->setObjectName(QStringLiteral("adjustment-name-error"));
    m_nameError->hide();
    content->addWidget(m_nameError);

    content->addWidget(setupFieldLabel(QStringLiteral("Percentage")));
    auto* percentLine = new QHBoxLayout;
    // An existing percent is written without the percent mark because check() parses the field as
    // a plain number, and a "%" in the text would fail. A new adjustment starts at 10.
    m_percent =
        new QLineEdit(m_adjustment ? adjustmentPercentText(m_adjustment->percent, false) : QStringLiteral("10"));
    m_percent->setObjectName(QStringLiteral("adjustment-percent"));
    m_percent->setPlaceholderText(QStringLiteral("10 for +10%, -20 for -20%"));
    // Only a hint to on-screen keyboards: letters can still be typed or pasted, which is why
    // check() tests the text.
    m_percent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    percentLine->addWidget(m_percent, 1);
    percentLine->addWidget(wrapped(QStringLiteral("%"), TextRole::bodyLarge, TextTone::muted));
    content->addLayout(percentLine);
    m_percentError = wrapped({}, TextRole::bodySmall, TextTone::danger);
    m_percentError->setObjectName(QStringLiteral("adjustment-percent-error"));
    m_percentError->hide();
    content->addWidget(m_percentError);
}

void AdjustmentEditDialog::setupSwitches(QVBoxLayout* content)
{
    auto* enabledRow = new QHBoxLayout;
    auto* enabledWords = new QVBoxLayout;
    enabledWords->addWidget(wrapped(QStringLiteral("Enabled"), TextRole::bodyLarge, TextTone::ink));
    enabledWords->addWidget(wrapped(QStringLiteral("Turn this adjustment on or off"), TextRole::bodySmall, TextTone::muted));
    enabledRow->addLayout(enabledWords, 1);
    m_enabled = new PosSwitch;
    m_enabled->setObjectName(QStringLiteral("adjustment-enabled"));
    m_enabled->setCheckable(true);
    m_enabled->setMinimumSize(48, 48);
    m_enabled->setChecked(m_adjustment ? m_adjustment->enabled : false);
    enabledRow->addWidget(m_enabled);
    content->addLayout(enabledRow);

    // Shows the stored flag but takes no input: the box is disabled and connected to nothing, and
    // save() writes m_inclusive back as it came. An adjustment stored as inclusive therefore stays
    // inclusive after an edit.
    auto* inclusive = new QCheckBox(QStringLiteral("Inclusive"));
    inclusive->setObjectName(QStringLiteral("adjustment-inclusive"));
    inclusive->setMinimumHeight(48);
    inclusive->setChecked(m_inclusive);
    inclusive->setEnabled(false);
    content->addWidget(inclusive);
    content->addWidget(wrapped(QStringLiteral("Not currently implemented - all adjustments are added to price"),
                               TextRole::bodySmall, TextTone::muted));
}

void AdjustmentEditDialog::setupCategories(QVBoxLayout* content, const Site& site)
{
    content->addSpacing(8);
    content->addWidget(wrapped(QStringLiteral("Apply to Categories"), TextRole::titleMedium, TextTone::ink));
    content->addWidget(wrapped(QStringLiteral("Leave all unchecked to apply to all categories"), TextRole::bodySmall,
                               TextTone::muted));
    auto* boxes = new QWidget;
    auto* boxList = new QVBoxLayout(boxes);
    boxList->setContentsMargins(8, 4, 8, 4);
    boxList->setSpacing(0);
    for (const Category& category : site.categories) {
        auto* box = new QCheckBox(category.name);
        box->setObjectName(QStringLiteral("adjustment-category-") + category.id);
        box->setMinimumHeight(48);
        // Set before the signal is connected. The other way round, ticking a stored category here
        // would fire toggled and append its id a second time.
        box->setChecked(m_selectedCategories.contains(category.id));
        const QString id = category.id;
        // The id is captured by value, as the handler runs long after the loop. A newly ticked id
        // goes to the end of the list that save() stores: from a, b, clearing and ticking a again
        // gives b, a.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                m_selectedCategories.append(id);
            else
                m_selectedCategories.removeOne(id);
        });
        boxList->addWidget(box);
    }
    boxList->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("adjustment-categories"));
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(200);
    scroll->setFrameShape(QFrame::StyledPanel);
    scroll->setWidget(boxes);
    content->addWidget(scroll);
}

QCheckBox* AdjustmentEditDialog::categoryBox(const QString& id) const
{
    return findChild<QCheckBox*>(QStringLiteral("adjustment-category-") + id);
}

QString AdjustmentEditDialog::fieldError(const QString& field) const
{
    const QLabel* label = field == QLatin1String("name") ? m_nameError : m_percentError;
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false
    // whenever the dialog is not on screen.
    return label->isHidden() ? QString() : label->text();
}

// Checks both fields before answering, so the user sees both problems at once, and clears a
// message whose field has been put right. The text is trimmed first, so a name of spaces counts as
// empty.
bool AdjustmentEditDialog::check()
{
    const QString name = m_name->text().trimmed();
    const QString nameProblem = name.isEmpty() ? QStringLiteral("Name is required") : QString();
    const QString typed = m_percent->text().trimmed();
    bool read = false;
    const double percent = typed.toDouble(&read);
    QString percentProblem;
    // Tested in this order so that one message is chosen: an empty field is missing, "abc" is no
    // number, 1000.5 is out of range. Both limits are allowed, so -100 and 1000 pass.
    if (typed.isEmpty())
        percentProblem = QStringLiteral("Percentage is required");
    else if (!read || !std::isfinite(percent))
        percentProblem = QStringLiteral("Enter a valid number");
    else if (percent < -100 || percent > 1000)
        percentProblem = QStringLiteral("Percentage must be between -100 and 1000");
    m_nameError->setText(nameProblem);
    m_nameError->setVisible(!nameProblem.isEmpty());
    m_percentError->setText(percentProblem);
    m_percentError->setVisible(!percentProblem.isEmpty());
    return nameProblem.isEmpty() && percentProblem.isEmpty();
}

void AdjustmentEditDialog::save()
{
    if (!check())
        return;
    Adjustment saved;
    // An edit keeps its id, so updateAdjustment() gets the same adjustment back under the same
    // key; a new one gets its id here, before it reaches the controller.
    saved.id = m_adjustment ? m_adjustment->id : idGen14();
    saved.name = m_name->text().trimmed();
    saved.percent = m_percent->text().trimmed().toDouble();
    saved.enabled = m_enabled->isChecked();
    saved.incl = m_inclusive;
    saved.categories = m_selectedCategories;
    // Set before accept(), which ends the dialog and lets the waiting handleEditAdjustment() read
    // result().
    m_result = saved;
    accept();
}

// Builds the widgets first, then watches, then draws: redraw() needs m_empty, m_listed and m_rows,
// all of which come from setupBody().
AdjustmentsPage::AdjustmentsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "AdjustmentsPage"); })
{
    setObjectName(QStringLiteral("AdjustmentsPage"));
    m_body = buildSettingsListPage(this, leading ? leading(this) : nullptr, QStringLiteral("Price Adjustments"),
                                   QStringLiteral("adjustments"));
    m_body->setSpacing(0);
    setupBody();

    // The new value is not used here; redraw() reads the provider itself, so it draws what is
    // current when it runs.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { m_redrawSoon.ask(); });
    // Watching the controller also keeps it alive while the page is shown.
    m_consumer.watch(adjustmentsControllerProvider, [this](const AsyncValue<std::monostate>& state) {
        AsyncDataAlerts::showAlertDialogOnError(state, this, m_tasks);
    });
    redraw();
}

AdjustmentsPage::~AdjustmentsPage() = default;

QWidget* AdjustmentsPage::row(const QString& id) const
{
    return findChild<QWidget*>(QStringLiteral("adjustment-row-") + id);
}

void AdjustmentsPage::editAdjustment(const std::optional<Adjustment>& adjustment)
{
    m_tasks.start(handleEditAdjustment(adjustment));
}

// Builds both faces of the page, the empty notice and the list, into the same body. At most one is
// visible at a time, so each can claim the whole height with its stretch of 1.
void AdjustmentsPage::setupBody()
{
    {
        m_empty = new QWidget;
        m_empty->setObjectName(QStringLiteral("adjustments-empty"));
        auto* stack = new QVBoxLayout(m_empty);
        stack->setSpacing(12);
        auto* icon = new IconView(posIcon(PosIcon::percent), 80);
        auto* heading = wrapped(QStringLiteral("No Price Adjustments"), TextRole::titleLarge, TextTone::ink);
        heading->setAlignment(Qt::AlignCenter);
        auto* line = wrapped(QStringLiteral("Add price adjustments like holiday surcharges, sales discounts, or "
                                            "category-specific pricing"),
                             TextRole::bodyMedium, TextTone::muted);
        line->setAlignment(Qt::AlignCenter);
        QPushButton* add = settingsAddButton(QStringLiteral("Add Your First Adjustment"), QStringLiteral("adjustments-add-first"));
        connect(add, &QPushButton::clicked, this, [this] { editAdjustment(std::nullopt); });
        stack->addStretch();
        stack->addWidget(icon, 0, Qt::AlignHCenter);
        stack->addWidget(heading);
        stack->addWidget(line);
        stack->addWidget(add, 0, Qt::AlignHCenter);
        stack->addStretch();
        m_body->addWidget(m_empty, 1);
    }
    m_listed = new QWidget;
    auto* listed = new QVBoxLayout(m_listed);
    listed->setContentsMargins(0, 0, 0, 0);
    listed->setSpacing(0);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("adjustments-info"));
    card->setProperty("card", true);
    auto* cardLine = new QHBoxLayout(card);
    cardLine->setContentsMargins(12, 12, 12, 12);
    cardLine->setSpacing(12);
    cardLine->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::accent), 24), 0, Qt::AlignTop);
    cardLine->addWidget(wrapped(QStringLiteral("Price adjustments apply percentage changes to selected categories. "
                                               "Turn them on/off as needed."),
                                TextRole::bodyMedium, TextTone::ink),
                        1);
    listed->addWidget(card);
    listed->addSpacing(8);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The rows get a layout of their own, so redrawing them leaves the info card above and the add
    // button below alone. It is emplaced here because the layout does not exist when the member is
    // constructed.
    m_rows.emplace(rows);
    listed->addLayout(rows);
    listed->addSpacing(16);
    QPushButton* add = settingsAddButton(QStringLiteral("Add New Adjustment"), QStringLiteral("adjustments-add"));
    connect(add, &QPushButton::clicked, this, [this] { editAdjustment(std::nullopt); });
    listed->addWidget(add, 0, Qt::AlignHCenter);
    listed->addStretch(1);
    m_body->addWidget(m_listed, 1);
}

// Without a loaded site both parts are hidden and the row list is empty, so "No Price Adjustments"
// appears only for a site known to have none.
void AdjustmentsPage::redraw()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    m_empty->setVisible(site && site->adjustments.isEmpty());
    m_listed->setVisible(site && !site->adjustments.isEmpty());
    // The category text is part of the look, so renaming a category rebuilds the rows that name it
    // although their adjustments are unchanged.
    QList<RowLook> looks;
    if (site)
        for (const Adjustment& adjustment : site->adjustments)
            looks.append({adjustment, adjustmentCategoriesText(*site, adjustment)});
    // Rows are matched by adjustment id, so ids must be unique within the site.
    m_rows->set(
        looks, [](const RowLook& look) { return look.adjustment.id; },
        [this](const RowLook& look) { return adjustmentRow(look); });
}

// The row with its divider below.
QWidget* AdjustmentsPage::adjustmentRow(const RowLook& look)
{
    const Adjustment& adjustment = look.adjustment;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget;
    column->addWidget(row);
    column->addWidget(rowDivider());
    row->setObjectName(QStringLiteral("adjustment-row-") + adjustment.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(12);

    auto* switchColumn = new QVBoxLayout;
    switchColumn->setSpacing(2);
    auto* toggle = new PosSwitch;
    toggle->setObjectName(QStringLiteral("adjustment-switch"));
    toggle->setCheckable(true);
    toggle->setMinimumSize(48, 48);
    toggle->setChecked(adjustment.enabled);
    // The handlers below capture copies: look is a reference to the caller's data, and they run
    // long after this call.
    const QString id = adjustment.id;
    const bool stored = adjustment.enabled;
    // By the time clicked arrives the switch has already flipped, and wanted is its new state. For
    // a stored "on", a click gives wanted = false, the switch is put back to on and
    // toggleAdjustmentEnabled(id, false) starts. If that write fails, the row already shows what
    // is stored. clicked, unlike toggled, is not fired by setChecked(), so putting the switch back
    // does not start another write.
    connect(toggle, &PosSwitch::clicked, this, [this, toggle, id, stored](bool wanted) {
        toggle->setChecked(stored);   // it moves once the site comes back changed
        m_tasks.start(m_container.read(adjustmentsControllerProvider.notifier()).toggleAdjustmentEnabled(id, wanted));
    });
    switchColumn->addWidget(toggle, 0, Qt::AlignHCenter);
    auto* pill = adjustment.enabled ? new StatusPill(StatusTone::pass, QStringLiteral("On"))
                                    : new StatusPill(StatusTone::neutral, QStringLiteral("Off"));
    pill->setObjectName(QStringLiteral("adjustment-state"));
    switchColumn->addWidget(pill, 0, Qt::AlignHCenter);
    line->addLayout(switchColumn);

    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    auto* name = new QLabel(adjustment.name);
    name->setWordWrap(true);
    name->setObjectName(QStringLiteral("adjustment-name"));
    setTextRole(name, TextRole::bodyLarge, TextTone::ink, adjustment.enabled ? QFont::Bold : QFont::Normal);
    words->addWidget(name);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    auto* percent = new StatusPill(StatusTone::neutral, adjustmentPercentText(adjustment.percent),
                                   adjustment.percent >= 0 ? PosIcon::arrowUpward : PosIcon::arrowDownward);
    percent->setObjectName(QStringLiteral("adjustment-percent-") + adjustment.id);
    pills->addWidget(percent);
    if (adjustment.incl) {
        auto* inclusive = new StatusPill(StatusTone::neutral, QStringLiteral("Inclusive"), PosIcon::sell);
        inclusive->setObjectName(QStringLiteral("adjustment-inclusive"));
        pills->addWidget(inclusive);
    }
    pills->addStretch(1);
    words->addLayout(pills);
    auto* categories = wrapped(look.categories, TextRole::bodySmall, TextTone::muted);
    categories->setObjectName(QStringLiteral("adjustment-categories"));
    words->addWidget(categories);
    line->addLayout(words, 1);

    QToolButton* edit = settingsIconButton(PosIcon::edit, TextTone::muted, QStringLiteral("Edit"), QStringLiteral("adjustment-edit"));
    connect(edit, &QToolButton::clicked, this, [this, adjustment] { editAdjustment(adjustment); });
    line->addWidget(edit);
    QToolButton* remove =
        settingsIconButton(PosIcon::trash, TextTone::danger, QStringLiteral("Delete"), QStringLiteral("adjustment-delete"));
    connect(remove, &QToolButton::clicked, this, [this, adjustment] { m_tasks.start(handleDeleteAdjustment(adjustment)); });
    line->addWidget(remove);
    return block;
}

// Opens the form, waits for it to close and writes the result. The parameter is taken by value
// because the coroutine goes on after editAdjustment() has returned.
QCoro::Task<void> AdjustmentsPage::handleEditAdjustment(std::optional<Adjustment> adjustment)
{
    // Taken while the page surely exists; after the wait it can be asked without touching the
    // page.
    const CancellationToken alive = m_tasks.token();
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    if (!site)
        co_return;
    // Deleted only once its result is taken: a dialog deleted on close could go before the
    // answer reaches here, and the save would be lost without a word.
    QPointer<AdjustmentEditDialog> dialog = new AdjustmentEditDialog(adjustment, *site, window());
    // The dialog hangs from the window, not the page, so either can go first during the wait. The
    // QPointer turns null if the window takes the dialog with it, which counts as cancelled.
    const int answer = co_await awaitDialog(dialog, alive);
    const std::optional<Adjustment> edited =
        answer == QDialog::Accepted && dialog ? dialog->result() : std::nullopt;
    // Done before the alive check, so the dialog is also released when the page has gone; the
    // window would otherwise keep it.
    if (dialog)
        dialog->deleteLater();
    // m_container below is a member, so nothing past this point may run once the page is gone.
    if (!alive || !edited)
        co_return;
    AdjustmentsController& controller = m_container.read(adjustmentsControllerProvider.notifier());
    QCoro::Task<void> writing = adjustment ? controller.updateAdjustment(*edited) : controller.addAdjustment(*edited);
    co_await std::move(writing);
}

// Deletes by id after asking, so what goes is the adjustment then stored under that id, even if it
// changed while the question was open.
QCoro::Task<void> AdjustmentsPage::handleDeleteAdjustment(Adjustment adjustment)
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<bool>> asking =
        showAlertDialog(this, QStringLiteral("Delete Adjustment?"),
                        QStringLiteral("Are you sure you want to delete \"%1\"?").arg(adjustment.name),
                        QStringLiteral("Cancel"), QStringLiteral("Delete"));
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty optional is not equal to true, so only an explicit yes goes on to delete.
    if (!alive || answer != true)
        co_return;
    QCoro::Task<void> deleting = m_container.read(adjustmentsControllerProvider.notifier()).deleteAdjustment(adjustment.id);
    co_await std::move(deleting);
}

}  // namespace brelvo
