#pragma once

#include <QWidget>

namespace brelvo {

// Stands in for a screen whose feature has not arrived: an app bar with the standard leading
// buttons and the screen's name, so every route can be opened and navigated.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString& screenName, QWidget* parent);
    QString screenName() const { return m_screenName; }

private:
    QString m_screenName;
};

// Stands in for a shell's frame: the stack of the shell's own pages, its name kept for lookup only.
class PlaceholderFrame : public QWidget {
    Q_OBJECT
public:
    PlaceholderFrame(const QString& frameName, QWidget* nestedStack, QWidget* parent);
    QString frameName() const { return m_frameName; }

private:
    QString m_frameName;
};

// Stands in for a part of a screen, such as the menu.
class PlaceholderPart : public QWidget {
    Q_OBJECT
public:
    PlaceholderPart(const QString& partName, QWidget* parent);
    QString partName() const { return m_partName; }

private:
    QString m_partName;
};

}  // namespace brelvo
