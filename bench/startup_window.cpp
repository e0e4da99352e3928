// Starts the application with one window and quits once that window has been
// painted for the first time: the program's own start-up (its window and
// icon) or, for comparison, the same four controls built by hand with no icon
// (HANDBUILT_WINDOW), a bare QWidget (BARE_WINDOW) or a bare window showing
// one line of text in the prompt's font (TEXT_WINDOW), the floor for any
// program that draws text. Run under callgrind, it dumps the instructions
// counted up to the moment the window is mapped and exposed.

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <valgrind/callgrind.h>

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
#elif defined(HANDBUILT_WINDOW)
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
class Window : public QWidget {
public:
    Window() {
        setWindowTitle(QStringLiteral(u"Задание 3"));
        setGeometry(282, 209, 647, 201);
        setFont(pixelFont(11));
        auto* prompt = new QLabel(QStringLiteral(u"Введите строку:"), this);
        prompt->setFont(pixelFont(32));
        prompt->move(224, 27);
        prompt->adjustSize();
        auto* edit = new QLineEdit(this);
        edit->setFont(pixelFont(27));
        edit->setGeometry(56, 90, 561, 40);
        auto* button = new QPushButton(QStringLiteral(u"ОК"), this);
        button->setGeometry(288, 160, 75, 25);
        auto* list = new QListWidget(this);
        list->setGeometry(216, 88, 233, 97);
        list->hide();
        edit->setFocus();
    }

private:
    QFont pixelFont(int pixels) const {
        QFont sized = font();
        sized.setPixelSize(pixels);
        return sized;
    }
};
#else
#include "DesktopLook.h"
#include "QtTranslations.h"
#include "UFormMain.h"
#include "WindowIcon.h"
// As the program starts: Qt's translations, the icon, the desktop's settings
// asked of the portal, the window.
struct StartBeforeWindow {
    StartBeforeWindow() {
        InstallQtTranslations();
        QApplication::setWindowIcon(WindowIcon());
    }
    DesktopLook look;
};
class Window : private StartBeforeWindow, public TFormMain {
public:
    Window() {
        QObject::connect(&look, &DesktopLook::textScalingFactorChanged, this,
                         &TFormMain::setTextScalingFactor);
    }
};
#endif

namespace {

class DumpOnMapQuitOnPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !dumped) {
            dumped = true;
            CALLGRIND_DUMP_STATS_AT("mapped");
        }
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    bool dumped = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Window window;
    DumpOnMapQuitOnPaint watcher;
    window.installEventFilter(&watcher);
    window.winId();
    window.windowHandle()->installEventFilter(&watcher);
    window.show();
    return application.exec();
}
