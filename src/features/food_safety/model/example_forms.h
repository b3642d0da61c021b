#pragma once

// The twelve starter form templates every site can copy, and the fixed form the quick checks
// file fridge and freezer temperatures taken by hand in. Their ids, section and field ids are
// part of the stored format: records keep answers under them and the status rules read them.

#include "features/food_safety/model/food_safety_form.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct ExampleForms {
    // In catalogue order; each template is built once, on first use.
    static QList<FoodSafetyForm> all();
    // `all` without the checking-it-works review and the cold-storage log.
    static QList<FoodSafetyForm> firstRunForms();
    // The two review templates, whose records open on an introduction page.
    static bool isReviewForm(const std::optional<QString>& templateId);

    static const FoodSafetyForm& cooling();
    static const FoodSafetyForm& coldStorage();
    static const FoodSafetyForm& reheating();
    static const FoodSafetyForm& cleaning();
    static const FoodSafetyForm& pest();
    static const FoodSafetyForm& delivery();
    static const FoodSafetyForm& staffTraining();
    static const FoodSafetyForm& staffAccident();
    static const FoodSafetyForm& correctiveAction();
    static const FoodSafetyForm& walkthrough();
    static const FoodSafetyForm& sentRecords();
    static const FoodSafetyForm& checkingItWorks();
};

struct ManualTemperatureForm {
    static inline const QString id = QStringLiteral("fs_manual_temperatures_v1");
    // Its updatedAt is its version: a site copy older than it is replaced before the next filing.
    static const FoodSafetyForm& form();
};

}  // namespace brelvo
