/*
 * Adds DontUseNativeDialog to the caller's options unless this thread's event dispatcher is
 * glib's; having no dispatcher counts as not glib's.
 */
#include "app/file_dialog_options.h"

#include <QAbstractEventDispatcher>

namespace app {

QFileDialog::Options FileDialogOptions(QFileDialog::Options options) {
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (!loop || !loop->inherits("QEventDispatcherGlib"))
        options |= QFileDialog::DontUseNativeDialog;
    return options;
}

}  // namespace app
