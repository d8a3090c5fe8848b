/*
 * Sets the environment variable Qt reads when it creates its event dispatcher.
 */
#include "serial/event_loop_choice.h"

#include <QByteArray>
#include <QtGlobal>

namespace serial {

void PreferQtsOwnEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}

}  // namespace serial
