// The click path through the real window on the offscreen platform: the line
// is in the input box, "ОК" is clicked, the list box fills.

#include "BenchLines.h"
#include "UFormMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void clickOK(benchmark::State& state, const std::string& line) {
    const QString text = QString::fromStdString(line);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TFormMain>();
        form->show();
        form->findChild<QLineEdit*>("EditInput")->setText(text);
        auto* button = form->findChild<QPushButton*>("ButtonOK");
        state.ResumeTiming();

        button->click();
        QCoreApplication::processEvents();

        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

// The list box's share of the click at 16384 words, without the list walk.
void BM_ListBoxFill(benchmark::State& state) {
    const QStringList lines(16384, QStringLiteral("a"));
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TFormMain>();
        form->show();
        auto* list = form->findChild<QListWidget*>("ListBoxOut");
        state.ResumeTiming();

        list->show();
        for (const QString& line : lines)
            list->addItem(line);
        QCoreApplication::processEvents();

        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_ClickOneCharacterWords(benchmark::State& state) {
    clickOK(state, oneCharacterWords());
}
void BM_ClickLongWords(benchmark::State& state) {
    clickOK(state, longWords());
}
void BM_ClickTypicalLine(benchmark::State& state) {
    clickOK(state, typicalLine());
}

} // namespace

BENCHMARK(BM_ClickOneCharacterWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickLongWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickTypicalLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListBoxFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
