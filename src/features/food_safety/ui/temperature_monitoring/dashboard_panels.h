#pragma once

// The fixed panels of the temperature monitoring dashboard: the pitch that leads to the
// introduction, a numbered setup step, the wait while a new hub connects, the card of a connected
// hub whose sensors have not reported yet, and the panel of a failed load.

#include "base/clock.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace brelvo {

// A wrapped text of the monitoring screens, in its role, tone and (when given) weight.
QLabel* monitoringText(const QString& text, TextRole role, TextTone tone, const QString& key,
                       std::optional<QFont::Weight> weight = std::nullopt);

// "Let sensors check your fridges" with "Find out more", which opens the introduction.
class SensorsPitch : public QFrame {
public:
    explicit SensorsPitch(FsNav nav, QWidget* parent = nullptr);
    QPushButton* findOutMore() const { return m_more; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPushButton* m_more;
};

// One numbered step: the number in a circle, the title, the body beneath.
class SetupStep : public QWidget {
public:
    SetupStep(int number, const QString& title, QWidget* body, QWidget* parent = nullptr);
    QString titleText() const;

private:
    QLabel* m_title;
};

// A spinning ring with "This usually takes a minute or two…", then "Code: " and the code, and
// "Wrong code?", which calls `onWrongCode`.
class ConnectingBody : public QWidget {
public:
    ConnectingBody(const QString& code, std::function<void()> onWrongCode, Clock& clock, QWidget* parent = nullptr);
    QString codeText() const;
    QPushButton* wrongCodeButton() const { return m_wrong; }

private:
    QLabel* m_code;
    QPushButton* m_wrong;
};

// "Connecting your new hub" over the connecting body, in the dashboard's list.
class ConnectingCard : public QFrame {
public:
    ConnectingCard(const QString& code, std::function<void()> onWrongCode, Clock& clock, QWidget* parent = nullptr);
    ConnectingBody* body() const { return m_body; }

private:
    ConnectingBody* m_body;
};

// "Hub connected": the sensors show up by themselves; a line names the support address when
// the settings give one.
class WaitingForSensors : public QFrame {
public:
    WaitingForSensors(const QString& supportEmail, Clock& clock, QWidget* parent = nullptr);
    // Empty without a support address.
    QString supportText() const;

private:
    QLabel* m_support = nullptr;
};

// "Could not load your sensors" over the failure's text, whole, in a monospaced face.
class ErrorState : public QWidget {
public:
    explicit ErrorState(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

private:
    QLabel* m_message;
};

}  // namespace brelvo
