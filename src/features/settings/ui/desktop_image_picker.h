#pragma once

// The image picker of a desktop: a file dialog over the image formats Qt can read. A desktop has
// no camera roll, so both sources open the same dialog.

#include "features/settings/services/pub_media_service.h"

#include <QString>

#include <functional>

class QFileDialog;

namespace brelvo {

class DesktopImagePicker : public ImagePicker {
public:
    // `prepare` sees the dialog before it opens: tests use it to answer for the user.
    explicit DesktopImagePicker(std::function<void(QFileDialog&)> prepare = {});

    QCoro::Task<std::optional<QString>> pickImage(ImageSource source) override;

    // The name filter of every format Qt reads, as the dialog offers it: "Images (*.jpg *.png …)".
    static QString imageFilter();

private:
    std::function<void(QFileDialog&)> m_prepare;
};

}  // namespace brelvo
