// The viewer's own cost beside the cost of the work itself: each figure is a
// ratio of two measurements made in the same process and run, so that it
// holds on a noisy machine.
//
//   lumarvo_bench [--tiny] [--start-only] [google benchmark flags]
//
// --tiny (or LUMARVO_BENCH_TINY=1) uses small fixtures: CI runs it that way
// only to keep the benchmark building and running; its figures mean nothing.
// --start-only measures the start figure alone (7 runs of each program).

#include "fixtures.h"
#include "floors.h"
#include "map_timer.h"
#include "viewer.h"

#include <benchmark/benchmark.h>

#include "pictures/colour_profile.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

BenchFixtures fixtures;
bool tiny = false;
bool startOnly = false;

// Collects every run's mean real time (ms) while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                millis[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> millis;
};

void registerTimed(const char *name, std::function<void(benchmark::State &)> body)
{
    benchmark::RegisterBenchmark(name, std::move(body))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(tiny ? 0.01 : 1.0)
        ->UseRealTime();
}

// --- the figures' two sides ---------------------------------------------------

void openProgram(benchmark::State &state)
{
    Viewer viewer;
    viewer.openFolder(fixtures.root);
    // "big.jpg" sorts before "small.jpg": entry 0.
    for (auto _ : state)
        viewer.open(0);
    if (viewer.form().Image1.Width() != float(fixtures.bigWidth * 15))
        state.SkipWithError("the big picture did not load");
}

void openFitProgram(benchmark::State &state)
{
    Viewer viewer;
    viewer.openFolder(fixtures.root);
    viewer.form().fit_Click();
    for (auto _ : state)
        viewer.open(0);
}

void openTurboJpeg(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(turboJpegDecode(fixtures.bigJpeg));
}

void openImlib2(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(imlib2Load(fixtures.bigJpeg));
}

void stepProgram(benchmark::State &state)
{
    Viewer viewer;
    viewer.openFolder(fixtures.stepFolder);
    for (auto _ : state)
        viewer.nextPicture();
}

void stepDecode(benchmark::State &state)
{
    const QStringList names = QDir(fixtures.stepFolder).entryList(QDir::Files, QDir::Name);
    int next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            turboJpegDecode(QDir(fixtures.stepFolder).filePath(names[next])));
        next = (next + 1) % int(names.size());
    }
}

void zoomOn(benchmark::State &state, const QString &file)
{
    Viewer viewer;
    const QFileInfo info(file);
    viewer.openFolder(info.absolutePath());
    for (int i = 0; i < viewer.form().File1.ListCount(); ++i) {
        if (viewer.form().File1.List(i) == info.fileName())
            viewer.open(i);
    }
    int position = 10; // 110 %, then 90 %, and back
    for (auto _ : state) {
        viewer.zoomTo(position);
        position = position == 10 ? 8 : 10;
    }
}

void zoomBig(benchmark::State &state) { zoomOn(state, fixtures.bigJpeg); }
void zoomSmall(benchmark::State &state) { zoomOn(state, fixtures.smallJpeg); }

void shrinkProgram(benchmark::State &state)
{
    Viewer viewer;
    viewer.openFolder(fixtures.root);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh load each time, so that no scaled copy is left from before.
        viewer.open(0);
        state.ResumeTiming();
        viewer.shrink();
    }
}

// An Adobe RGB picture of 24 MP turned into the display's colours, each time
// from a fresh copy of its decoded pixels (the copy is not timed).
void colourProgram(benchmark::State &state)
{
    QImage decoded(fixtures.bigJpeg);
    decoded.convertTo(QImage::Format_RGB32);
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    for (auto _ : state) {
        state.PauseTiming();
        QImage pixels = decoded.copy();
        state.ResumeTiming();
        if (!pictures::convertToDisplayColours(pixels, adobe))
            state.SkipWithError("the picture was not converted");
    }
}

void listProgram(benchmark::State &state)
{
    Viewer viewer;
    for (auto _ : state)
        viewer.listFolder(fixtures.listFolder);
    if (viewer.form().File1.ListCount() != std::min(fixtures.listCount, 32767))
        state.SkipWithError("the folder did not list completely");
}

void listPlain(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainListing(fixtures.listFolder));
}

