#include "app/main_context_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include "app/auto_reconnect.h"
#include "app/monitor/monitor_host.h"
#include "app/results_database.h"

namespace app {

void AskForDatabase(ResultsDatabase& database, QWidget* parent) {
    // Window-modal without a loop of its own: polling goes on while it is open.
    auto* dialog = new QInputDialog(parent);
    dialog->setObjectName(QStringLiteral("resultsDatabaseDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QCoreApplication::translate("app::MainContextMenu", "结果数据库"));
    dialog->setLabelText(
        QCoreApplication::translate("app::MainContextMenu",
                                    "每次通讯都记入结果数据库（留空则不记录）：\n"
                                    "sqlite:文件路径，或 postgresql://用户@主机[:端口]/数据库名\n"
                                    "密码取自 PGPASSWORD 或 ~/.pgpass。"));
    dialog->setTextValue(database.url());
    dialog->resize(520, dialog->sizeHint().height());
    QObject::connect(dialog, &QInputDialog::textValueSelected, &database,
                     [&database](const QString& url) { database.setUrl(url.trimmed()); });
    dialog->open();
}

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
    if (entries.findSensors || entries.reconnect || entries.database)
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
    if (ResultsDatabase* database = entries.database) {
        QAction* choose =
            menu->addAction(QCoreApplication::translate("app::MainContextMenu", "结果数据库…"),
                            parent, [database, parent] { AskForDatabase(*database, parent); });
        choose->setObjectName(QStringLiteral("actionResultsDatabase"));
        choose->setToolTip(database->stateText());
        choose->setStatusTip(database->stateText());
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
}

}  // namespace app
