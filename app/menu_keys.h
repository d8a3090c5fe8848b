#pragma once

#include <QKeySequence>

namespace app {

// The menus' keys, shown beside their entries. None is a key of Qt's text boxes.
inline QKeySequence MonitorKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_M);
}
inline QKeySequence RecordKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}
inline QKeySequence FindSensorsKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_F);
}
inline QKeySequence AutoReconnectKeys() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
}
inline QKeySequence DatabaseKeys() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
}
inline QKeySequence RigKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_T);
}
inline QKeySequence EvaluateKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_E);
}
inline QKeySequence FollowLatestKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_L);
}
inline QKeySequence SavePictureKeys() {
    return QKeySequence(Qt::CTRL | Qt::Key_S);
}

}  // namespace app
