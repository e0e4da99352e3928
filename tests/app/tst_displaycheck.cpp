/*
 * Each row is a command line and an environment, turned into plain standard strings and a lookup
 * function, read by ReadDisplayOptions and judged by DisplayIsNamed. Only the final yes or no is
 * compared. The rows cover the display variables, values of QT_QPA_PLATFORM, and -platform and
 * -display in one- and two-dash forms.
 */
#include "DisplayCheck.h"

#include <QTest>

#include <map>

// Whether start-up finds a display named, from the options and variables Qt reads.
class DisplayCheckTest : public QObject {
    Q_OBJECT

private slots:
    void displayIsNamed_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("named");

        const QStringList none;
        QTest::newRow("nothing set") << none << none << false;
        QTest::newRow("empty DISPLAY counts as unset") << none << QStringList{"DISPLAY="} << false;
        QTest::newRow("DISPLAY") << none << QStringList{"DISPLAY=:0"} << true;
        QTest::newRow("only WAYLAND_DISPLAY")
            << none << QStringList{"WAYLAND_DISPLAY=wayland-1"} << true;
        // Both variables are set but empty, so neither names a display.
        QTest::newRow("empty WAYLAND_DISPLAY")
            << none << QStringList{"WAYLAND_DISPLAY=", "DISPLAY="} << false;
        QTest::newRow("only QT_QPA_PLATFORM offscreen")
            << none << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
        // xcb needs DISPLAY, and there is none here.
        QTest::newRow("QT_QPA_PLATFORM xcb without DISPLAY")
            << none << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
        // The text after the colon is the plugin's options; xcb still decides, and DISPLAY
        // supplies the display.
        QTest::newRow("QT_QPA_PLATFORM xcb with options, DISPLAY")
            << none << QStringList{"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=:1"} << true;
        QTest::newRow("QT_QPA_PLATFORM wayland tries its default socket")
            << none << QStringList{"QT_QPA_PLATFORM=wayland"} << true;
        // A list is enough when one entry, here offscreen, needs no display.
        QTest::newRow("QT_QPA_PLATFORM list of xcb and offscreen")
            << none << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << true;
        QTest::newRow("-platform offscreen")
            << QStringList{"-platform", "offscreen"} << none << true;
        QTest::newRow("--platform offscreen")
            << QStringList{"--platform", "offscreen"} << none << true;
        // The option wins over the variable, so xcb without DISPLAY fails though offscreen would
        // pass.
        QTest::newRow("-platform xcb overrides QT_QPA_PLATFORM")
            << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
        // An option with no word after it names no platform.
        QTest::newRow("-platform without a value") << QStringList{"-platform"} << none << false;
        QTest::newRow("-display") << QStringList{"-display", ":3"} << none << true;
        QTest::newRow("--display") << QStringList{"--display", ":3"} << none << true;
        // A display given by option satisfies xcb without DISPLAY.
        QTest::newRow("--display with xcb")
            << QStringList{"--display", ":3"} << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
        QTest::newRow("a lone word is no option") << QStringList{"offscreen"} << none << false;
    }
    void displayIsNamed() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, variables);
        QFETCH(bool, named);

        // The first entry plays the program's name, so the options follow it as they would in
        // argv.
        std::vector<std::string> args{"typed-list"};
        for (const QString& argument : arguments)
            args.push_back(argument.toStdString());
        std::map<std::string, std::string> environment;
        // section splits at the first '=', so "DISPLAY=:1" gives the name DISPLAY and the value
        // :1; a repeated name keeps its last value.
        for (const QString& variable : variables)
            environment[variable.section('=', 0, 0).toStdString()] =
                variable.section('=', 1).toStdString();
        // Unknown names give an empty string, the same as a variable set empty.
        const auto lookup = [&environment](const char* name) {
            const auto found = environment.find(name);
            return found != environment.end() ? found->second : std::string();
        };

        QCOMPARE(DisplayIsNamed(ReadDisplayOptions(args, lookup)), named);
    }
};

QTEST_GUILESS_MAIN(DisplayCheckTest)
#include "tst_displaycheck.moc"
