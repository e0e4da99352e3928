// The click path through the real window on the offscreen platform: the line
// is in the input box, "ОК" is clicked, the list box fills.

#include "BenchLines.h"
#include "BenchList.h"
#include "ListRows.h"
#include "UFormMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times act on a freshly shown window after an untimed prepare; building and
// destroying the window is not timed either.
template <class Prepare, class Act>
void timeOnFreshForm(benchmark::State& state, Prepare prepare, Act act) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TFormMain>();
        form->show();
        prepare(*form);
        state.ResumeTiming();

        act(*form);
        QCoreApplication::processEvents();

        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void clickOK(benchmark::State& state, const std::string& line) {
    const QString text = QString::fromStdString(line);
    timeOnFreshForm(
        state, [&](TFormMain& form) { form.findChild<QLineEdit*>("EditInput")->setText(text); },
        [](TFormMain& form) { form.findChild<QPushButton*>("ButtonOK")->click(); });
}

// The list box's share of the click at 16384 words, without the list walk:
// the lines added and their rows measured, as the window does.
void BM_ListBoxFill(benchmark::State& state) {
    const QStringList lines(16384, QStringLiteral("a"));
    timeOnFreshForm(
        state, [](TFormMain&) {},
        [&](TFormMain& form) {
            auto* list = form.findChild<QListWidget*>("ListBoxOut");
            list->show();
            for (const QString& line : lines)
                list->addItem(line);
            static_cast<ListRows*>(list->itemDelegate())->fitRows();
        });
}

// The list box's fill of a line's words beside a bare list's: the lines
// added, the first made current, laid out and painted, in a list of the list
// box's place and font, with the window's rows or a bare list's delegate.
void fillList(benchmark::State& state, const std::string& line, bool bare) {
    const QStringList words = QString::fromStdString(line).split(u' ');
    timeOnFreshForm(
        state, [](TFormMain&) {},
        [&](TFormMain& form) {
            QListWidget list(&form);
            ListRows* rows = placeBesideListBox(list, form, bare);
            for (const QString& word : words)
                list.addItem(word);
            if (rows != nullptr)
                rows->fitRows();
            list.setCurrentRow(0);
            QCoreApplication::processEvents();
        });
}

} // namespace

BENCHMARK_CAPTURE(clickOK, OneCharacterWords, oneCharacterWords())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clickOK, LongWords, longWords())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(clickOK, DistinctCharacterWords, distinctCharacterWords())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clickOK, TypicalLine, typicalLine())->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListBoxFill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, IdeographsRows, ideographWords(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, IdeographsBare, ideographWords(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, DistinctCharactersRows, distinctCharacterWords(), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, DistinctCharactersBare, distinctCharacterWords(), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, StackedMarksRows, stackedMarkWords(), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, StackedMarksBare, stackedMarkWords(), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, OrdinaryWordsRows, ordinaryWords(), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillList, OrdinaryWordsBare, ordinaryWords(), true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
