#include <QApplication>

#include "app/app_icon.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pmtest"));
    QApplication::setWindowIcon(app::AppIcon());
    app::MainWindow window;
    window.show();
    return QApplication::exec();
}
