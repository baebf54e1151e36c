#include "app/main/HeapSettings.h"
#include "app/main/frmMain.h"

#include <QApplication>
#include <QIcon>

#include <clocale>

int main(int argc, char* argv[])
{
    keepLargeBlocksOutOfTheHeap();
    QApplication application(argc, argv);
    // QApplication takes the C library's number format from the desktop locale; nothing in
    // the program may read "52.5" as 52 under a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vistrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")));

    frmMain window;
    window.show();
    return application.exec();
}
