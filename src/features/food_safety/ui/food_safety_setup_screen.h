#pragma once

// "Food Safety setup": the short list of links to the settings that shape the checks and the
// forms (the units checked, the form categories, the site rules).

#include <QWidget>

#include <functional>

namespace brelvo {

class AppBarFrame;
class ProviderContainer;
class SetupTile;

class FoodSafetySetupScreen : public QWidget {
    Q_OBJECT
public:
    FoodSafetySetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                          std::function<void(const QString& routeName)> push, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    QList<SetupTile*> tiles() const;

private:
    AppBarFrame* m_bar;
};

}  // namespace brelvo
