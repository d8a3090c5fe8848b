#pragma once

#include <QIcon>
#include <QImage>

namespace app {

// The window's own icon: 32 x 32 pixels of at most 256 colours.
QImage AppIconImage();
QIcon AppIcon();

}  // namespace app
