#pragma once

#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QFrame;
class QPushButton;

namespace brelvo {

// The standard question or notice, laid over its window on a scrim. Without a cancel button it
// can only be closed by its default button; with one, Escape or a tap outside dismisses it and
// the answer is none.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    enum Outcome { dismissed = 0, yes = 1, no = 2 };

    AlertDialog(const QString& title, const std::optional<QString>& content,
                const std::optional<QString>& cancelActionText, const std::optional<QString>& defaultActionText,
                QWidget* parent);
    QPushButton* defaultButton() const { return m_default; }
    QPushButton* cancelButton() const { return m_cancel; }
    QFrame* card() const { return m_card; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* m_card;
    QPushButton* m_default;
    QPushButton* m_cancel = nullptr;
};

// Yes, no, or nothing when dismissed. Callers take anything but yes as a refusal. `prepare`, when
// given, sees the dialog before it opens (its keys, its buttons' looks).
QCoro::Task<std::optional<bool>> showAlertDialog(QWidget* context, const QString& title,
                                                 const std::optional<QString>& content = std::nullopt,
                                                 const std::optional<QString>& cancelActionText = std::nullopt,
                                                 const std::optional<QString>& defaultActionText = std::nullopt,
                                                 std::function<void(AlertDialog&)> prepare = {});

// As showAlertDialog, but an alert destroyed with its window before its answer reached the caller
// ends the wait with nothing, inside that window's destruction (the plain wait would never end): only for callers
// that then check their owner's token, or touch nothing, before anything else.
QCoro::Task<std::optional<bool>> showAlertDialogOrItsEnd(QWidget* context, const QString& title,
                                                         const std::optional<QString>& content = std::nullopt,
                                                         const std::optional<QString>& cancelActionText = std::nullopt,
                                                         const std::optional<QString>& defaultActionText = std::nullopt,
                                                         std::function<void(AlertDialog&)> prepare = {});
// Reports a failure with its text and a single "OK"; the failure goes no further.
QCoro::Task<void> showExceptionAlertDialog(QWidget* context, const QString& title, const std::exception_ptr& error);

// Awaits an action staff started from a menu; what it throws goes to the error funnel under
// `where` and is shown as "Error" over `window` while that is still open, never lost.
QCoro::Task<void> reportingFailure(QCoro::Task<void> running, QPointer<QWidget> window, const char* where);

}  // namespace brelvo
