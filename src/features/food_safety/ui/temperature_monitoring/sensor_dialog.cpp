/*
 * Shows the form that ties a sensor to a fridge or gives it a name, place and range of its own,
 * and returns the saved config to the awaiting caller. The constructor builds and fills the
 * fields, then loads the fridges in the background. m_selection has three states: unset, empty for
 * "Somewhere else", or a unit's id. refresh() derives what is visible and enabled from the units,
 * that selection and the controller's error and saving state, so the code here calls it after
 * changing them. save() checks the texts before handing them to the controller.
 */
#include "features/food_safety/ui/temperature_monitoring/sensor_dialog.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/sensor_form_view.h"
#include "features/food_safety/ui/temperature_input_field.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace brelvo {

namespace {

using namespace std::chrono_literals;

constexpr int kSensorDialogWidth = 480;
constexpr char16_t kWarningGlyph = 0xe002;
// Shown as the last choice of the fridge list; its item data is an empty string where the fridges
// carry their id.
const QString kSomewhereElse = QStringLiteral("Somewhere else");

// A text box under its label with the check's message beneath, hidden until the check fails.
struct LabelledField {
    QWidget* box = nullptr;
    QLineEdit* field = nullptr;
    QLabel* message = nullptr;
};

// The object names derive from the key: "sensor-form-min" gives the message
// "sensor-form-min-error" and the unit "sensor-form-min-unit". An empty unit or filter leaves that
// part out. The box has no parent until the caller adds it to a layout.
LabelledField labelledField(const QString& label, const QString& key, const QString& hint, const QString& unit,
                            const QString& filter)
{
    LabelledField made;
    made.box = new QWidget;
    auto* column = new QVBoxLayout(made.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(setupFieldLabel(label));
    made.field = new QLineEdit;
    made.field->setObjectName(key);
    made.field->setPlaceholderText(hint);
    made.field->setMinimumHeight(48);
    if (!filter.isEmpty()) {
        // The validator must match the whole text, so a keystroke that cannot lead to a match is
        // refused. The field owns it.
        made.field->setValidator(new QRegularExpressionValidator(QRegularExpression(filter), made.field));
        made.field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    if (!unit.isEmpty())
        TemperatureInputField::placeUnitInside(made.field, unit, key + QStringLiteral("-unit"));
    column->addWidget(made.field);
    made.message = new QLabel;
    made.message->setObjectName(key + QStringLiteral("-error"));
    made.message->setWordWrap(true);
    setTextRole(made.message, TextRole::bodySmall, TextTone::danger);
    made.message->hide();
    column->addWidget(made.message);
    return made;
}

// Shows the check's message under its field; true when the text passed.
bool showCheck(QLineEdit* field, QLabel* message, const std::optional<QString>& refusal)
{
    // Without a refusal the text is emptied as well as hidden, so a field that now passes keeps
    // nothing of its earlier message.
    message->setText(refusal.value_or(QString()));
    message->setVisible(refusal.has_value());
    field->setProperty("error", refusal.has_value());
    // Qt does not re-evaluate style sheet rules on its own when a dynamic property changes;
    // polishing again makes the "error" look appear or go.
    field->style()->unpolish(field);
    field->style()->polish(field);
    return !refusal;
}

QLabel* wrapped(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

}  // namespace

// ---- the sensor id row ----

InfoRow::InfoRow(const QString& label, const QString& shown, const QString& toCopy, const QString& noun, Clock& clock,
                 QWidget* parent)
    : QWidget(parent), m_value(new QLabel(shown)), m_toCopy(toCopy), m_noun(noun), m_clock(clock)
{
    setObjectName(QStringLiteral("info-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* caption = new QLabel(label);
    caption->setFixedWidth(72);
    setTextRole(caption, TextRole::bodySmall, TextTone::muted);
    row->addWidget(caption);
    m_value->setObjectName(QStringLiteral("info-row-value"));
    setTextRole(m_value, TextRole::labelLarge, TextTone::ink);
    setMonospace(m_value);
    // Selecting by mouse yields the text as shown, which may be a shortened form; the copy button
    // puts m_toCopy on the clipboard.
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_value, 1);
    // Without a text to copy the row has no button.
    if (!toCopy.isEmpty()) {
        m_copy = iconButton(PosIcon::copy, QStringLiteral("Copy ") + noun, QStringLiteral("info-row-copy"));
        m_copy->setIconSize(QSize(18, 18));
        connect(m_copy, &QToolButton::clicked, this, &InfoRow::copyValue);
        row->addWidget(m_copy);
    }
}

QString InfoRow::valueText() const
{
    return m_value->text();
}

QString InfoRow::copiedText() const
{
    // Only the first letter is raised: "sensor ID" gives "Sensor ID copied". An empty noun has no
    // first letter to index, hence the check.
    QString noun = m_noun;
    if (!noun.isEmpty())
        noun[0] = noun[0].toUpper();
    return noun + QStringLiteral(" copied");
}

void InfoRow::copyValue()
{
    if (m_toCopy.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_toCopy);
    // The notice is timed on the clock passed to the row.
    SnackBar::showOn(this, copiedText())->lastFor(2s, m_clock);
}

// ---- the dialog ----

SensorFormDialog::SensorFormDialog(ProviderContainer& container, QString sensorId, std::optional<QString> hubId,
                                   std::optional<SensorConfig> config, std::function<QCoro::Task<void>()> onDeleted,
                                   QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_sensorId(std::move(sensorId)),
      m_hubId(std::move(hubId)),
      m_controller(container, m_sensorId, m_hubId, std::move(config), std::move(onDeleted), *this),
      m_tasks(logFailureTo(lcFoodSafety(), "SensorFormDialog"))
{
    setObjectName(QStringLiteral("sensor-form-dialog"));
    // isEdit() picks the title, the save button's text and whether there is a delete button.
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, isEdit() ? QStringLiteral("Edit sensor") : QStringLiteral("Add sensor"),
                              kSensorDialogWidth);
    QVBoxLayout* column = frame.content;
    column->setSpacing(12);

    m_loading = new QProgressBar;
    m_loading->setObjectName(QStringLiteral("sensor-form-loading"));
    // An empty range makes the bar a busy indicator without a percentage.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedHeight(4);
    column->addWidget(m_loading);

    setupUnit(column);
    setupOwn(column);
    setupMore(column);
    m_errorLabel = wrapped(QString(), TextRole::bodySmall, TextTone::danger);
    m_errorLabel->setObjectName(QStringLiteral("sensor-form-error"));
    column->addWidget(m_errorLabel);
    column->addStretch(1);

    // Needs the fields from the setup calls above, and runs before the first refresh().
    fillStart();
    // When adding, m_delete stays null, which refresh() allows for. Index 0 puts the button in
    // front of Cancel and Save.
    if (isEdit()) {
        m_delete = iconButton(PosIcon::trash, QStringLiteral("Delete sensor"), QStringLiteral("sensor-form-delete"),
                              TextTone::danger);
        connect(m_delete, &QToolButton::clicked, this, [this] { m_tasks.start(m_controller.remove(m_tasks.token())); });
        frame.actions->insertWidget(0, m_delete);
    }
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("sensor-form-cancel"), SetupButtonLook::text);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save = setupDialogButton(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Add sensor"),
                               QStringLiteral("sensor-form-save"), SetupButtonLook::filled);
    addBusyRing(m_save, BusyRingPlace::label, container.read(clockProvider));
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_save);
    // Brings the form into its state before the units are known. It uses the save button, so it
    // comes after the buttons are built.
    refresh();
    // Started last, because loadUnits() ends by refilling the fridge box and refreshing the whole
    // form.
    m_tasks.start(loadUnits());
}

// Which fridge it is in, and that fridge's range.
void SensorFormDialog::setupUnit(QVBoxLayout* column)
{
    m_unitRow = new QWidget;
    auto* unitColumn = new QVBoxLayout(m_unitRow);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    unitColumn->setSpacing(4);
    unitColumn->addWidget(setupFieldLabel(QStringLiteral("Which fridge is it in?")));
    m_unitBox = new QComboBox;
    m_unitBox->setObjectName(QStringLiteral("sensor-form-unit"));
    m_unitBox->setMinimumHeight(48);
    // The width follows the minimum length of 12 characters and not the longest entry, so a long
    // fridge name does not widen the dialog.
    m_unitBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_unitBox->setMinimumContentsLength(12);
    m_unitBox->setPlaceholderText(QStringLiteral("Which fridge is it in?"));
    // The activated signal comes from a pick by the user and not from setCurrentIndex(), so
    // refresh() can set the index without coming back here.
    connect(m_unitBox, &QComboBox::activated, this, [this](int index) {
        choose(m_unitBox->itemData(index).toString());
    });
    unitColumn->addWidget(m_unitBox);
    m_noUnits = wrapped(QStringLiteral("Add your fridges under Setup, then Units, to pick them here."), TextRole::bodySmall,
                        TextTone::muted);
    m_noUnits->setObjectName(QStringLiteral("sensor-form-no-units"));
    unitColumn->addWidget(m_noUnits);
    column->addWidget(m_unitRow);

    m_unitRange = wrapped(QString(), TextRole::bodyMedium, TextTone::muted);
    m_unitRange->setObjectName(QStringLiteral("sensor-form-unit-range"));
    column->addWidget(m_unitRange);
}

void SensorFormDialog::setupOwn(QVBoxLayout* column)
{
    // "Somewhere else": the sensor's own name, place and range.
    m_own = new QWidget;
    auto* own = new QVBoxLayout(m_own);
    own->setContentsMargins(0, 0, 0, 0);
    own->setSpacing(12);
    const LabelledField name = labelledField(QStringLiteral("Name *"), QStringLiteral("sensor-form-name"),
                                             QStringLiteral("e.g. Walk-in Fridge"), {}, {});
    m_name = name.field;
    m_name->setInputMethodHints(Qt::ImhPreferUppercase);
    // The message labels are kept under short keys, which validate() and fieldMessage() must use
    // unchanged. The location has no entry, as validate() shows no check for it.
    m_messages.insert(QStringLiteral("name"), name.message);
    own->addWidget(name.box);
    const LabelledField location = labelledField(QStringLiteral("Location"), QStringLiteral("sensor-form-location"),
                                                 QStringLiteral("e.g. Back kitchen"), {}, {});
    m_location = location.field;
    own->addWidget(location.box);
    own->addWidget(setupFieldLabel(QStringLiteral("Safe range (°C)")));
    auto* range = new QHBoxLayout;
    range->setSpacing(12);
    // Each part is optional, so unfinished input such as "-" or "3." can be typed on the way to
    // "-2.5" or "3.5", while "1.2.3" and "+4" are refused. Whether the finished text is usable is
    // left to SensorFormChecks.
    const QString signedDecimal = QStringLiteral("^-?\\d*\\.?\\d*");
    const LabelledField min =
        labelledField(QStringLiteral("Min"), QStringLiteral("sensor-form-min"), {}, QStringLiteral("°C"), signedDecimal);
    const LabelledField max =
        labelledField(QStringLiteral("Max"), QStringLiteral("sensor-form-max"), {}, QStringLiteral("°C"), signedDecimal);
    m_min = min.field;
    m_max = max.field;
    m_messages.insert(QStringLiteral("min"), min.message);
    m_messages.insert(QStringLiteral("max"), max.message);
    // Aligned to the top so that the two fields stay level when just one of them shows a message.
    range->addWidget(min.box, 1, Qt::AlignTop);
    range->addWidget(max.box, 1, Qt::AlignTop);
    own->addLayout(range);
    column->addWidget(m_own);
}

void SensorFormDialog::setupMore(QVBoxLayout* column)
{
    // "More settings": the id and the overrides of this one sensor.
    auto* more = new QWidget;
    auto* moreColumn = new QVBoxLayout(more);
    moreColumn->setContentsMargins(0, 4, 0, 4);
    moreColumn->setSpacing(8);
    // The row shows the short id but copies the full one.
    m_idRow = new InfoRow(QStringLiteral("Sensor ID"), shortSensorId(m_sensorId), m_sensorId, QStringLiteral("sensor ID"),
                          m_container.read(clockProvider));
    moreColumn->addWidget(m_idRow);
    moreColumn->addWidget(setupFieldLabel(QStringLiteral("Alert overrides")));
    moreColumn->addWidget(wrapped(QStringLiteral("Leave blank to use the hub's settings."), TextRole::bodySmall,
                                  TextTone::muted));
    // Digits only: "5" can be typed, "-5" and "2.5" cannot. The report interval below follows the
    // same rule.
    const LabelledField delay = labelledField(QStringLiteral("Alert delay"), QStringLiteral("sensor-form-delay"),
                                              QStringLiteral("e.g. 5"), QStringLiteral("min"), QStringLiteral("^\\d*"));
    m_alertDelay = delay.field;
    m_messages.insert(QStringLiteral("delay"), delay.message);
    moreColumn->addWidget(delay.box);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("divider", true);
    moreColumn->addWidget(rule);
    moreColumn->addWidget(setupFieldLabel(QStringLiteral("Advanced sensor tuning")));
    moreColumn->addWidget(wrapped(
        QStringLiteral("Most sensors work perfectly without these settings. Only adjust if your sensor is reporting too "
                       "frequently (e.g. thousands of readings per day on every tiny change)."),
        TextRole::bodySmall, TextTone::muted));
    auto* tuning = new QHBoxLayout;
    tuning->setSpacing(12);
    const LabelledField interval =
        labelledField(QStringLiteral("Min report interval"), QStringLiteral("sensor-form-interval"),
                      QStringLiteral("e.g. 240"), QStringLiteral("sec"), QStringLiteral("^\\d*"));
    // Takes a decimal such as "0.5" but no minus sign, as it is the size of a change and not a
    // temperature.
    const LabelledField delta =
        labelledField(QStringLiteral("Alert temp sensitivity"), QStringLiteral("sensor-form-delta"),
                      QStringLiteral("e.g. 2"), QStringLiteral("°C"), QStringLiteral("^\\d*\\.?\\d*"));
    m_minInterval = interval.field;
    m_tempDelta = delta.field;
    m_messages.insert(QStringLiteral("interval"), interval.message);
    m_messages.insert(QStringLiteral("delta"), delta.message);
    tuning->addWidget(interval.box, 1, Qt::AlignTop);
    tuning->addWidget(delta.box, 1, Qt::AlignTop);
    moreColumn->addLayout(tuning);
    moreColumn->addWidget(wrapped(QStringLiteral("Min report interval: skip reports arriving faster than this. Alert temp "
                                                 "sensitivity: only report when temperature changes by at least this "
                                                 "amount."),
                                  TextRole::labelSmall, TextTone::muted));
    // validate() opens this section when a field inside it is refused.
    m_more = new CollapsibleSection(QStringLiteral("More settings"), more);
    m_more->setObjectName(QStringLiteral("sensor-form-more"));
    column->addWidget(m_more);
}

void SensorFormDialog::fillStart()
{
    // The starting texts come from the stored config as the controller holds it. setText() does
    // not go through a field's validator, so they appear just as startFor() gives them.
    const SensorFormTexts start = SensorFormTexts::startFor(m_controller.stored());
    m_name->setText(start.name);
    m_location->setText(start.location);
    m_min->setText(start.min);
    m_max->setText(start.max);
    m_alertDelay->setText(start.alertDelay);
    m_minInterval->setText(start.minInterval);
    m_tempDelta->setText(start.tempDelta);
}

SensorFormTexts SensorFormDialog::typed() const
{
    // The texts go out as typed, without trimming or parsing. Designated initialisers have to
    // follow the order in which the struct declares its members.
    return {.name = m_name->text(),
            .location = m_location->text(),
            .min = m_min->text(),
            .max = m_max->text(),
            .alertDelay = m_alertDelay->text(),
            .minInterval = m_minInterval->text(),
            .tempDelta = m_tempDelta->text()};
}

QString SensorFormDialog::fieldMessage(const QString& field) const
{
    // An unknown key gives null and so an empty text. isHidden() looks at the label's own flag, so
    // a message counts even while its section is closed or the dialog is not on screen;
    // isVisible() would say no there.
    const QLabel* message = m_messages.value(field);
    return message && !message->isHidden() ? message->text() : QString();
}

QStringList SensorFormDialog::unitChoices() const
{
    QStringList choices;
    for (int i = 0; i < m_unitBox->count(); ++i)
        choices.append(m_unitBox->itemText(i));
    return choices;
}

QString SensorFormDialog::unitRangeText() const
{
    return m_unitRange->isHidden() ? QString() : m_unitRange->text();
}

bool SensorFormDialog::showsOwnFields() const
{
    return !m_own->isHidden();
}

void SensorFormDialog::choose(const QString& selection)
{
    m_selection = selection;
    // A new choice answers the request to pick a fridge, so that error goes before the form is
    // redrawn.
    m_controller.setError(std::nullopt);
    refresh();
}

// Fetches the fridges, settles the starting choice and fills the box. A starting choice with an id
// replaces an earlier pick, an empty one fills in only where nothing was picked, and none at all
// leaves the selection alone.
QCoro::Task<void> SensorFormDialog::loadUnits()
{
    // The token and the container reference are taken before the wait, so that nothing up to the
    // check below reads a member of a dialog that may be gone.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    QList<FoodSafetyUnit> units;
    try {
        units = co_await settledValue(container, activeUnitsProvider);
    } catch (...) {
        // A failed load is logged and goes on with an empty list, so the form still opens up with
        // "Somewhere else" as its one choice.
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("sensor form: units unavailable (")
                                               + ErrorLogger::errorText(std::current_exception()) + QStringLiteral(")");
    }
    if (!alive)
        co_return;
    m_units = units;
    // Until this is set, refresh() leaves the box's index alone, as there are no entries to look
    // up.
    m_unitsLoaded = true;
    // A pick made while the units loaded stands unless the sensor is linked to one.
    if (const std::optional<QString> start = startingSensorSelection(m_units, m_sensorId, isEdit());
        start && (!start->isEmpty() || !m_selection))
        m_selection = start;
    // Refilled before refresh(), which finds the current entry by its data and sets the index,
    // whatever clearing and adding made of it.
    m_unitBox->clear();
    for (const FoodSafetyUnit& each : m_units)
        m_unitBox->addItem(each.name, each.id);
    m_unitBox->addItem(kSomewhereElse, QString());
    refresh();
}

// Redraws the form from its state and changes none of that state, so it can be called at any time
// after construction.
void SensorFormDialog::refresh()
{
    const SensorFormView view = SensorFormView::of(m_units, m_unitsLoaded, m_selection);
    m_loading->setVisible(view.loading);
    m_unitRow->setVisible(view.unitRowShown);
    m_noUnits->setVisible(view.noUnitsShown);
    if (m_unitsLoaded) {
        // With two fridges in the box, the second one's id gives index 1 and "Somewhere else"
        // gives 2. No selection, or an id that is not in the list, gives -1, which brings up the
        // placeholder.
        const int index = m_selection ? m_unitBox->findData(*m_selection) : -1;
        if (m_unitBox->currentIndex() != index)
            m_unitBox->setCurrentIndex(index);
    }
    // The old range text may stay in the label when there is no unit, since the label is hidden
    // then and unitRangeText() returns nothing for a hidden one.
    if (view.unit)
        m_unitRange->setText(view.unitRangeText);
    m_unitRange->setVisible(view.unit.has_value());
    m_own->setVisible(view.ownShown);
    const std::optional<QString>& error = m_controller.error();
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
    // Cancel is disabled too while a save or deletion has the controller busy. The list's type is
    // spelled out because the pointers differ in type.
    for (QWidget* action : std::initializer_list<QWidget*>{m_delete, m_cancel, m_save})
        if (action)
            action->setEnabled(!m_controller.isSaving());
    setButtonBusy(m_save, m_controller.isSaving());
}

bool SensorFormDialog::validate()
{
    // The name and range count only while their fields are shown; for a sensor tied to a fridge,
    // leftover text in them is not held against it.
    const SensorFormChecks checks = SensorFormChecks::of(typed(), showsOwnFields());
    if (showsOwnFields()) {
        showCheck(m_name, m_messages.value("name"), checks.name);
        showCheck(m_min, m_messages.value("min"), checks.min);
        showCheck(m_max, m_messages.value("max"), checks.max);
    }
    // Every check is shown before the result is returned, so the user sees all the refused fields
    // at once and not one per attempt.
    showCheck(m_alertDelay, m_messages.value("delay"), checks.delay);
    showCheck(m_minInterval, m_messages.value("interval"), checks.interval);
    showCheck(m_tempDelta, m_messages.value("delta"), checks.delta);
    // A message inside a closed section would go unseen, and saving would seem to do nothing.
    if (checks.refusesMoreSettings())
        m_more->setOpen(true);
    return checks.passed();
}

QCoro::Task<void> SensorFormDialog::save()
{
    // The saving state is tested first, so a second press during a save neither checks the fields
    // again nor starts another save.
    if (m_controller.isSaving() || !validate())
        co_return;
    // Unset means that nothing was picked. "Somewhere else" is an empty but present selection and
    // passes.
    if (!m_selection) {
        m_controller.setError(QStringLiteral("Pick the fridge this sensor is in."));
        refresh();
        co_return;
    }
    // The unit is looked up from the current selection at this moment. The token goes along
    // because the controller's work may outlast the dialog.
    co_await m_controller.save(SensorFormView::of(m_units, m_unitsLoaded, m_selection).unit, typed(), m_tasks.token());
}

QCoro::Task<bool> SensorFormDialog::confirmDelete(const QString& name)
{
    // The name is captured by value, so the callback that fills the dialog holds its own copy.
    return fsConfirm(
        this, QStringLiteral("Delete sensor?"), std::nullopt, QStringLiteral("Cancel"), QStringLiteral("Delete sensor"),
        true, [name](AlertDialog& dialog, QVBoxLayout& column) {
            dialog.setObjectName(QStringLiteral("sensor-delete-confirm"));
            // The title goes behind a warning sign in the danger colour.
            if (QWidget* heading = column.count() > 0 ? column.itemAt(0)->widget() : nullptr) {
                // Removing the heading from the layout does not delete it, so the same widget can
                // go into the new row beside the sign. If the first item is not a widget, the
                // heading stays as it was.
                column.removeWidget(heading);
                auto* title = new QHBoxLayout;
                title->setSpacing(8);
                auto* sign = new ToneGlyph(kWarningGlyph, 22, [](const PosTokens& tokens) { return tokens.danger; });
                sign->setProperty("decorative", true);
                title->addWidget(sign, 0, Qt::AlignVCenter);
                title->addWidget(heading, 1);
                column.insertLayout(0, title);
            }
            // The text is rich text, so the name is escaped: an ampersand or angle bracket in it
            // then shows as typed and is not read as markup.
            auto* text = new QLabel(QStringLiteral("This will permanently remove <b>%1</b> from the dashboard.<br><br>"
                                                   "Historical readings are retained, but the sensor will stop being "
                                                   "monitored immediately.")
                                        .arg(name.toHtmlEscaped()));
            text->setObjectName(QStringLiteral("sensor-delete-text"));
            text->setTextFormat(Qt::RichText);
            text->setWordWrap(true);
            setTextRole(text, TextRole::bodyMedium, TextTone::ink);
            column.addWidget(text);
            column.addWidget(new StatusBanner(StatusTone::fail, QStringLiteral("This cannot be undone."),
                                              StatusBannerOptions{.icon = StatusIcon::infoCircle}));
        });
}

void SensorFormDialog::closeSaved(const SensorConfig& saved)
{
    // Stored before done(), which ends the wait in showSensorDialog(), where the saved config is
    // read.
    m_saved = saved;
    done(QDialog::Accepted);
}

void SensorFormDialog::closeDeleted()
{
    // A deletion closes as rejected and leaves the saved config unset, just like a cancel; this
    // flag is what sets the two apart.
    m_deleted = true;
    done(QDialog::Rejected);
}

// Returns the saved config, or nothing after a cancel or a deletion. A caller that has to tell
// those two apart passes onDeleted, as the sensor's page does. Without a context the dialog gets
// no parent window.
QCoro::Task<std::optional<SensorConfig>> showSensorDialog(QWidget* context, ProviderContainer& container,
                                                          QString sensorId, std::optional<QString> hubId,
                                                          std::optional<SensorConfig> config,
                                                          std::function<QCoro::Task<void>()> onDeleted)
{
    // An empty hub id counts as no hub, so the form sees a single form of "none".
    if (hubId && hubId->isEmpty())
        hubId.reset();
    // The parent window may destroy the dialog during the wait; the QPointer then turns null, and
    // the result is nothing.
    QPointer<SensorFormDialog> dialog =
        new SensorFormDialog(container, std::move(sensorId), std::move(hubId), std::move(config), std::move(onDeleted),
                             context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the dialog is scheduled for deletion.
    std::optional<SensorConfig> saved = dialog->saved();
    dialog->deleteLater();
    co_return saved;
}

}  // namespace brelvo
