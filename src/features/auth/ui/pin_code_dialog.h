#pragma once

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/auth/services/pin_pad_controller.h"
#include "features/auth/ui/pin_code_hooks.h"
#include "features/settings/model/staff.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace brelvo {

class BackdropCard;
class ProviderContainer;

// The dialog's content: the PIN pad, or the staff picker on a site that sets `pickStaff` (never
// for an approval). Usable inside a dialog route or as a page's content; it fills the room it is
// given and centres its card there, scrolling when the window is small. It reports success once
// through `onResult(true)` and never reports false: closing without success is its host's
// closing of the route, asked for by `closeRequested`.
class PinCodeDialog : public QWidget, private PinPadScreenPort {
    Q_OBJECT
public:
    struct Options {
        QString key;
        bool allowCancel = false;
        std::optional<Permissions> overrideMinLevel;
        std::function<void(const Staff&)> onOverrideStaff;
    };

    static constexpr int kPadCardWidth = 336;
    static constexpr int kPickerCardWidth = 520;

    PinCodeDialog(ProviderContainer& container, std::function<void(bool)> onResult, Options options,
                  QWidget* parent = nullptr);

    QString enteredDigits() const { return m_controller.digits(); }
    bool isChecking() const { return m_controller.isChecking(); }
    bool showsPicker() const { return m_picker; }
    // Pressed on the keypad: a digit, or "<" for backspace.
    void press(const QString& key);
    BackdropCard* card() const { return m_card; }

signals:
    // "Close", or the route has to make way for the staff users page after a forgotten PIN.
    void closeRequested();
    // A press outside the card, which closes a dismissible route.
    void barrierTapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildPad();
    QWidget* buildPicker();
    QWidget* bottomRow(bool withForgotPin);
    void redraw() override;
    void showStaffTiles(const PinPickerView& view);
    QCoro::Task<void> forgotPin();
    QCoro::Task<void> alert(QString title, QString text) override;
    void succeeded() override;

    ProviderContainer& m_container;
    Clock& m_clock;
    std::function<void(bool)> m_onResult;
    Options m_options;
    PinPadController m_controller;
    bool m_picker = false;
    BackdropCard* m_card = nullptr;
    QWidget* m_page = nullptr;
    QList<QWidget*> m_dots;
    QWidget* m_checkingRow = nullptr;
    QLabel* m_lockLine = nullptr;
    QList<QAbstractButton*> m_keys;
    QWidget* m_tiles = nullptr;
    std::unique_ptr<KeyedLooks<QAbstractButton, Staff>> m_staffTiles;  // the enabled staff, by id
    QWidget* m_noStaff = nullptr;
    QWidget* m_pickerLoading = nullptr;
    TimerHandle m_unlock;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
