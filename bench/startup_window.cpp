// Starts the application with one window and quits once that window has been
// painted for the first time: the program's own start-up or, for comparison,
// a bare QWidget (BARE_WINDOW) or a bare window showing one line of text in
// the prompt's font (TEXT_WINDOW), the floor for any program that draws text.

#include <QApplication>
#include <QEvent>

#if defined(BARE_WINDOW)
#include <QWidget>
using Window = QWidget;
#elif defined(TEXT_WINDOW)
#include <QLabel>
class Window : public QLabel {
public:
    Window() : QLabel(QStringLiteral(u"Введите строку:")) {
        QFont prompt = font();
        prompt.setPixelSize(32);
        setFont(prompt);
    }
};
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
