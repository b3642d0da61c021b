#pragma once

#include <QWidget>

namespace brelvo {

// The root of the interface, shown when start-up has finished; it replaces the splash.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
};

}  // namespace brelvo
