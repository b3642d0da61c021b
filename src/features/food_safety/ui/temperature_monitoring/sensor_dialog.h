#pragma once

// The sensor dialog: says which fridge a sensor a hub heard is in (one of the site's units, whose
// name, place and range it then takes, or "Somewhere else" with its own), with optional alert and
// reporting overrides; edits a monitored sensor and removes one. Saves go straight to the cloud
// table and link the sensor to the chosen unit.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/services/sensor_form_view.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace brelvo {

class CollapsibleSection;
class ProviderContainer;

// One labelled value with a copy button: the value to copy goes on the clipboard and, for 2
// seconds, "<Noun> copied" shows.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& shown, const QString& toCopy, const QString& noun, Clock& clock,
            QWidget* parent = nullptr);
    QString valueText() const;
    QToolButton* copyButton() const { return m_copy; }
    // The message a copy shows.
    QString copiedText() const;

private:
    void copyValue();

    QLabel* m_value;
    QToolButton* m_copy = nullptr;
    QString m_toCopy;
    QString m_noun;
    Clock& m_clock;
};

class SensorFormDialog : public QDialog, private SensorFormScreenPort {
    Q_OBJECT
public:
    // `config` none: adding the sensor a hub heard; else editing it. `onDeleted` runs after a
    // removal, before the dialog closes.
    SensorFormDialog(ProviderContainer& container, QString sensorId, std::optional<QString> hubId,
                     std::optional<SensorConfig> config, std::function<QCoro::Task<void>()> onDeleted,
                     QWidget* parent);

    bool isEdit() const { return m_controller.stored().has_value(); }
    // The config written by the save that closed the dialog.
    const std::optional<SensorConfig>& saved() const { return m_saved; }
    bool deleted() const { return m_deleted; }
    bool unitsLoaded() const { return m_unitsLoaded; }
    // None: nothing picked yet; "": "Somewhere else"; else a unit id.
    const std::optional<QString>& selection() const { return m_selection; }
    QString errorText() const { return m_controller.error().value_or(QString()); }
    // The message under a field, "" when none: "name", "min", "max", "delay", "interval", "delta".
    QString fieldMessage(const QString& field) const;
    // The entries of "Which fridge is it in?" as offered.
    QStringList unitChoices() const;
    QString unitRangeText() const;
    bool showsOwnFields() const;

    QComboBox* unitBox() const { return m_unitBox; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* locationField() const { return m_location; }
    QLineEdit* minField() const { return m_min; }
    QLineEdit* maxField() const { return m_max; }
    QLineEdit* alertDelayField() const { return m_alertDelay; }
    QLineEdit* minIntervalField() const { return m_minInterval; }
    QLineEdit* tempDeltaField() const { return m_tempDelta; }
    CollapsibleSection* moreSettings() const { return m_more; }
    InfoRow* sensorIdRow() const { return m_idRow; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* deleteButton() const { return m_delete; }

    // Picks an entry of the fridge choice, as a tap on it does.
    void choose(const QString& selection);
    void reject() override {}

private:
    QCoro::Task<void> loadUnits();
    void setupUnit(QVBoxLayout* column);
    void setupOwn(QVBoxLayout* column);
    void setupMore(QVBoxLayout* column);
    void fillStart();
    SensorFormTexts typed() const;
    bool validate();
    QCoro::Task<void> save();
    void refresh();
    // SensorFormScreenPort
    void redraw() override { refresh(); }
    QCoro::Task<bool> confirmDelete(const QString& name) override;
    void closeSaved(const SensorConfig& saved) override;
    void closeDeleted() override;

    ProviderContainer& m_container;
    QString m_sensorId;
    std::optional<QString> m_hubId;
    SensorFormController m_controller;
    QList<FoodSafetyUnit> m_units;
    bool m_unitsLoaded = false;
    std::optional<QString> m_selection;
    std::optional<SensorConfig> m_saved;
    bool m_deleted = false;

    QProgressBar* m_loading = nullptr;
    QWidget* m_unitRow = nullptr;
    QComboBox* m_unitBox = nullptr;
    QLabel* m_noUnits = nullptr;
    QLabel* m_unitRange = nullptr;
    QWidget* m_own = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_max = nullptr;
    QLineEdit* m_alertDelay = nullptr;
    QLineEdit* m_minInterval = nullptr;
    QLineEdit* m_tempDelta = nullptr;
    QHash<QString, QLabel*> m_messages;
    CollapsibleSection* m_more = nullptr;
    InfoRow* m_idRow = nullptr;
    QLabel* m_errorLabel = nullptr;
    QToolButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// The one way to open the dialog, over `context`'s window; a tap outside does not close it.
// Adding (`config` none) for the sensor a hub heard (an empty hub id counts as none), or editing
// the sensor of `config`. Gives the saved config, or none when cancelled or removed; `onDeleted`
// is awaited after a removal, before the dialog closes.
QCoro::Task<std::optional<SensorConfig>> showSensorDialog(QWidget* context, ProviderContainer& container,
                                                          QString sensorId, std::optional<QString> hubId,
                                                          std::optional<SensorConfig> config = std::nullopt,
                                                          std::function<QCoro::Task<void>()> onDeleted = {});

}  // namespace brelvo
