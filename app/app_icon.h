#pragma once

#include <QIcon>
#include <QImage>

namespace app {

// The window's own icon: 32 x 32 pixels of at most 256 colours.
QImage AppIconImage();
QIcon AppIcon();

// The same picture at any size, in full colour, for the desktop's icon theme.
QImage AppIconImage(int size);

}  // namespace app
