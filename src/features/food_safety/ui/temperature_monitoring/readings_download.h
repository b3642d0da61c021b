#pragma once

// Every reading of one sensor over chosen days as a zip (the readings' CSV and a note on reading
// them), fetched page by page behind a progress dialog that can be cancelled, and handed to the
// share sheet.

#include "features/food_safety/model/sensor_records.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QWidget;

namespace brelvo {

class ProviderContainer;

// "Getting <sensor> readings" with a running count; only "Cancel" or the end of the fetch closes
// it.
class ReadingsProgressDialog : public QDialog {
    Q_OBJECT
public:
    ReadingsProgressDialog(const QString& sensorName, QWidget* parent);

    void setCount(int count);
    int count() const { return m_count; }
    QString countText() const;
    QPushButton* cancelButton() const { return m_cancel; }
    bool cancelled() const { return m_cancelled; }
    void reject() override {}

signals:
    void countChanged(int count);

private:
    int m_count = 0;
    bool m_cancelled = false;
    QLabel* m_countLabel;
    QPushButton* m_cancel;
};

// From the "Download readings" action of a sensor's page: asks for the days (the last 7 at
// first, at most 90 days back), then fetches, packs and shares. A cancel drops the result: no
// share, no message. Raises nothing; what went wrong shows as a message.
QCoro::Task<void> downloadSensorReadings(QWidget* context, ProviderContainer& container, SensorConfig config);

}  // namespace brelvo
