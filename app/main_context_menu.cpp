#include "app/main_context_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include "app/auto_reconnect.h"
#include "app/keyboard_use.h"
#include "app/menu_keys.h"
#include "app/monitor/monitor_host.h"

namespace app {
QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent, const MainMenuEntries& entries) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mainContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* monitor =
        menu->addAction(QStringLiteral("监视窗口…"), &host, [&host] { host.openMonitor(); });
    monitor->setObjectName(QStringLiteral("actionMonitor"));
    monitor->setShortcut(MonitorKeys());
    QAction* record = menu->addAction(
        host.recorder().recording() ? QStringLiteral("停止记录") : QStringLiteral("开始记录…"),
        &host, [&host, parent] { host.toggleRecording(parent); });
    record->setObjectName(QStringLiteral("actionRecord"));
    record->setShortcut(RecordKeys());
    if (entries.findSensors || entries.reconnect || entries.openRig)
        menu->addSeparator();
    if (entries.findSensors) {
        QAction* find = menu->addAction(QStringLiteral("查找传感器…"), entries.findSensors);
        find->setObjectName(QStringLiteral("actionFindSensors"));
        find->setShortcut(FindSensorsKeys());
    }
    if (AutoReconnect* reconnect = entries.reconnect) {
        QAction* again = menu->addAction(QStringLiteral("断线后自动重连"));
        again->setObjectName(QStringLiteral("actionAutoReconnect"));
        again->setShortcut(AutoReconnectKeys());
        again->setCheckable(true);
        again->setChecked(reconnect->enabled());
        QObject::connect(again, &QAction::toggled, reconnect,
                         [reconnect](bool on) { reconnect->setEnabled(on); });
    }
    if (entries.openRig) {
        QAction* rig = menu->addAction(QObject::tr("多路测试…"), entries.openRig);
        rig->setObjectName(QStringLiteral("actionRig"));
        rig->setShortcut(RigKeys());
    }
    if (entries.evaluate) {
        menu->addSeparator();
        QAction* evaluate = menu->addAction(
            QCoreApplication::translate("app::MainContextMenu", "评估…"), entries.evaluate);
        evaluate->setObjectName(QStringLiteral("actionEvaluate"));
        evaluate->setShortcut(EvaluateKeys());
    }
    return menu;
}

void InstallMainContextMenu(QWidget& window, MonitorHost& host, MainMenuEntries entries) {
    // Children without a menu of their own pass the right-click up to the window.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &window, &QWidget::customContextMenuRequested, &host,
        [&window, &host, entries](const QPoint& pos) {
            BuildMainContextMenu(host, &window, entries)->popup(window.mapToGlobal(pos));
        });
    auto* shortcut = new QShortcut(MonitorKeys(), &window);
    shortcut->setObjectName(QStringLiteral("monitorShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, &host, [&host] { host.openMonitor(); });
    if (entries.openRig) {
        QObject::connect(new QShortcut(RigKeys(), &window), &QShortcut::activated, &host,
                         entries.openRig);
    }
    if (entries.evaluate) {
        QObject::connect(new QShortcut(EvaluateKeys(), &window), &QShortcut::activated, &host,
                         entries.evaluate);
    }
    // The entries' keys work with the menu closed, too.
    QObject::connect(new QShortcut(RecordKeys(), &window), &QShortcut::activated, &host,
                     [&host, &window] { host.toggleRecording(&window); });
    if (entries.findSensors) {
        QObject::connect(new QShortcut(FindSensorsKeys(), &window), &QShortcut::activated, &host,
                         entries.findSensors);
    }
    if (AutoReconnect* reconnect = entries.reconnect) {
        QObject::connect(new QShortcut(AutoReconnectKeys(), &window), &QShortcut::activated,
                         reconnect, [reconnect] { reconnect->setEnabled(!reconnect->enabled()); });
    }
    OpenContextMenuByKeys(window);
}

}  // namespace app
