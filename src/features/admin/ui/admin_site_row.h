#pragma once

#include "features/settings/model/site.h"

#include <QWidget>

class QLabel;

namespace brelvo {

class ProviderContainer;

// The all-sites page's feature labels ("POS", "Food Safety", ...).
QString adminFeatureLabel(SiteFeature feature);

// What a site row shows; two rows of equal looks need no new widget.
struct AdminSiteRowLook {
    Site site;
    bool operator==(const AdminSiteRowLook& other) const;
};

// One site: name, primary feature, created date (from 520 wide), "Open" and the actions menu.
// A tap elsewhere opens the site's configure page.
class AdminSiteRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDateFrom = 520;

    AdminSiteRow(ProviderContainer& container, const Site& site, QWidget* parent = nullptr);
    QLabel* dateLabel() const { return m_date; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ProviderContainer& m_container;
    Site m_site;
    QLabel* m_date;
};

}  // namespace brelvo