// --- memory and start-up -------------------------------------------------------

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Growth of the peak resident memory while the big picture is shown, over the
// window with no picture, divided by the picture's decoded size.
double memoryRatio()
{
    Viewer viewer;
    viewer.openFolder(fixtures.root);
    resetPeak();
    const long before = statusKiB("VmRSS");
    viewer.open(0);
    const long peak = statusKiB("VmHWM");
    const double decoded = double(fixtures.bigWidth) * fixtures.bigHeight * 4 / 1024;
    return (peak - before) / decoded;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct StartFigures {
    double program = 0, bare = 0, feh = 0;
};

// Why the start figure was not measured, and whether that was for want of
// an X server (Xvfb missing or not starting).
QString startNotMeasured;
bool startSkipped = false;

std::optional<StartFigures> startFigures(const QString &binDir)
{
    MapTimer timer;
    if (!timer.ready()) {
        startNotMeasured = timer.error();
        startSkipped = true;
        return std::nullopt;
    }
    const int runs = tiny ? 1 : 7;
    std::vector<double> program, bare, feh;
    const QString samples = QStringLiteral(LUMARVO_SOURCE_DIR "/samples");
    for (int i = 0; i < runs; ++i) {
        if (auto ms = timer.millisToMap(binDir + "/lumarvo", {}, samples))
            program.push_back(*ms);
        if (auto ms = timer.millisToMap(binDir + "/lumarvo_bare_window", {}, samples))
            bare.push_back(*ms);
        if (auto ms = timer.millisToMap(QStringLiteral("feh"), {fixtures.smallJpeg}, samples))
            feh.push_back(*ms);
    }
    if (program.empty() || bare.empty()) {
        startNotMeasured = QStringLiteral("%1 did not map a window within %2 s")
                               .arg(program.empty() ? "the program" : "the bare Qt window")
                               .arg(MapTimer::deadlineMs / 1000);
        return std::nullopt;
    }
    return StartFigures{median(program), median(bare), median(feh)};
}

// --- the table -----------------------------------------------------------------

struct Row {
    std::string figure;
    std::string numerator, denominator;
    double target;
};

void printTable(const std::map<std::string, double> &ms, double memory,
    const std::optional<StartFigures> &start, bool startOnly = false)
{
    const Row rows[] = {
        {"1  open 24 MP / TurboJPEG", "open/program", "open/turbojpeg", 1.10},
        {"1b open 24 MP / Imlib2", "open/program", "open/imlib2", 1.00},
        {"2  step / decode", "step/program", "step/decode", 1.20},
        {"3  zoom 24 MP / zoom 0.3 MP", "zoom/24mp", "zoom/0.3mp", 2.00},
        {"4  shrink / open", "shrink/program", "open/program", 0.50},
        {"5  list 20,000 / plain C++", "list/program", "list/plain", 1.50},
        {"9  colour profile 24 MP / decode", "colour/program", "open/turbojpeg", 0.20},
        {"8  open in fit mode / TurboJPEG", "open-fit/program", "open/turbojpeg", 0.40},
    };
    if (tiny)
        std::printf("\n(tiny sizes: a check that everything runs; these figures mean nothing)");
    std::printf("\n%-34s %12s %12s %8s %8s  %s\n", "figure", "program ms", "floor ms", "ratio",
        "target", "");
    auto line = [](const std::string &figure, double a, double b, double target) {
        const double ratio = b > 0 ? a / b : 0;
        std::printf("%-34s %12.2f %12.2f %8.2f %8.2f  %s\n", figure.c_str(), a, b, ratio, target,
            ratio <= target ? "met" : "MISSED");
    };
    for (const Row &row : rows) {
        if (startOnly)
            break;
        auto a = ms.find(row.numerator), b = ms.find(row.denominator);
        if (a != ms.end() && b != ms.end())
            line(row.figure, a->second, b->second, row.target);
        else
            std::printf("%-34s not measured\n", row.figure.c_str());
    }
    if (!startOnly)
        std::printf("%-34s %12s %12s %8.2f %8.2f  %s\n", "6  memory growth / decoded size", "", "",
            memory, 1.25, memory <= 1.25 ? "met" : "MISSED");
    if (start) {
        line("7  start / bare Qt window", start->program, start->bare, 1.20);
        if (start->feh > 0)
            std::printf("%-34s %12.2f   (feh, a small picture, for comparison)\n",
                "   feh start", start->feh);
    } else if (startSkipped) {
        // No X server to measure against: the suite reports the run as
        // skipped, with this reason, rather than passed or failed.
        std::printf("%-34s SKIPPED: %s\n", "7  start / bare Qt window",
            qPrintable(startNotMeasured));
    } else {
        std::printf("%-34s not measured (%s)\n", "7  start / bare Qt window",
            qPrintable(startNotMeasured));
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--tiny")
            tiny = true;
        else if (std::string(argv[i]) == "--start-only")
            startOnly = true;
        else
            args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIntValue("LUMARVO_BENCH_TINY"))
        tiny = true;
    int benchArgc = int(args.size());

    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // as the program's main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString binDir = QCoreApplication::applicationDirPath();

    QTemporaryDir dir;
    std::printf("making fixtures in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    // The start figure needs only the small picture feh opens.
    fixtures = makeBenchFixtures(dir.path(), tiny || startOnly);
    if (startOnly) {
        const auto start = startFigures(binDir);
        printTable({}, 0, start, true);
        return 0;
    }

    registerTimed("open/program", openProgram);
    registerTimed("open/turbojpeg", openTurboJpeg);
    registerTimed("open/imlib2", openImlib2);
    registerTimed("open-fit/program", openFitProgram);
    registerTimed("step/program", stepProgram);
    registerTimed("step/decode", stepDecode);
    registerTimed("zoom/24mp", zoomBig);
    registerTimed("zoom/0.3mp", zoomSmall);
    registerTimed("shrink/program", shrinkProgram);
    registerTimed("colour/program", colourProgram);
    registerTimed("list/program", listProgram);
    registerTimed("list/plain", listPlain);

    benchmark::Initialize(&benchArgc, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const double memory = memoryRatio();
    const auto start = startFigures(binDir);
    printTable(collector.millis, memory, start);
    return 0;
}
