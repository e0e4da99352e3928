// Starts the application with one window and quits once that window has been
// painted for the first time: the program's own start-up, or (built with
// BARE_WINDOW) a bare QWidget measured the same way.

#include <QApplication>
#include <QEvent>

#ifdef BARE_WINDOW
#include <QWidget>
using Window = QWidget;
#else
#include "UFormMain.h"
using Window = TFormMain;
#endif

namespace {

class QuitOnFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Window window;
    QuitOnFirstPaint quitter;
    window.installEventFilter(&quitter);
    window.show();
    return application.exec();
}
