#pragma once

// The bar's shortcuts whose subsystems are not built yet: each takes no room and does nothing.

#include <QWidget>

namespace brelvo {

// The advisor's briefing of the day.
class BriefingIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit BriefingIconWidget(QWidget* parent = nullptr);
};

// The notifications with their unread count.
class NotificationIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotificationIconWidget(QWidget* parent = nullptr);
};

}  // namespace brelvo
