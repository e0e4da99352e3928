// The list's fill alone, for callgrind to count: the window is shown and the
// line interpreted uninstrumented; then ShowList drains the list into the list
// box, which lays its rows out and paints them. Run under callgrind with
// --instr-atstart=no, it counts just that. The line is named by the first
// argument: distinct (16384 words of as many characters), one-character
// (16384 words of one letter) or typical.

#include "BenchLines.h"
#include "UFormMain.h"
#include "interpret/UInterpret.h"

#include <QApplication>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <map>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::map<std::string, std::string> lines{{"distinct", distinctCharacterWords()},
                                                   {"one-character", oneCharacterWords()},
                                                   {"typical", typicalLine()}};
    const auto line = lines.find(argc > 1 ? argv[1] : "");
    if (line == lines.end()) {
        std::fprintf(stderr, "Usage: fill_list distinct|one-character|typical\n");
        return 2;
    }
    TFormMain window;
    window.show();
    QCoreApplication::processEvents();
    ParseLine(line->second);

    CALLGRIND_START_INSTRUMENTATION;
    window.ShowList();
    QCoreApplication::processEvents();
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}
