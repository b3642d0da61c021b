#pragma once

#include "base/clock.h"

#include <QWidget>

class QLabel;

namespace brelvo {

class SnackBar;

// A record number shown as "#" + id with a copy icon; a click puts the id (without "#") on the
// clipboard and says so for 2 seconds.
class CopyableId : public QWidget {
    Q_OBJECT
public:
    static constexpr auto noticeDuration = std::chrono::seconds(2);

    CopyableId(const QString& id, const QString& label, QWidget* parent = nullptr, Clock& clock = Clock::system());
    QString text() const;
    SnackBar* notice() const { return m_notice; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override;

private:
    bool m_pressed = false;
    QFont textFont() const;

    QString m_id;
    QString m_label;
    Clock& m_clock;
    SnackBar* m_notice = nullptr;
    TimerHandle m_noticeTimer;
};

}  // namespace brelvo
