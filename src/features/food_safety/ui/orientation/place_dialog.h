#pragma once

// Asks a new site what kind of place it is and what it makes, by a few taps or a few spoken
// words, and adds the answer to the site rules in plain sentences: the notes the food-safety
// assistant reads whenever it helps.

#include "base/async/cancellation_token.h"
#include "base/async/task_scope.h"
#include "base/clock.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class BoxDictation;
class PosChip;
class ProgressSpinner;
class ProviderContainer;

// "We are a bakery." for a kind other than "Other", then the trimmed words, joined by a blank.
QString placeSentences(const std::optional<QString>& kind, const QString& words);
// The rules read (trimmed), a blank line and the sentences; the sentences alone without rules.
QString placeRulesContent(const QString& existing, const QString& sentences);

class PlaceDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QStringList kinds{QStringLiteral("Café"), QStringLiteral("Restaurant"),
                                          QStringLiteral("Takeaway"), QStringLiteral("Bakery"),
                                          QStringLiteral("Other")};

    PlaceDialog(ProviderContainer& container, Clock& clock, QWidget* parent);
    ~PlaceDialog() override;

    std::optional<QString> kind() const { return m_kind; }
    QList<PosChip*> chips() const { return m_chips; }
    QPlainTextEdit* box() const { return m_box; }
    QWidget* micButton() const;
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    bool saving() const { return m_saving; }

    // A press outside leaves it, except while a save runs.
    void reject() override;

private:
    void setupKinds(QVBoxLayout* column);
    void setupBox(QVBoxLayout* column, QWidget* card);
    void setupActions(QVBoxLayout* column);
    void choose(int index);
    void follow();
    QCoro::Task<void> save();

    ProviderContainer& m_container;
    Clock& m_clock;
    std::optional<QString> m_kind;
    bool m_saving = false;
    QList<PosChip*> m_chips;
    QPlainTextEdit* m_box;
    std::unique_ptr<BoxDictation> m_dictated;
    QPushButton* m_cancel;
    QPushButton* m_save;
    ProgressSpinner* m_spinner;
    TaskScope m_tasks;  // last: goes first
};

// Opens the dialog over `context`'s window: true once the rules were saved, false when it was
// left (or when `alive` ends first).
QCoro::Task<bool> showPlaceDialog(QWidget* context, ProviderContainer& container, CancellationToken alive);

}  // namespace brelvo
