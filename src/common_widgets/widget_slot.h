#pragma once

#include "common_widgets/keyed_widgets.h"

#include <QBoxLayout>
#include <QWidget>

namespace brelvo {

// The place in a layout of one widget built whole from what it shows (a sheet, a report, a
// list of cards): a new widget takes the old one's place, and the old one leaves the screen at
// once and is deleted once the event being handled (it may be a tap on it) is done.
class WidgetSlot {
public:
    explicit WidgetSlot(QBoxLayout* layout, int stretch = 0) : m_layout(layout), m_stretch(stretch) {}

    void set(QWidget* fresh)
    {
        QWidget* old = m_widget;
        m_widget = fresh;
        if (!old) {
            m_layout->addWidget(fresh, m_stretch);
            return;
        }
        delete m_layout->replaceWidget(old, fresh);
        discardWidget(old);
    }
    QWidget* widget() const { return m_widget; }

private:
    QBoxLayout* m_layout;
    int m_stretch;
    QWidget* m_widget = nullptr;
};

}  // namespace brelvo
