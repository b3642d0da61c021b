#pragma once

#include "routing/app_route.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;

namespace brelvo {

// A row of a setup list: icon, title over subtitle, and a chevron. A click pushes its route,
// through the push the caller gives, above the current page.
class SetupTile : public QWidget {
    Q_OBJECT
public:
    using Push = std::function<void(const QString& routeName)>;

    SetupTile(const QIcon& icon, const QString& title, const QString& subtitle, AppRoute route, Push push,
              QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    AppRoute m_route;
    Push m_push;
};

}  // namespace brelvo
