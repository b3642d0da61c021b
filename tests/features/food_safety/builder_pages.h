#pragma once

// A manager's page of site s1 over DynamoDB Local: the device wired as start-up wires food safety,
// a window for the page and its dialogs, and the look of a theme for its pictures.

#include "food_safety_device.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/services/form_service.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace brelvo::test {

class BuilderPage : public testing::Test {
protected:
    TestTable table;
    std::unique_ptr<FoodSafetyDevice> device = std::make_unique<FoodSafetyDevice>(table);
    QWidget window;

    void SetUp() override
    {
        device->clock.setNow(QDateTime(QDate(2025, 4, 7), QTime(9, 0), QTimeZone("Pacific/Auckland")));
        window.resize(1280, 900);
        window.show();
    }
    void TearDown() override
    {
        // The pages go before the device that holds their container.
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    }

    ProviderContainer& container() { return *device->container; }
    FormService& forms() { return container().read(formServiceProvider); }

    template <typename T>
    T* shown(const QString& name)
    {
        T* found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            found = window.findChild<T*>(name);
            return found && found->isVisible();
        })) << name.toStdString();
        return found;
    }
    bool snackReads(const QString& text)
    {
        return waitUntil([&] {
            for (const SnackBar* bar : window.findChildren<SnackBar*>())
                if (bar->text() == text)
                    return true;
            return false;
        });
    }
    // The theme of a preset on the whole application, the window in its canvas colour, `width` wide.
    void lookOf(ThemeController& theme, const char* preset, bool dark, int width, int height)
    {
        const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
        theme.install(buildPosTheme(tokens));
        window.resize(width, height);
        paintCanvas(window, tokens->canvas);
    }
};

// The four pictures of a page: paper and dusk, 1280 and 480 wide.
using Look = std::tuple<const char*, bool, int>;
inline auto fourLooks()
{
    return testing::Values(Look{"paper", false, 1280}, Look{"paper", false, 480}, Look{"dusk", true, 1280},
                           Look{"dusk", true, 480});
}
inline std::string lookName(const testing::TestParamInfo<Look>& info)
{
    return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
}

}  // namespace brelvo::test
