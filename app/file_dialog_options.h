#pragma once

#include <QFileDialog>

namespace app {

// A native GTK file dialog (the GTK platform theme, as on GNOME) is driven by glib's event
// loop; on Qt's own loop, which pmtest runs on, it would never answer. The dialog is then Qt's.
QFileDialog::Options FileDialogOptions(QFileDialog::Options options = {});

}  // namespace app
