#pragma once

#include <QHash>
#include <QLayout>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace brelvo {

// `names` as keys of their own for records that may repeat (lines of text, findings sent twice):
// the second of a name is "name#1", the third "name#2".
inline QStringList distinctKeys(const QStringList& names)
{
    QHash<QString, int> seen;
    QStringList keys;
    for (const QString& name : names) {
        const int before = seen[name]++;
        keys.append(before == 0 ? name : name + QLatin1Char('#') + QString::number(before));
    }
    return keys;
}

// Takes a widget off the screen now and deletes it once the event being handled (it may be a
// tap on the widget) is done.
void discardWidget(QWidget* widget);

// The widgets of a short run of records in a layout (chips, a sale's payment rows), one per key
// and kept across values: a record that stays keeps its widget, with its focus and a press in
// progress; a new key gets a widget from `make`; a key that went loses its widget. For a list
// that scrolls, use a `KeyedListModel` and a view instead.
template <typename Widget>
class KeyedWidgets {
public:
    explicit KeyedWidgets(QLayout* layout) : m_layout(layout) {}

    // The widgets of `keys` in their order (a key named twice counts once), ready for their
    // new values. `make(key)` builds a widget the layout has not seen.
    template <typename Make>
    QList<Widget*> set(const QStringList& keys, Make make)
    {
        QHash<QString, Widget*> kept;
        QStringList order;
        QList<Widget*> widgets;
        for (const QString& key : keys) {
            if (kept.contains(key))
                continue;
            Widget* widget = m_widgets.take(key);
            if (!widget)
                widget = make(key);
            kept.insert(key, widget);
            order.append(key);
            widgets.append(widget);
        }
        for (Widget* gone : std::as_const(m_widgets)) {
            m_layout->removeWidget(gone);
            discardWidget(gone);
        }
        m_widgets = std::move(kept);
        if (order != m_order) {
            // Laid out again in the new order at the layout's end; a widget keeps itself.
            for (Widget* widget : widgets)
                m_layout->removeWidget(widget);
            for (Widget* widget : widgets)
                m_layout->addWidget(widget);
            m_order = std::move(order);
        }
        return widgets;
    }

    QList<Widget*> widgets() const
    {
        QList<Widget*> inOrder;
        for (const QString& key : m_order)
            inOrder.append(m_widgets.value(key));
        return inOrder;
    }
    Widget* widget(const QString& key) const { return m_widgets.value(key); }
    bool isEmpty() const { return m_widgets.isEmpty(); }

    // Lets the widget of `key` go, so the next `set` builds it again in its place.
    void forget(const QString& key)
    {
        if (Widget* gone = m_widgets.take(key)) {
            m_layout->removeWidget(gone);
            discardWidget(gone);
            m_order.removeOne(key);
        }
    }

private:
    QLayout* m_layout;
    QHash<QString, Widget*> m_widgets;
    QStringList m_order;
};

// The widgets of a run of records each built whole from its look (a form's card, a record's
// tile): a key whose look is unchanged keeps its widget, with its focus and an open menu; a look
// that changed gets a new widget in the same place.
template <typename Widget, typename Look>
class KeyedLooks {
public:
    explicit KeyedLooks(QLayout* layout) : m_widgets(layout) {}

    // The widgets of `looks` in their order (a key named twice counts once); `make(look)` builds one.
    template <typename KeyOf, typename Make>
    QList<Widget*> set(const QList<Look>& looks, KeyOf keyOf, Make make)
    {
        QStringList keys;
        QHash<QString, Look> next;
        for (const Look& look : looks) {
            QString key = std::invoke(keyOf, look);
            if (next.contains(key))
                continue;
            if (const auto was = m_looks.constFind(key); was != m_looks.cend() && !(*was == look))
                m_widgets.forget(key);
            next.insert(key, look);
            keys.append(std::move(key));
        }
        m_looks = std::move(next);
        return m_widgets.set(keys, [&](const QString& key) { return make(m_looks[key]); });
    }

    QList<Widget*> widgets() const { return m_widgets.widgets(); }
    bool isEmpty() const { return m_widgets.isEmpty(); }

private:
    KeyedWidgets<Widget> m_widgets;
    QHash<QString, Look> m_looks;
};

}  // namespace brelvo
