#include "app/main_context_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include "app/auto_reconnect.h"
#include "app/monitor/monitor_host.h"

namespace app {
namespace {

QKeySequence RigShortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}

}  // namespace

QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent, const MainMenuEntries& entries) {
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
    if (entries.findSensors || entries.reconnect || entries.openRig)
        menu->addSeparator();
    if (entries.findSensors) {
        QAction* find = menu->addAction(QStringLiteral("查找传感器…"), entries.findSensors);
        find->setObjectName(QStringLiteral("actionFindSensors"));
    }
    if (AutoReconnect* reconnect = entries.reconnect) {
        QAction* again = menu->addAction(QStringLiteral("断线后自动重连"));
        again->setObjectName(QStringLiteral("actionAutoReconnect"));
        again->setCheckable(true);
        again->setChecked(reconnect->enabled());
        QObject::connect(again, &QAction::toggled, reconnect,
                         [reconnect](bool on) { reconnect->setEnabled(on); });
    }
    if (entries.openRig) {
        QAction* rig = menu->addAction(QObject::tr("多路测试…"), entries.openRig);
        rig->setObjectName(QStringLiteral("actionRig"));
        rig->setShortcut(RigShortcut());
    }
    if (entries.evaluate) {
        menu->addSeparator();
        QAction* evaluate = menu->addAction(
            QCoreApplication::translate("app::MainContextMenu", "评估…"), entries.evaluate);
        evaluate->setObjectName(QStringLiteral("actionEvaluate"));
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
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window);
    shortcut->setObjectName(QStringLiteral("monitorShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, &host, [&host] { host.openMonitor(); });
    if (entries.openRig) {
        auto* rig = new QShortcut(RigShortcut(), &window);
        rig->setObjectName(QStringLiteral("rigShortcut"));
        QObject::connect(rig, &QShortcut::activated, &host, entries.openRig);
    }
}

}  // namespace app
