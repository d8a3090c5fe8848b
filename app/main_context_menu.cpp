#include "app/main_context_menu.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include "app/monitor/monitor_host.h"

namespace app {

QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mainContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* monitor =
        menu->addAction(QStringLiteral("监视窗口…"), &host, [&host] { host.openMonitor(); });
    monitor->setObjectName(QStringLiteral("actionMonitor"));
    monitor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QAction* record = menu->addAction(
        host.recorder().recording() ? QStringLiteral("停止记录") : QStringLiteral("开始记录…"),
        &host, [&host, parent] { host.toggleRecording(parent); });
    record->setObjectName(QStringLiteral("actionRecord"));
    return menu;
}

void InstallMainContextMenu(QWidget& window, MonitorHost& host) {
    // Children without a menu of their own pass the right-click up to the window.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&window, &QWidget::customContextMenuRequested, &host,
                     [&window, &host](const QPoint& pos) {
                         BuildMainContextMenu(host, &window)->popup(window.mapToGlobal(pos));
                     });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window);
    shortcut->setObjectName(QStringLiteral("monitorShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, &host, [&host] { host.openMonitor(); });
}

}  // namespace app
