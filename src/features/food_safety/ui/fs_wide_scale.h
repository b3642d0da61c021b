#pragma once

// Larger type for the food-safety area on a big window. It wraps every page (and the dialogs and
// notes laid over the same window) and follows the router's path: under "/food-safety" on a
// window of at least 900 × 560 every text is drawn 1.15 times its own size; anywhere else, or on
// a smaller window, nothing changes. A route change or a resize switches it at once, on the pages
// already shown.

#include "routing/router.h"

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

namespace brelvo {

class FsWideScale : public QWidget {
    Q_OBJECT
public:
    static constexpr double factor = 1.15;

    FsWideScale(QWidget* child, QWidget* parent = nullptr);
    ~FsWideScale() override;

    // A path under "/food-safety" on a window at least 900 wide and 560 high.
    static bool applies(const QString& path, QSize window);
    // `font` at `factor` times its size.
    static QFont enlarged(const QFont& font);

    // Follows `router`'s location from now on (none: nothing is enlarged).
    void setRouter(Router* router);
    Router* router() const { return m_router; }
    QWidget* child() const { return m_child; }
    bool isEnlarging() const { return m_enlarging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* scope() const;
    bool shouldEnlarge() const;
    void follow();
    void enlarge(QWidget* widget);
    void restore(QWidget* widget);
    void watchWindow();

    QWidget* m_child;
    QPointer<Router> m_router;
    QMetaObject::Connection m_listening;
    QPointer<QWidget> m_window;
    bool m_enlarging = false;
    bool m_setting = false;
};

}  // namespace brelvo
