#pragma once

#include "common_widgets/shell_links.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace brelvo {

class AppBarFrame;
enum class PosIcon;

// One kind of device the user may set up, as the other-devices page lists it.
struct DeviceEntry {
    struct Option {
        QString action;
        QString text;
        QString link;
    };
    QString title;
    PosIcon icon;
    QString howTo;
    QString action;
    QString link;
    std::optional<Option> secondOption = {};
    bool thisDevice = false;   // the kind this application runs on

    // What its QR code holds: the second option's link when there is one.
    QString qrLink() const { return secondOption ? secondOption->link : link; }
};

// The devices in the order shown. The links are fixed when the application is built.
const QList<DeviceEntry>& otherDeviceEntries();

// The menu page "Other devices": how to install and sign in on another phone, tablet or computer.
class OtherDevicesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString helpKey = QStringLiteral("otherDevices");

    OtherDevicesScreen(ShellLinks shell, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    // The card of a device, by its title.
    QWidget* card(const QString& title) const;
    QPushButton* readMoreButton() const { return m_readMore; }

private:
    QWidget* buildCard(const DeviceEntry& entry, QWidget* parent);

    ShellLinks m_shell;
    AppBarFrame* m_bar;
    QPushButton* m_readMore = nullptr;
};

}  // namespace brelvo
