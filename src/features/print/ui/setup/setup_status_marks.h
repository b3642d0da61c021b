#pragma once

// The shared pieces of the setup status: the status mark, the "WHAT IT PRINTS" panel and its
// lines, and a register's edit button and dialog.

#include "features/print/model/print_job.h"
#include "features/print/model/setup_status.h"

#include "base/async/task_scope.h"
#include "common_widgets/pos_icon.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QFrame>
#include <QToolButton>

#include <QCoro/QCoroTask>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

// The icon of a verdict's tone, the same on every setup screen.
PosIcon statusToneIcon(StatusTone tone);
// The glyph of a job's kind on the map and the detail sheets.
PosIcon jobKindGlyph(PrintJobKind kind);

// The tone's icon at `size` in its ink, or a spinning ring while checking; both take the same
// room. Its tooltip and accessible name: the label, ": " and the words, or the words alone.
class StatusMark : public QWidget {
    Q_OBJECT
public:
    StatusMark(SetupStatus status, QString label, int size, QWidget* parent = nullptr);
    const SetupStatus& status() const { return m_status; }
    static QString spokenText(const SetupStatus& status, const QString& label);

private:
    SetupStatus m_status;
};

struct PrintLineInputs {
    PrintJobKind kind = PrintJobKind::receipt;
    QString title;
    QStringList details;
    std::optional<SetupStatus> mark;
    bool muted = false;
    std::function<void()> onTap;
};

// One tappable row: the kind's icon, the title, its detail lines, and the mark (or a chevron).
class PrintLine : public QWidget {
    Q_OBJECT
public:
    explicit PrintLine(PrintLineInputs inputs, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// The raised box headed "WHAT IT PRINTS" that holds the lines.
class PrintsPanel : public QFrame {
    Q_OBJECT
public:
    explicit PrintsPanel(QList<PrintLineInputs> lines, QWidget* parent = nullptr);
};

class ProviderContainer;

// Rename, what prints when paid, this device's register, on or off, and delete: the actions that
// leave the dialog close it first and then start their work.
class RegisterEditDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    RegisterEditDialog(ProviderContainer& container, Register till, QWidget* context);

    QLineEdit* nameField() const { return m_name; }
    // The action's button by its text, or none when the dialog leaves it out.
    QPushButton* action(const QString& text) const;
    QCoro::Task<void> save();

private:
    void setupActions(QVBoxLayout* content);
    void addAction(QVBoxLayout* content, PosIcon icon, const QString& text, TextTone tone, std::function<void()> run);
    void leaveThen(std::function<void()> work);

    ProviderContainer& m_container;
    Register m_till;
    QPointer<QWidget> m_context;
    QLineEdit* m_name = nullptr;
    QList<QPushButton*> m_actions;
    TaskScope m_tasks;  // last: goes first
};

QCoro::Task<void> showRegisterEditDialog(QWidget* context, ProviderContainer& container, Register till);

// The pencil that opens a register's edit dialog.
class RegisterEditMenu : public QToolButton {
    Q_OBJECT
public:
    RegisterEditMenu(ProviderContainer& container, Register till, int iconSize, QWidget* parent = nullptr);

private:
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
