#pragma once

// The shop's stamp-card programmes, active or not, each with its rule in one line, and the
// dialog that adds or edits one with a sentence that follows the rule as it is typed.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/customers/model/loyalty.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CategoryMultiSelect;
class PosSwitch;
struct SetupDialogFrame;
template <typename Widget>
class KeyedWidgets;

class LoyaltyProgramEditDialog : public QDialog {
    Q_OBJECT
public:
    // With no programme it adds one.
    LoyaltyProgramEditDialog(ProviderContainer& container, std::optional<LoyaltyProgram> program, QWidget* parent);
    ~LoyaltyProgramEditDialog() override;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* perField() const { return m_per; }
    QLineEdit* thresholdField() const { return m_threshold; }
    QLineEdit* rewardField() const { return m_reward; }
    QLineEdit* rewardLabelField() const { return m_rewardLabel; }
    QLineEdit* expiryField() const { return m_expiry; }
    QList<QToolButton*> iconTiles() const { return m_iconTiles; }
    QAbstractButton* itemsBasis() const { return m_items; }
    QAbstractButton* spendBasis() const { return m_spend; }
    QAbstractButton* freeItemReward() const { return m_freeItem; }
    QAbstractButton* voucherReward() const { return m_voucher; }
    PosSwitch* voucherSwitch() const { return m_voucherSwitch; }
    PosSwitch* expirySwitch() const { return m_expirySwitch; }
    QCheckBox* activeBox() const { return m_active; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    // The rule sentence; hidden while the inputs give none.
    QLabel* preview() const { return m_preview; }
    // The message under a field (name, per, threshold, reward, rewardLabel, expiry).
    QLabel* messageOf(const QString& field) const { return m_messages.value(field); }
    const QStringList& categoryIds() const { return m_categoryIds; }
    void setCategoryIds(QStringList ids);
    bool isSaving() const { return m_saving; }

    QCoro::Task<void> submit();
    QCoro::Task<void> deactivate();
    void reject() override;

private:
    void setupName(QVBoxLayout* form);
    void setupIcons(QVBoxLayout* form);
    void setupBasis(QVBoxLayout* form);
    void setupRule(QVBoxLayout* form);
    void setupReward(QVBoxLayout* form);
    void setupExpiry(QVBoxLayout* form);
    void setupActions(const SetupDialogFrame& frame);
    void showStartingValues();
    bool validate();
    void showBasis();
    void showRewardKind();
    void showExpiry();
    void showIcon();
    void showPreview();
    void setSaving(bool saving);

    ProviderContainer& m_container;
    std::optional<LoyaltyProgram> m_program;  // as read, or as another device left it when a save was refused
    QString m_newId;                          // a new programme's id, from the first Save
    LoyaltyBasis m_basis = LoyaltyBasis::item;
    LoyaltyRewardKind m_rewardKind = LoyaltyRewardKind::item;
    QStringList m_categoryIds;
    std::optional<QString> m_icon;
    bool m_saving = false;
    QLineEdit* m_name;
    QLineEdit* m_per;
    QLineEdit* m_threshold;
    QLineEdit* m_reward;
    QLineEdit* m_rewardLabel;
    QLineEdit* m_expiry;
    QList<QToolButton*> m_iconTiles;
    QAbstractButton* m_items;
    QAbstractButton* m_spend;
    QAbstractButton* m_freeItem;
    QAbstractButton* m_voucher;
    QLabel* m_categoriesTitle;
    QLabel* m_categoriesNote;
    CategoryMultiSelect* m_categories;
    QLabel* m_perSuffix;
    QLabel* m_preview;
    QWidget* m_previewBanner;
    QWidget* m_freeItemBox;
    QWidget* m_voucherBox;
    PosSwitch* m_voucherSwitch;
    QLabel* m_voucherNote;
    PosSwitch* m_expirySwitch;
    QLabel* m_expiryNote;
    QWidget* m_expiryBox;
    QCheckBox* m_active;
    QPushButton* m_delete;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QMap<QString, QLabel*> m_messages;
    TaskScope m_tasks;   // last: goes first
};

class LoyaltyProgramsScreen : public QWidget {
    Q_OBJECT
public:
    LoyaltyProgramsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                          QWidget* parent = nullptr);
    ~LoyaltyProgramsScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "empty" or "list".
    QString shownBody() const;
    QAbstractButton* addButton() const { return m_add; }
    // The rows in their order, each with its programme.
    QList<QWidget*> rows() const;
    // The dialog while one is open.
    LoyaltyProgramEditDialog* dialog() const { return m_dialog; }

    QCoro::Task<void> openEditor(std::optional<LoyaltyProgram> program);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupStates();
    void setupEmpty();
    void setupList();
    void show();
    void placeAddButton();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QWidget* m_errorPage;
    QLabel* m_error = nullptr;
    QWidget* m_emptyPage;
    QWidget* m_listPage;
    QVBoxLayout* m_listRows;
    std::unique_ptr<KeyedWidgets<QWidget>> m_rows;
    QAbstractButton* m_add;
    QPointer<LoyaltyProgramEditDialog> m_dialog;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
