#pragma once

// The product photos' choice of image source, as the screens of higher features ask for it (a
// category's cover in the site settings).

#include "features/settings/services/pub_media_service.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brelvo {

// "Take photo" or "Choose from gallery"; none when the sheet is dismissed.
QCoro::Task<std::optional<ImageSource>> pickImageSourceSheet(QWidget* context);

}  // namespace brelvo
