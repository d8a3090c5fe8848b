#include <QApplication>

#include "app/app_icon.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pmtest"));
    QApplication::setWindowIcon(app::AppIcon());
    app::MainWindow window(nullptr, nullptr, app::MainWindow::PortStartUp::AfterFirstFrame);
    window.show();
    return QApplication::exec();
}
