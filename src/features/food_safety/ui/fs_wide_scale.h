#pragma once

#include "routing/router.h"

#include <QPointer>
#include <QWidget>

namespace brelvo {

// Wraps every page; follows the router's current path. It leaves the page unchanged for now.
class FsWideScale : public QWidget {
    Q_OBJECT
public:
    FsWideScale(QWidget* child, QWidget* parent = nullptr);

    void setRouter(Router* router) { m_router = router; }
    Router* router() const { return m_router; }
    QWidget* child() const { return m_child; }

private:
    QWidget* m_child;
    QPointer<Router> m_router;
};

}  // namespace brelvo
