#pragma once

// Pieces the online settings screens share: the app bar over the body, a section's heading over
// its explanation, a switch beside its title and muted line, a thin bar while a part loads, the
// waiting body and fields that follow what is stored.

#include "base/di/async_value.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

#include "common_widgets/pos_icon.h"

namespace brelvo {

class AppBarFrame;
class PosSwitch;

// The column of `screen`, named `name`: its app bar with `title` and the leading button
// `leading` makes for it, over what the screen adds under it.
struct ScreenColumn {
    QVBoxLayout* column;
    AppBarFrame* bar;
};
ScreenColumn screenColumn(QWidget* screen, const QString& name, const QString& title,
                          const std::function<QWidget*(QWidget*)>& leading);

// The heading and, when given, the muted explanation under it, added to `column`.
void addSectionHeading(QVBoxLayout* column, const QString& heading, const QString& explanation = {});

// A section appended to `parts`: its column, with no margins, under its heading and explanation.
QVBoxLayout* addSection(QList<QWidget*>& parts, const QString& heading, const QString& explanation = {});

// A row with `title` over `subtitle` (kept in `subtitleOut` when asked) and the switch at its end,
// sized for a thumb. The switch is made checkable and named `name`.
QWidget* switchRow(PosSwitch* toggle, const QString& title, const QString& subtitle, const QString& name,
                   QLabel** subtitleOut = nullptr);

// A row's small icon button, named `name`, with its tooltip.
QToolButton* rowToolButton(PosIcon icon, const QString& tip, const QString& name, bool enabled);

// A thin bar that runs while its part loads.
QProgressBar* loadingBar();

// The thin line between two sections.
QFrame* sectionDivider();

// A body that waits for its data: a centred ring while it loads and a centred notice in the
// danger colour when it fails; the screen adds its own pages after them.
struct WaitingBody {
    QStackedWidget* stack;
    QWidget* loading;
    QWidget* noticePage;
    QLabel* notice;

    // "loading", "error", or empty while a page the screen added shows.
    QString waitingState() const;
    // Until `read` has a value: the ring, or "Error loading <what>: " and the reason once it
    // failed. Whether it has one.
    template <typename T>
    bool showsValueOf(const AsyncValue<T>& read, const QString& what) const
    {
        return showsValue(read.latestValue() != nullptr, read.error(), what);
    }
    bool showsValue(bool has, std::exception_ptr error, const QString& what) const;
};
WaitingBody waitingBody(const QString& noticeName);

// Sets the field to the stored text only when that text changed since the field was last set
// from it, so what was typed survives a reload for another reason.
void followStored(QLineEdit* field, const QString& stored);
void followStored(QPlainTextEdit* field, const QString& stored);

}  // namespace brelvo
