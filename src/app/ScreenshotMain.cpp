// Starts the main window, feeds it a few received lines and saves a picture of it.
// With --grown the window is 1000 x 700 pixels, hears more stations and has its divider
// moved down so that at least eight station rows show. Used by scripts/screenshot; not
// installed.

#include "app/GridSplitter.h"
#include "app/frmMain.h"
#include "platform/StationGridView.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

const char* const startLines[] = {
    "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234",
    "DL1ABC-9>APZ123,WIDE1-1,qAR,DB0XYZ:=5231.50N/01323.40E>270/012/A=000120 Berlin mobile",
    "W1AW>APRS,TCPIP*:@141342z4142.76N/07243.64W_220/005g010t072r000p000P000h50b10150",
    "G4ABC>APRS,WIDE2-2:;LEADER   *092345z5130.00N/00007.50W>088/036",
    "N0CALL>APRS,WIDE2-1:!4903.60N/07201.70W>095/040/A=001250",
};

const char* const moreLines[] = {
    "OH2XYZ-7>APRS,WIDE2-1:!6010.20N/02456.80E[180/004/A=000060 walking",
    "VK2ABC-9>APRS,WIDE2-1:!3352.10S/15112.40E>045/055/A=000150",
    "JA1XYZ>APRS,WIDE2-1:!3541.00N/13945.50E-Tokyo home",
    "F5ABC-5>APRS,WIDE2-1:!4851.30N/00221.10E$",
    "PY2ABC-9>APRS,WIDE2-1:!2332.80S/04638.10W>310/020/A=002500",
    "ZS6ABC>APRS,WIDE2-1:!2604.50S/02802.40E#digi",
    "K6ABC-12>APRS,WIDE2-1:!3746.50N/12225.10W>120/010/A=000030",
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const bool grown = argc == 3 && std::strcmp(argv[1], "--grown") == 0;
    if (argc != 2 && !grown) {
        std::fprintf(stderr, "usage: vistrel-screenshot [--grown] PATH.png\n");
        return 2;
    }
    const char* const target = argv[argc - 1];
    const QString path = QString::fromLocal8Bit(target);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")));

    frmMain window;
    window.show();
    for (const char* line : startLines)
        window.Processline(line, "AGWPE");
    if (grown) {
        for (const char* line : moreLines)
            window.Processline(line, "AGWPE");
        window.resize(1000, 700);
    }

    // Grab once the window has been laid out and painted.
    int status = 1;
    QTimer::singleShot(grown ? 500 : 0, &window, [&] {
        if (grown)
            window.gridSplitter->setGridPaneHeight(window.vaSpread1->y() +
                                                   window.vaSpread1->heightForAllRows());
    });
    QTimer::singleShot(1000, &window, [&] {
        status = window.grab().save(path, "PNG") ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "vistrel-screenshot: cannot write %s\n", target);
        QApplication::quit();
    });
    application.exec();
    return status;
}
