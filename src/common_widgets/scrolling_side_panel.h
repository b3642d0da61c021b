#pragma once

#include <QScrollArea>

#include <vector>

class QVBoxLayout;

namespace brelvo {

// A side panel whose column is at least as tall as the panel: short content lets its flexible
// children (and gaps) stretch to fill it; long content takes its natural height and scrolls.
class ScrollingSidePanel : public QScrollArea {
    Q_OBJECT
public:
    struct Child {
        QWidget* widget = nullptr;   // none: a flexible gap
        int flex = 0;                // above 0: takes a share of the spare height
    };
    explicit ScrollingSidePanel(const std::vector<Child>& children, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};

}  // namespace brelvo
