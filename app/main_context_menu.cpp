/*
 * Builds the main window's context menu and ties its entries to the keyboard. After
 * InstallMainContextMenu(), each request builds a new menu through BuildMainContextMenu(), so its
 * texts and ticks show the state at that moment, and the menu deletes itself on closing. As no
 * menu exists in between, the keys are separate QShortcuts on the window, which take their
 * sequences from the same functions as the entries. An optional entry whose function or pointer is
 * empty gets neither a menu item nor a key.
 */
#include "app/main_context_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

#include "app/auto_reconnect.h"
#include "app/keyboard_use.h"
#include "app/language_choice.h"
#include "app/menu_keys.h"
#include "app/monitor/monitor_host.h"
#include "app/results_database.h"

namespace app {
namespace {

// "语言 / Language" in both languages, so that whoever does not read the one finds it; each
// language by its own name. The choice is remembered and takes effect at the next start.
void AddLanguageMenu(QMenu& menu) {
    menu.addSeparator();
    QMenu* languages = menu.addMenu(QStringLiteral("语言 / Language"));
    languages->setObjectName(QStringLiteral("menuLanguage"));
    // The tick marks the remembered choice, which may differ from the language now spoken: after
    // English is picked in a Chinese run, the next menu ticks English. With nothing remembered it
    // falls on the spoken one.
    const words::Language current = RememberedLanguage().value_or(words::SpokenLanguage());
    auto* group = new QActionGroup(languages);
    for (const auto& [language, name] :
         {std::pair{words::Language::Chinese, QStringLiteral("中文")},
          std::pair{words::Language::English, QStringLiteral("English")}}) {
        QAction* entry = languages->addAction(name);
        entry->setObjectName(QStringLiteral("actionLanguage_") + words::LanguageName(language));
        entry->setCheckable(true);
        entry->setChecked(language == current);
        group->addAction(entry);
        // The note below gets the window as its parent, not the menu, which is deleted once closed
        // and would take the note with it.
        QWidget* window = menu.parentWidget();
        QObject::connect(entry, &QAction::triggered, languages, [language, window] {
            if (RememberedLanguage() == language)
                return;
            RememberLanguage(language);
            // A return to the language now spoken is stored but needs no note: in a Chinese run,
            // picking English shows it, and picking Chinese again afterwards does not.
            if (language == words::SpokenLanguage())
                return;
            // Waits for no answer: measuring goes on behind it.
            auto* note =
                new QMessageBox(QMessageBox::Information, QStringLiteral("语言 / Language"),
                                QStringLiteral("下次启动时使用所选语言。\nThe language chosen "
                                               "takes effect at the next start."),
                                QMessageBox::Ok, window);
            note->setObjectName(QStringLiteral("languageNote"));
            note->setAttribute(Qt::WA_DeleteOnClose);
            note->setModal(false);
            note->show();
        });
    }
}

}  // namespace

// Accepting the dialog hands the trimmed text to the database, even when it is empty; cancelling
// emits no textValueSelected, so the URL stays as it was. The database is the connection's
// context, so the lambda cannot run once it is gone.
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
    // Comes after the label is set, as the height hint depends on its text; only the width is
    // fixed.
    dialog->resize(520, dialog->sizeHint().height());
    QObject::connect(dialog, &QInputDialog::textValueSelected, &database,
                     [&database](const QString& url) { database.setUrl(url.trimmed()); });
    dialog->open();
}

