#pragma once

#include <QSettings>

namespace app {

// Where the monitor remembers its size and place and the last record folder. The main
// window remembers nothing.
inline QSettings MonitorSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pmtest"),
                     QStringLiteral("monitor"));
}

}  // namespace app
