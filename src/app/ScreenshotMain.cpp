// Starts the main window, feeds it a few received lines and saves a picture of it.
// Used by scripts/screenshot; not installed.

#include "app/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <clocale>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 2) {
        std::fprintf(stderr, "usage: vistrel-screenshot PATH.png\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")));

    frmMain window;
    window.show();
    const char* const lines[] = {
        "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234",
        "DL1ABC-9>APZ123,WIDE1-1,qAR,DB0XYZ:=5231.50N/01323.40E>270/012/A=000120 Berlin mobile",
        "W1AW>APRS,TCPIP*:@141342z4142.76N/07243.64W_220/005g010t072r000p000P000h50b10150",
        "G4ABC>APRS,WIDE2-2:;LEADER   *092345z5130.00N/00007.50W>088/036",
        "N0CALL>APRS,WIDE2-1:!4903.60N/07201.70W>095/040/A=001250",
    };
    for (const char* line : lines)
        window.Processline(line, "AGWPE");

    // Grab once the window has been laid out and painted.
    int status = 1;
    QTimer::singleShot(1000, &window, [&] {
        status = window.grab().save(path, "PNG") ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "vistrel-screenshot: cannot write %s\n", argv[1]);
        QApplication::quit();
    });
    application.exec();
    return status;
}
