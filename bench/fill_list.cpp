// The rows' share of filling the list, for callgrind to count: a list box of
// the window's place and font gets the lines of a line's words, one by one
// as ShowList adds them, with the first made current, and is laid out and
// painted; once with the window's rows (measured as ShowList measures them)
// and once with a bare list's default delegate. The window is shown and the
// line interpreted uninstrumented; run under callgrind with
// --instr-atstart=no, it counts just the fill. The line is named by the first
// argument, the list by the second (rows or bare).

#include "BenchLines.h"
#include "BenchList.h"
#include "ListRows.h"
#include "UFormMain.h"
#include "Utf8Text.h"
#include "interpret/UInterpret.h"

#include <QApplication>
#include <QListWidget>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <map>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::map<std::string, std::string> lines{
        {"typical", typicalLine()},       {"one-character", oneCharacterWords()},
        {"ordinary", ordinaryWords()},    {"distinct", distinctCharacterWords()},
        {"ideographs", ideographWords()}, {"marks", stackedMarkWords()}};
    const auto line = lines.find(argc > 1 ? argv[1] : "");
    const bool bare = argc > 2 && std::strcmp(argv[2], "bare") == 0;
    if (line == lines.end() || argc != 3 || (!bare && std::strcmp(argv[2], "rows") != 0)) {
        std::fprintf(stderr, "Usage: fill_list typical|one-character|ordinary|distinct|"
                             "ideographs|marks rows|bare\n");
        return 2;
    }
    TFormMain window;
    window.show();
    QListWidget list(&window);
    ListRows* rows = placeBesideListBox(list, window, bare);
    QCoreApplication::processEvents();
    ParseLine(line->second);
    QStringList texts;
    for (TElem* elem = ElemList->First(); elem != nullptr;) {
        texts << FromUtf8(elem->ToStr());
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }

    CALLGRIND_START_INSTRUMENTATION;
    for (const QString& text : texts)
        list.addItem(text);
    if (rows != nullptr)
        rows->fitRows();
    list.setCurrentRow(0);
    QCoreApplication::processEvents();
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}