// The menu is returned unshown and deletes itself when closed, so the caller pops it up and does
// not keep the pointer. The entries refer to host, parent and the given objects, which have to
// outlive the menu.
QMenu* BuildMainContextMenu(MonitorHost& host, QWidget* parent, const MainMenuEntries& entries) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mainContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* monitor = menu->addAction(QCoreApplication::translate("MainContextMenu", "监视窗口…"),
                                       &host, [&host] { host.openMonitor(); });
    monitor->setObjectName(QStringLiteral("actionMonitor"));
    monitor->setShortcut(MonitorKeys());
    QAction* record = menu->addAction(
        host.recorder().recording() ? QCoreApplication::translate("MainContextMenu", "停止记录")
                                    : QCoreApplication::translate("MainContextMenu", "开始记录…"),
        &host, [&host, parent] { host.toggleRecording(parent); });
    record->setObjectName(QStringLiteral("actionRecord"));
    record->setShortcut(RecordKeys());
    // Has to name the entries of the group below, or one given alone would stand without its
    // separator; evaluate brings its own.
    if (entries.findSensors || entries.reconnect || entries.database || entries.openRig)
        menu->addSeparator();
    if (entries.findSensors) {
        QAction* find = menu->addAction(
            QCoreApplication::translate("MainContextMenu", "查找传感器…"), entries.findSensors);
        find->setObjectName(QStringLiteral("actionFindSensors"));
        find->setShortcut(FindSensorsKeys());
    }
    if (AutoReconnect* reconnect = entries.reconnect) {
        QAction* again =
            menu->addAction(QCoreApplication::translate("MainContextMenu", "断线后自动重连"));
        again->setObjectName(QStringLiteral("actionAutoReconnect"));
        again->setShortcut(AutoReconnectKeys());
        again->setCheckable(true);
        // Set before connecting, so that building the menu does not fire toggled and write back
        // the state it has just read.
        again->setChecked(reconnect->enabled());
        QObject::connect(again, &QAction::toggled, reconnect,
                         [reconnect](bool on) { reconnect->setEnabled(on); });
    }
    if (ResultsDatabase* database = entries.database) {
        QAction* choose =
            menu->addAction(QCoreApplication::translate("MainContextMenu", "结果数据库…"), parent,
                            [database, parent] { AskForDatabase(*database, parent); });
        choose->setObjectName(QStringLiteral("actionResultsDatabase"));
        choose->setShortcut(DatabaseKeys());
        choose->setToolTip(database->stateText());
        choose->setStatusTip(database->stateText());
    }
    if (entries.openRig) {
        QAction* rig = menu->addAction(QCoreApplication::translate("MainContextMenu", "多路测试…"),
                                       entries.openRig);
        rig->setObjectName(QStringLiteral("actionRig"));
        rig->setShortcut(RigKeys());
    }
    if (entries.evaluate) {
        menu->addSeparator();
        QAction* evaluate = menu->addAction(QCoreApplication::translate("MainContextMenu", "评估…"),
                                            entries.evaluate);
        evaluate->setObjectName(QStringLiteral("actionEvaluate"));
        evaluate->setShortcut(EvaluateKeys());
    }
    AddLanguageMenu(*menu);
    return menu;
}

// The menu's connection holds a copy of entries, because the parameter ends with this call; the
// objects it points to have to last as long as the window can ask for the menu. Call it once for a
// window: a second call would add the same shortcuts again, and Qt does not activate a shortcut
// whose keys are ambiguous.
void InstallMainContextMenu(QWidget& window, MonitorHost& host, MainMenuEntries entries) {
    // Children without a menu of their own pass the right-click up to the window.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &window, &QWidget::customContextMenuRequested, &host,
        [&window, &host, entries](const QPoint& pos) {
            // popup() returns at once, where exec() would hold this handler until the menu closes.
            // It takes screen coordinates, while pos is in the window's.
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
    if (ResultsDatabase* database = entries.database) {
        QObject::connect(new QShortcut(DatabaseKeys(), &window), &QShortcut::activated, database,
                         [database, &window] { AskForDatabase(*database, &window); });
    }
    // The entries' keys work with the menu closed, too.
    QObject::connect(new QShortcut(RecordKeys(), &window), &QShortcut::activated, &host,
                     [&host, &window] { host.toggleRecording(&window); });
    if (entries.findSensors) {
        QObject::connect(new QShortcut(FindSensorsKeys(), &window), &QShortcut::activated, &host,
                         entries.findSensors);
    }
    if (AutoReconnect* reconnect = entries.reconnect) {
        // Reads the state when the key is pressed and reverses it, whereas the menu entry passes
        // on its own tick.
        QObject::connect(new QShortcut(AutoReconnectKeys(), &window), &QShortcut::activated,
                         reconnect, [reconnect] { reconnect->setEnabled(!reconnect->enabled()); });
    }
    // Emits the signal connected above, so these keys open the same menu as a right-click.
    OpenContextMenuByKeys(window);
}

}  // namespace app
