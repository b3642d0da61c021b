#pragma once

// A titled section that opens and closes on a tap of its header; closed at first.

#include <QString>
#include <QWidget>

class QToolButton;

namespace brelvo {

class CollapsibleSection : public QWidget {
    Q_OBJECT
public:
    CollapsibleSection(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QToolButton* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    bool isOpen() const;
    void setOpen(bool open);

private:
    QToolButton* m_header;
    QWidget* m_content;
};

}  // namespace brelvo
