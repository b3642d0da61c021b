/*
 * Shows a site's delivery options with the settings they share, and saves edits to them. watchSite
 * listens to the config of the current site, and redraw derives the screen from that config and
 * m_busy. The row and add buttons start coroutines in m_tasks that reread the config, change a
 * copy of its options and pass it to write; the shared boxes reach write through commitShared.
 * write raises m_busy, saves, reloads and redraws, so an edit shows up through the reloaded
 * config. DeliveryOptionDialog only collects one option and leaves it as a result, saving nothing
 * itself.
 */
#include "features/online/ui/ordering/delivery_options_section.h"

#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/online/services/delivery_options_view.h"
#include "features/online/ui/online_text.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "utils/double_extensions.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kOptionNameLimit = 80;

// Copies out the part of a config that is saved beside the options. Each shared commit starts from
// this copy and changes one field, so the others go back as they were read; an edit to the options
// alone saves the copy unchanged.
DeliverySettings settingsOf(const DeliveryConfig& config)
{
    return DeliverySettings{.cutoffDaysBefore = config.cutoffDaysBefore,
                            .cutoffTime = config.cutoffTime,
                            .freeOver = config.freeOver,
                            .horizonDays = config.horizonDays,
                            .note = config.note};
}

QLabel* fieldError(const QString& name)
{
    QLabel* label = onlineText({}, TextRole::bodySmall, TextTone::danger, name);
    label->hide();
    return label;
}

// No message both clears and hides the label, so an error from an earlier attempt disappears once
// its field passes.
void showFieldError(QLabel* label, const std::optional<QString>& message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

}  // namespace

// m_value is what the text is compared with when the box loses focus. Enter skips that comparison,
// so pressing it in an unchanged box commits too. The text goes out untrimmed; the handlers in
// setupCommits trim it.
DeliveryMiniField::DeliveryMiniField(const QString& value, const QString& hint, QWidget* parent)
    : QLineEdit(value, parent), m_value(value)
{
    setPlaceholderText(hint);
    setMinimumHeight(48);   // a thumb's target
    connect(this, &QLineEdit::returnPressed, this, [this] { emit committed(text()); });
}

void DeliveryMiniField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the box commits only a changed text: with m_value "50.00", the text " 50.00 " trims
    // to the same and stays quiet, while "50" differs as text and is committed although the amount
    // is equal.
    if (text().trimmed() != m_value)
        emit committed(text());
}

