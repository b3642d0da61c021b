#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/shell_links.h"
#include "features/accounting/model/account_mapping.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProgressSpinner;

// The 14 account codes the journal posts to, edited and saved into the site record through the
// site service. Fields are filled once from the site; nothing is saved until Save is pressed.
class AccountingSettingsPage : public QWidget {
    Q_OBJECT
public:
    AccountingSettingsPage(ProviderContainer& container, ShellLinks links, QWidget* parent = nullptr);
    ~AccountingSettingsPage() override;

    AppBarFrame* appBar() const { return m_bar; }
    // The field of a role key ("sales"), and the line under it that says what is wrong with it
    // ("Required", or the code rule).
    QLineEdit* field(const QString& role) const;
    QLabel* requiredLine(const QString& role) const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* resetButton() const { return m_reset; }
    bool saving() const { return m_saving; }
    bool showsSite() const;

private:
    struct Field {
        QString role;
        QLineEdit* edit;
        QLabel* required;
    };

    QVBoxLayout* setupFields();
    void setupButtons(QVBoxLayout* column);
    QScrollArea* setupScroll(QVBoxLayout* layout);
    void fill(const AccountMapping& mapping);
    void showProblem(const Field& field, const QString& problem);
    void markStoredCodes(const AccountMapping& stored);
    bool check();
    void setSaving(bool saving);
    QCoro::Task<void> save();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QLabel* m_noSite;
    QWidget* m_form;
    QList<Field> m_fields;
    QPushButton* m_save;
    ProgressSpinner* m_spinner;
    QPushButton* m_reset;
    AccountMapping m_stored;  // as the site held it when the page filled its fields
    bool m_saving = false;
    bool m_populated = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
