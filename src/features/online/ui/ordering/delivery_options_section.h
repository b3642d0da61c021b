#pragma once

// The delivery options of the ordering screen: the options with their prices, added, edited,
// removed and moved, and what they share (a free-delivery threshold, a note, the ordering cutoff
// and how far ahead a date can be booked). Every change is saved at once.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/online/data/delivery_config_repository.h"
#include "features/online/model/delivery_config.h"
#include "features/online/services/delivery_options_view.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class PosChip;
class PosSwitch;

// A small box of the shared settings. Enter always commits its text; leaving it commits only a
// text that differs from the value it was last given. A new value never replaces what was typed.
class DeliveryMiniField : public QLineEdit {
    Q_OBJECT
public:
    DeliveryMiniField(const QString& value, const QString& hint, QWidget* parent = nullptr);
    void setValue(const QString& value) { m_value = value; }

signals:
    void committed(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_value;
};

// Adds or edits one option; closes with the option only when every field passes.
class DeliveryOptionDialog : public QDialog {
    Q_OBJECT
public:
    DeliveryOptionDialog(std::optional<DeliveryOptionConfig> editing, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* priceField() const { return m_price; }
    QLabel* nameError() const { return m_nameError; }
    QLabel* priceError() const { return m_priceError; }
    QLabel* daysNote() const { return m_daysNote; }
    PosChip* dayChip(int weekday) const { return m_days.value(weekday - 1); }
    PosSwitch* onlineSwitch() const { return m_online; }
    QPushButton* saveButton() const { return m_save; }
    std::optional<DeliveryOptionConfig> result() const { return m_result; }
    void submit();

private:
    void setupNameAndPrice(QVBoxLayout* content);
    void setupDays(QVBoxLayout* content);
    void showDaysNote();

    std::optional<DeliveryOptionConfig> m_editing;
    std::optional<DeliveryOptionConfig> m_result;
    QLineEdit* m_name;
    QLineEdit* m_price;
    QLabel* m_nameError;
    QLabel* m_priceError;
    QLabel* m_daysNote;
    QList<PosChip*> m_days;
    PosSwitch* m_online;
    QPushButton* m_save;
};

class DeliveryOptionsSection : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryOptionsSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~DeliveryOptionsSection() override;

    bool isBusy() const { return m_busy; }
    // The option rows in order; a row's buttons are named "delivery-up", "delivery-down",
    // "delivery-edit" and "delivery-remove", its text "delivery-price", "delivery-title" and
    // "delivery-subtitle".
    QList<QWidget*> rows() const { return m_rows; }
    QLabel* loadError() const { return m_loadError; }
    QLabel* counterOnlyWarning() const { return m_warning; }
    QPushButton* addButton() const { return m_add; }
    QWidget* sharedSettings() const { return m_shared; }
    DeliveryMiniField* freeOverField() const { return m_freeOver; }
    DeliveryMiniField* noteField() const { return m_note; }
    QWidget* cutoffRow() const { return m_cutoffRow; }
    DeliveryMiniField* cutoffTimeField() const { return m_cutoffTime; }
    QComboBox* daysBeforeChoice() const { return m_daysBefore; }
    DeliveryMiniField* horizonField() const { return m_horizon; }

    QCoro::Task<void> addOrEdit(std::optional<DeliveryOptionConfig> option);
    QCoro::Task<void> remove(DeliveryOptionConfig option);
    QCoro::Task<void> move(int from, int to);
    // Saves the options numbered in order with `settings`, or with the shared settings shown.
    QCoro::Task<void> write(QList<DeliveryOptionConfig> options, std::optional<DeliverySettings> settings = {});

private:
    void setupOptions(QVBoxLayout* column);
    void setupShared(QVBoxLayout* column);
    QWidget* setupCutoff();
    void setupCommits();
    void watchSite(const std::optional<QString>& siteId);
    void redraw();
    void fillShared(const DeliveryConfig& config, bool freshBoxes);
    QWidget* optionRow(const DeliveryRowLook& look);
    std::optional<DeliveryConfig> shown() const;
    void commitShared(std::function<std::optional<QString>(DeliverySettings&)> change);
    void refuse(const QString& message);

    ProviderContainer& m_container;
    QString m_siteId;
    bool m_busy = false;
    QProgressBar* m_loading;
    QLabel* m_loadError;
    std::optional<KeyedLooks<QWidget, DeliveryRowLook>> m_rowsBox;
    QList<QWidget*> m_rows;
    QLabel* m_warning;
    QPushButton* m_add;
    QWidget* m_shared;
    DeliveryMiniField* m_freeOver;
    DeliveryMiniField* m_note;
    QWidget* m_cutoffRow;
    DeliveryMiniField* m_cutoffTime;
    QComboBox* m_daysBefore;
    DeliveryMiniField* m_horizon;
    ProviderSubscription m_config;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