DeliveryOptionDialog::DeliveryOptionDialog(std::optional<DeliveryOptionConfig> editing, QWidget* parent)
    : QDialog(parent), m_editing(std::move(editing))
{
    setObjectName(QStringLiteral("delivery-option-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(
        this, m_editing ? QStringLiteral("Edit delivery option") : QStringLiteral("Add delivery option"), 420);
    setupNameAndPrice(frame.content);
    setupDays(frame.content);
    m_online = new PosSwitch;
    frame.content->addWidget(switchRow(m_online, QStringLiteral("Offer this online"),
                                       QStringLiteral("Off keeps it for orders you take yourself. It is never shown on "
                                                      "your storefront."),
                                       QStringLiteral("delivery-option-online")));
    m_online->setChecked(m_editing ? m_editing->showOnline : true);

    QPushButton* cancel =
        setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("delivery-option-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    frame.actions->addWidget(cancel);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("delivery-option-save"), SetupButtonLook::filled);
    connect(m_save, &QPushButton::clicked, this, &DeliveryOptionDialog::submit);
    frame.actions->addWidget(m_save);
    m_name->setFocus();
}

void DeliveryOptionDialog::setupNameAndPrice(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(m_editing ? m_editing->name : QString());
    m_name->setObjectName(QStringLiteral("delivery-option-name"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Whitianga - Mon & Tue"));
    content->addWidget(m_name);
    m_nameError = fieldError(QStringLiteral("delivery-option-name-error"));
    content->addWidget(m_nameError);
    content->addWidget(onlineText(QStringLiteral("Customers read this exactly as you type it."), TextRole::bodySmall,
                                  TextTone::muted));

    content->addWidget(setupFieldLabel(QStringLiteral("Price")));
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(onlineText(QStringLiteral("$"), TextRole::bodyLarge));
    m_price = new QLineEdit(m_editing ? twoDecimalText(m_editing->price) : QString());
    m_price->setObjectName(QStringLiteral("delivery-option-price"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The pattern keeps out signs, letters and spaces, yet lets through an empty box or "1.2.3",
    // so submit still has to parse the text.
    m_price->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_price));
    connect(m_price, &QLineEdit::returnPressed, this, &DeliveryOptionDialog::submit);
    priceRow->addWidget(m_price, 1);
    content->addLayout(priceRow);
    m_priceError = fieldError(QStringLiteral("delivery-option-price-error"));
    content->addWidget(m_priceError);
    content->addWidget(
        onlineText(QStringLiteral("Including GST. Enter 0 for free delivery."), TextRole::bodySmall, TextTone::muted));
    // Moving on from the name goes to the price.
    connect(m_name, &QLineEdit::returnPressed, m_price, [this] { m_price->setFocus(); });
}

void DeliveryOptionDialog::setupDays(QVBoxLayout* content)
{
    content->addWidget(onlineText(QStringLiteral("Runs on certain days?"), TextRole::titleMedium));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    const QList<int> runs = m_editing && m_editing->weekdays ? *m_editing->weekdays : QList<int>();
    // Days run from 1 to 7 and the chips are appended in that order, so day d sits at m_days[d -
    // 1]; submit relies on this.
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new PosChip(formatWeekdays({day}));
        chip->setObjectName(QStringLiteral("delivery-day-%1").arg(day));
        chip->setCheckable(true);
        chip->setShowsTick(false);
        chip->setChecked(runs.contains(day));
        // Connected after setChecked, since showDaysNote writes to m_daysNote, which is made only
        // after the loop. The call at the end of this method sets the first wording.
        connect(chip, &QAbstractButton::toggled, this, [this] { showDaysNote(); });
        chips->addWidget(chip);
        m_days.append(chip);
    }
    chips->addStretch(1);
    content->addLayout(chips);
    m_daysNote = onlineText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("delivery-days-note"));
    content->addWidget(m_daysNote);
    showDaysNote();
}

void DeliveryOptionDialog::showDaysNote()
{
    const bool any = std::any_of(m_days.begin(), m_days.end(), [](const PosChip* chip) { return chip->isChecked(); });
    m_daysNote->setText(any ? QStringLiteral("Customers pick a date on these days.")
                            : QStringLiteral("No days: a flat charge, with no delivery date."));
}

// Checks name and price, shows both outcomes together, and closes only if neither has a problem.
// Otherwise m_result is not touched and the dialog stays open with what was typed.
void DeliveryOptionDialog::submit()
{
    const QString name = m_name->text().trimmed();
    std::optional<QString> nameProblem;
    if (name.isEmpty())
        nameProblem = QStringLiteral("Give this option a name");
    else if (name.size() > kOptionNameLimit)
        nameProblem = QStringLiteral("That name is too long");
    const std::optional<double> price = parseDecimal(m_price->text().trimmed());
    // What counts as an acceptable price is left to DeliveryOptionConfig::problem(), asked through
    // a throwaway option whose id and name are filled in, so that the price is what gets judged.
    // Text that does not parse is answered here, as there is no number to hand over.
    std::optional<QString> priceProblem;
    if (!price)
        priceProblem = QStringLiteral("Enter a price");
    else
        priceProblem = DeliveryOptionConfig{.id = QStringLiteral("x"), .name = QStringLiteral("x"), .price = *price}.problem();
    showFieldError(m_nameError, nameProblem);
    showFieldError(m_priceError, priceProblem);
    if (nameProblem || priceProblem)
        return;
    QList<int> weekdays;
    for (int day = 1; day <= 7; ++day)
        if (m_days[day - 1]->isChecked())
            weekdays.append(day);
    // An edited option keeps its own threshold and cutoff: the dialog does not show them.
    DeliveryOptionConfig option = m_editing.value_or(DeliveryOptionConfig{.id = idGen8()});
    // The id is kept too, because addOrEdit finds the old entry by it. idGen8() runs even when
    // editing, since value_or evaluates its argument first; that id is then dropped.
    option.name = name;
    option.price = *price;
    option.showOnline = m_online->isChecked();
    // With no chip checked the option gets no weekdays at all, not an empty list. Chips 2 and 4
    // give {2, 4}, ascending whatever order they were tapped in.
    option.weekdays = weekdays.isEmpty() ? std::nullopt : std::optional<QList<int>>(weekdays);
    m_result = option;
    accept();
}

DeliveryOptionsSection::DeliveryOptionsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "DeliveryOptionsSection"))
{
    setObjectName(QStringLiteral("delivery-options"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The order matters: setupCommits connects to boxes that setupShared makes, and watch comes
    // last because its callback ends in redraw, which touches widgets from both setup steps.
    setupOptions(column);
    setupShared(column);
    setupCommits();
    m_consumer.watch(currentSiteIdProvider, [this](const std::optional<QString>& siteId) { watchSite(siteId); });
}

void DeliveryOptionsSection::setupOptions(QVBoxLayout* column)
{
    addSectionHeading(column, QStringLiteral("Delivery options"),
                      QStringLiteral("What you charge for delivery, and what customers choose from at checkout. Add one "
                                     "for each area you deliver to — the name is what they read, so it can carry the "
                                     "days (\"Tairua - Tue & Thu\"). With none set up, delivery just asks when they "
                                     "would like it, as it does now."));
    m_loading = loadingBar();
    column->addWidget(m_loading);
    m_loadError = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("delivery-load-error"));
    column->addWidget(m_loadError);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(4);
    m_rowsBox.emplace(rows);
    column->addLayout(rows);
    m_warning = onlineText(QStringLiteral("Every option is counter only, so the storefront offers no delivery at all."),
                           TextRole::bodyMedium, TextTone::danger, QStringLiteral("delivery-counter-only"));
    column->addWidget(m_warning);
    m_add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add delivery option"));
    m_add->setObjectName(QStringLiteral("delivery-add"));
    m_add->setProperty("variant", "outlined");
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, [this] { m_tasks.start(addOrEdit(std::nullopt)); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
}

void DeliveryOptionsSection::setupShared(QVBoxLayout* column)
{
    m_shared = new QWidget;
    auto* shared = new QVBoxLayout(m_shared);
    shared->setContentsMargins(0, 8, 0, 0);
    shared->setSpacing(6);
    addSectionHeading(shared, QStringLiteral("Free delivery over"),
                      QStringLiteral("Spend this much on goods and delivery is free. Measured on the goods, so the "
                                     "charge never counts towards its own waiver. Leave blank for no offer."));
    auto* freeRow = new QHBoxLayout;
    freeRow->addWidget(onlineText(QStringLiteral("$"), TextRole::bodyLarge));
    m_freeOver = new DeliveryMiniField({}, QStringLiteral("none"));
    m_freeOver->setObjectName(QStringLiteral("delivery-free-over"));
    m_freeOver->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_freeOver->setFixedWidth(120);
    freeRow->addWidget(m_freeOver);
    freeRow->addStretch(1);
    shared->addLayout(freeRow);
    addSectionHeading(shared, QStringLiteral("Delivery note"),
                      QStringLiteral("One line above the options, for anything the list itself cannot say — \"no rural "
                                     "delivery, contact us first\"."));
    m_note = new DeliveryMiniField({}, QStringLiteral("e.g. No rural delivery — contact us first"));
    m_note->setObjectName(QStringLiteral("delivery-note"));
    shared->addWidget(m_note);
    shared->addWidget(setupCutoff());
    column->addWidget(m_shared);
    // Hidden until settings with options arrive: their first showing fills the boxes.
    m_shared->hide();
    // Hidden separately from m_shared, because a config can have options and no schedule.
    // fillShared later reads this flag to learn that the cutoff boxes were not on show.
    m_cutoffRow->hide();
}

QWidget* DeliveryOptionsSection::setupCutoff()
{
    m_cutoffRow = new QWidget;
    auto* cutoff = new QVBoxLayout(m_cutoffRow);
    cutoff->setContentsMargins(0, 0, 0, 0);
    addSectionHeading(cutoff, QStringLiteral("Ordering cutoff"),
                      QStringLiteral("How late someone can order for a run, and how far ahead they can book. Applies to "
                                     "every option that runs on days."));
    auto* controls = new QHBoxLayout;
    controls->addWidget(onlineText(QStringLiteral("Order by"), TextRole::bodyMedium));
    m_cutoffTime = new DeliveryMiniField({}, QStringLiteral("18:00"));
    m_cutoffTime->setObjectName(QStringLiteral("delivery-cutoff-time"));
    m_cutoffTime->setFixedWidth(72);
    controls->addWidget(m_cutoffTime);
    m_daysBefore = new QComboBox;
    m_daysBefore->setObjectName(QStringLiteral("delivery-days-before"));
    m_daysBefore->setMinimumHeight(48);
    // The position in this list is the number of days that is saved, 0 to 3, so reordering the
    // words would change what setupCommits stores and what fillShared selects.
    for (const QString& words : {QStringLiteral("on the day"), QStringLiteral("the day before"),
                                 QStringLiteral("2 days before"), QStringLiteral("3 days before")})
        m_daysBefore->addItem(words);
    controls->addWidget(m_daysBefore);
    controls->addWidget(onlineText(QStringLiteral("· Book up to"), TextRole::bodyMedium));
    m_horizon = new DeliveryMiniField({}, QStringLiteral("21"));
    m_horizon->setObjectName(QStringLiteral("delivery-horizon"));
    m_horizon->setInputMethodHints(Qt::ImhDigitsOnly);
    m_horizon->setFixedWidth(56);
    controls->addWidget(m_horizon);
    controls->addWidget(onlineText(QStringLiteral("days ahead"), TextRole::bodyMedium));
    controls->addStretch(1);
    cutoff->addLayout(controls);
    return m_cutoffRow;
}

void DeliveryOptionsSection::setupCommits()
{
    // A typo in a number box is refused with its message and nothing is written: stored as a
    // clear, or silently dropped, it would be reported as saved.
    connect(m_freeOver, &DeliveryMiniField::committed, this, [this](const QString& text) {
        commitShared([text](DeliverySettings& settings) -> std::optional<QString> {
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty()) {
                settings.freeOver.reset();
                return std::nullopt;
            }
            const std::optional<double> amount = parseDecimal(trimmed);
            if (!amount)
                return QStringLiteral("Free delivery over should be an amount, like 50. Leave it blank for none.");
            settings.freeOver = amount;
            return std::nullopt;
        });
    });
    connect(m_note, &DeliveryMiniField::committed, this, [this](const QString& text) {
        commitShared([text](DeliverySettings& settings) -> std::optional<QString> {
            const QString trimmed = text.trimmed();
            settings.note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
            return std::nullopt;
        });
    });
    connect(m_cutoffTime, &DeliveryMiniField::committed, this, [this](const QString& text) {
        commitShared([text](DeliverySettings& settings) -> std::optional<QString> {
            settings.cutoffTime = text.trimmed();
            return std::nullopt;
        });
    });
    // activated fires only when the user picks an item, unlike currentIndexChanged, so the
    // setCurrentIndex in fillShared cannot start a save.
    connect(m_daysBefore, &QComboBox::activated, this, [this](int index) {
        commitShared([index](DeliverySettings& settings) -> std::optional<QString> {
            settings.cutoffDaysBefore = index;
            return std::nullopt;
        });
    });
    connect(m_horizon, &DeliveryMiniField::committed, this, [this](const QString& text) {
        commitShared([text](DeliverySettings& settings) -> std::optional<QString> {
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                return std::nullopt;   // nothing typed: the horizon stays as it is
            // The flag is needed because toInt returns 0 on failure, which could also be a typed
            // 0. "21" gives 21, while "21.5" and "3 weeks" leave whole false.
            bool whole = false;
            const int days = trimmed.toInt(&whole);
            if (!whole)
                return QStringLiteral("Book up to should be a number of days, like 21.");
            settings.horizonDays = days;
            return std::nullopt;
        });
    });
}

DeliveryOptionsSection::~DeliveryOptionsSection() = default;

// m_siteId is set first, as shown and redraw look the config up by it. The new listener takes the
// place of the one for the previous site, and the direct redraw shows the new site's state without
// waiting for its config to change.
void DeliveryOptionsSection::watchSite(const std::optional<QString>& siteId)
{
    m_siteId = siteId.value_or(QString());
    m_config = m_container.listen(siteDeliveryConfigProvider(m_siteId), [this](const auto&) { redraw(); });
    redraw();
}

// Returns a copy because latestValue() is read from the local config, which ends with this
// function. Without a value the callers differ: commitShared gives up, addOrEdit, remove and move
// start from an empty list, and write from a default config.
std::optional<DeliveryConfig> DeliveryOptionsSection::shown() const
{
    const AsyncValue<DeliveryConfig> config = m_container.read(siteDeliveryConfigProvider(m_siteId));
    if (const DeliveryConfig* value = config.latestValue())
        return *value;
    return std::nullopt;
}

// Works everything out again on each call from the container's state and m_busy, so callers set
// m_busy or m_siteId first and then redraw.
void DeliveryOptionsSection::redraw()
{
    const DeliveryOptionsView view =
        DeliveryOptionsView::of(m_container.read(siteDeliveryConfigProvider(m_siteId)), m_busy);
    m_loading->setVisible(view.loading);
    m_loadError->setVisible(view.loadFailure != nullptr);
    if (view.loadFailure)
        m_loadError->setText(failureAfterLead(QStringLiteral("Could not load delivery options: "), view.loadFailure));
    m_rows = m_rowsBox->set(
        view.rows, [](const DeliveryRowLook& look) { return look.option.id; },
        [this](const DeliveryRowLook& look) { return optionRow(look); });
    m_warning->setVisible(view.counterOnly);
    m_add->setVisible(view.showsAdd);
    m_add->setEnabled(!m_busy);
    // fillShared has to run before setVisible: isHidden() still tells the state of the last draw,
    // which decides whether the boxes get new text. It reports the widget's own flag, so a page
    // that is itself out of view does not make the boxes count as fresh.
    if (view.shared)
        fillShared(*view.shared, m_shared->isHidden());
    m_shared->setVisible(view.shared.has_value());
}

// Replaces the text of the boxes only when they are about to appear, so a redraw caused by a save
// or a reload does not wipe a half-typed entry. setValue, by contrast, gets the config's value on
// every pass.
void DeliveryOptionsSection::fillShared(const DeliveryConfig& config, bool freshBoxes)
{
    const QString freeOver = config.freeOver ? twoDecimalText(*config.freeOver) : QString();
    const QString note = config.note.value_or(QString());
    const QString horizon = QString::number(config.horizonDays);
    // The cutoff row can be hidden while the rest is on show, so its boxes count as fresh by
    // themselves once a schedule appears. This must be read before the setVisible below changes
    // the flag.
    const bool freshCutoff = freshBoxes || m_cutoffRow->isHidden();
    if (freshBoxes) {
        m_freeOver->setText(freeOver);
        m_note->setText(note);
    }
    if (freshCutoff) {
        m_cutoffTime->setText(config.cutoffTime);
        m_horizon->setText(horizon);
    }
    m_freeOver->setValue(freeOver);
    m_note->setValue(note);
    m_cutoffTime->setValue(config.cutoffTime);
    m_horizon->setValue(horizon);
    // The list offers only 0 to 3. A stored 5 gives index -1, which leaves the box blank instead
    // of showing a wrong choice, and 5 is kept until someone picks an item. A stored -2 is shown
    // as 0.
    const int daysBefore = std::clamp(config.cutoffDaysBefore, 0, 7);
    m_daysBefore->setCurrentIndex(daysBefore <= 3 ? daysBefore : -1);
    m_cutoffRow->setVisible(config.hasSchedule());
    // Disabling the box that has the focus takes the focus away, and focusOutEvent may then emit
    // committed. commitShared drops that commit, as m_busy is already true.
    for (QWidget* control : std::initializer_list<QWidget*>{m_freeOver, m_note, m_cutoffTime, m_daysBefore, m_horizon})
        control->setEnabled(!m_busy);
}

QWidget* DeliveryOptionsSection::optionRow(const DeliveryRowLook& look)
{
    const DeliveryOptionConfig& option = look.option;
    const int index = look.index;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("delivery-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QLabel* price = onlineText(look.price, TextRole::titleMedium, TextTone::ink, QStringLiteral("delivery-price"));
    price->setWordWrap(false);
    price->setMinimumWidth(64);
    line->addWidget(price);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(onlineText(option.name, TextRole::bodyLarge, TextTone::ink, QStringLiteral("delivery-title")));
    QLabel* subtitle =
        onlineText(look.subtitle, TextRole::bodySmall, TextTone::muted, QStringLiteral("delivery-subtitle"));
    subtitle->setVisible(!look.subtitle.isEmpty());
    words->addWidget(subtitle);
    line->addLayout(words, 1);
    const auto button = [&](PosIcon icon, const QString& tip, const QString& name, bool enabled, auto action) {
        QToolButton* tool = rowToolButton(icon, tip, name, enabled && !m_busy);
        connect(tool, &QToolButton::clicked, this, action);
        line->addWidget(tool);
    };
    // With three options, index 0 cannot go up and index 2 cannot go down, since 2 < 3 - 1 is
    // false. The lambdas hold the index from the time of drawing, so move checks the range again.
    button(PosIcon::arrowUpward, QStringLiteral("Move up"), QStringLiteral("delivery-up"), index > 0,
           [this, index] { m_tasks.start(move(index, index - 1)); });
    button(PosIcon::arrowDownward, QStringLiteral("Move down"), QStringLiteral("delivery-down"), index < look.count - 1,
           [this, index] { m_tasks.start(move(index, index + 1)); });
    button(PosIcon::edit, QStringLiteral("Edit"), QStringLiteral("delivery-edit"), true,
           [this, option] { m_tasks.start(addOrEdit(option)); });
    button(PosIcon::trash, QStringLiteral("Remove"), QStringLiteral("delivery-remove"), true,
           [this, option] { m_tasks.start(remove(option)); });
    return row;
}

// The options are read after the dialog closes, not before it opens, so changes that arrived
// meanwhile are kept. An edited option is replaced in place by id; one whose id is no longer in
// the list is appended, just like a new one.
QCoro::Task<void> DeliveryOptionsSection::addOrEdit(std::optional<DeliveryOptionConfig> option)
{
    const CancellationToken shownToken = m_tasks.token();
    // WA_DeleteOnClose lets the dialog delete itself, so a QPointer holds it: it turns null when
    // that happens, and the test after the await looks at it before calling result().
    QPointer<DeliveryOptionDialog> dialog = new DeliveryOptionDialog(option, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(dialog, shownToken);
    if (shownToken.isCancelled() || answer != QDialog::Accepted || !dialog || !dialog->result())
        co_return;
    const DeliveryOptionConfig changed = *dialog->result();
    QList<DeliveryOptionConfig> options = shown() ? shown()->options : QList<DeliveryOptionConfig>();
    const auto same = std::find_if(options.begin(), options.end(),
                                   [&changed](const DeliveryOptionConfig& o) { return o.id == changed.id; });
    if (same != options.end())
        *same = changed;
    else
        options.append(changed);
    co_await write(options);
}

QCoro::Task<void> DeliveryOptionsSection::remove(DeliveryOptionConfig option)
{
    const CancellationToken shownToken = m_tasks.token();
    const std::optional<bool> sure = co_await showAlertDialog(
        this, QStringLiteral("Remove \"") + option.name + QStringLiteral("\"?"),
        QStringLiteral("Customers will no longer be able to choose it. Orders already placed keep the delivery they "
                       "were charged for."),
        QStringLiteral("Cancel"), QStringLiteral("Remove"));
    // Only an explicit yes goes on: an empty optional also differs from true, so a dialog closed
    // without an answer counts as a no.
    if (shownToken.isCancelled() || sure != true)
        co_return;
    QList<DeliveryOptionConfig> options = shown() ? shown()->options : QList<DeliveryOptionConfig>();
    options.removeIf([&option](const DeliveryOptionConfig& o) { return o.id == option.id; });
    co_await write(options);
}

// Positions out of range end quietly, which covers an empty list too. move(2, 1) turns A, B, C
// into A, C, B, and write then numbers them 1, 2, 3.
QCoro::Task<void> DeliveryOptionsSection::move(int from, int to)
{
    QList<DeliveryOptionConfig> options = shown() ? shown()->options : QList<DeliveryOptionConfig>();
    if (from < 0 || from >= options.size() || to < 0 || to >= options.size())
        co_return;
    options.move(from, to);
    co_await write(options);
}

// Does nothing while a save runs or before a config has loaded. change works on a copy, so a
// refusal shows its message and leaves nothing altered; otherwise the options go along as they
// are, since write saves both parts together.
void DeliveryOptionsSection::commitShared(std::function<std::optional<QString>(DeliverySettings&)> change)
{
    const std::optional<DeliveryConfig> config = shown();
    if (m_busy || !config)
        return;
    DeliverySettings settings = settingsOf(*config);
    if (const std::optional<QString> problem = change(settings)) {
        refuse(*problem);
        return;
    }
    m_tasks.start(write(config->options, settings));
}

void DeliveryOptionsSection::refuse(const QString& message) { SnackBar::showOn(this, message, SnackBar::Tone::danger); }

// Edits to the options and to the shared settings both end here. Without settings, those of the
// loaded config are saved again, so an edit to the options leaves them alone. m_busy goes up
// before the first await, so a shared commit that comes during the save is dropped by
// commitShared.
QCoro::Task<void> DeliveryOptionsSection::write(QList<DeliveryOptionConfig> options, std::optional<DeliverySettings> settings)
{
    const CancellationToken shownToken = m_tasks.token();
    // Copied because watchSite can change m_siteId during the awaits, while the save and the
    // reload must stay with the site the edit was made on.
    const QString siteId = m_siteId;
    m_busy = true;
    redraw();
    try {
        // The order of the list decides: sort is rewritten as 1, 2, 3 on each save, so a gap left
        // by a removal closes up.
        for (int i = 0; i < options.size(); ++i)
            options[i].sort = i + 1;
        const DeliveryConfig read = shown().value_or(DeliveryConfig());
        const DeliverySettings saved = settings ? *settings : settingsOf(read);
        co_await m_container.read(deliveryConfigRepositoryProvider).save(siteId, options, saved, read);
        m_container.invalidate(siteDeliveryConfigProvider(siteId));
        // Waiting for the reloaded value keeps m_busy up until the new config is there, so the
        // controls are not enabled again over the old one.
        co_await settledValue(m_container, siteDeliveryConfigProvider(siteId));
    } catch (...) {
        // A refused save shows what the other device saved.
        m_container.invalidate(siteDeliveryConfigProvider(siteId));
        if (!shownToken.isCancelled())
            SnackBar::showOn(this, failureAfterLead(QStringLiteral("Could not save: "), std::current_exception()),
                             SnackBar::Tone::danger);
    }
    // A cancelled run stops before the redraw. Otherwise m_busy comes down after a failed save as
    // well as a good one, or the controls would stay disabled.
    if (shownToken.isCancelled())
        co_return;
    m_busy = false;
    redraw();
}

}  // namespace brelvo
