#pragma once

#include "base/di/notifier_provider.h"
#include "base/di/provider_consumer.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace brelvo {

// Days from today, shared by every day selector on screen; back to 0 once none is shown.
class DaySelectorOffsetNotifier : public Notifier<int> {
public:
    void set(int offset) { setState(offset); }

protected:
    int build(Ref&) override { return 0; }
};

inline const NotifierProvider<DaySelectorOffsetNotifier> daySelectorOffsetProvider{AutoDispose};

// Previous day, the chosen day (a tap goes back to today), next day, scaled down as a whole
// where the row is narrower than its natural width. The chosen moment is
// today's calendar date moved by the offset, at the current time of day.
class DaySelectorWidget : public QWidget {
    Q_OBJECT
public:
    DaySelectorWidget(ProviderContainer& container, std::function<void(QDateTime)> onDateChanged,
                      QWidget* parent = nullptr);

    static QString labelPattern() { return QStringLiteral("EEE, dd MMM y"); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    double scale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int naturalWidth() const;
    void fitToWidth();
    void applyScale(double factor);

    QDateTime chosenMoment(int offset) const;
    void handleDateChanged(int offset);

    ProviderConsumer m_consumer;
    std::function<void(QDateTime)> m_onDateChanged;
    QToolButton* m_back;
    QPushButton* m_date;
    QToolButton* m_forward;
    double m_scale = 0;
};

}  // namespace brelvo
