#pragma once

#include "routing/route_definition.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brelvo {

class RouterView;

// One page of the shown stack. Screens find their page from any widget inside it, to learn
// whether the page can go back and how it is carried.
class RoutePage : public QWidget {
    Q_OBJECT
public:
    RoutePage(QString key, PageKind kind, QString routeName, RouterView* view, QWidget* parent);

    static RoutePage* of(const QWidget* context);

    const QString& key() const { return m_key; }
    PageKind kind() const { return m_kind; }
    const QString& routeName() const { return m_routeName; }
    RouterView* routerView() const { return m_view; }
    bool isFullScreenDialog() const { return m_kind == PageKind::fullScreenDialog || m_kind == PageKind::menuDialog; }

    // Whether a page lies below this one, so that Back leaves it.
    bool goesBack() const { return m_goesBack; }
    void setGoesBack(bool goesBack);

    // Asked before the page is left by Back; answering no keeps the page (the guard has done
    // something else instead, such as closing the menu).
    void setPopGuard(std::function<bool()> mayPop) { m_mayPop = std::move(mayPop); }
    bool mayPop() const { return !m_mayPop || m_mayPop(); }

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

signals:
    void goesBackChanged();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QString m_key;
    PageKind m_kind;
    QString m_routeName;
    RouterView* m_view;
    bool m_goesBack = false;
    std::function<bool()> m_mayPop;
    QPointer<QWidget> m_content;   // a dialog page's dialog may close itself
};

}  // namespace brelvo
