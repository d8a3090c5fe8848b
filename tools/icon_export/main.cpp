// Writes the application's icon as a PNG of the given size, for the desktop's icon theme.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/app_icon.h"

int main(int argc, char* argv[]) {
    if (argc != 3 || std::atoi(argv[1]) < 8) {
        std::fprintf(stderr, "usage: icon_export SIZE FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return app::AppIconImage(std::atoi(argv[1])).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
