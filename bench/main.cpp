// The viewer's own cost beside the cost of the work itself. Every timed
// figure is the median of interleaved pairs (program, floor, program,
// floor …) measured in the same process and run, with the spread of the
// pairs' ratios, so that it holds on a noisy machine; every floor works on
// the same memory as the program (the viewer's pool of picture buffers).
//
//   lumarvo_bench [--tiny] [--start-only] [--pairs N] [--only GROUP]
//
// --tiny (or LUMARVO_BENCH_TINY=1) uses small fixtures and few pairs: CI runs
// it that way only to keep the benchmark building and running; its figures
// mean nothing. --start-only measures the start figures alone; --only runs
// one group (open, colour, step, zoom, list, memory, start). Options of
// the benchmark library it once used (--benchmark_…) are accepted and ignored.

#include "fixtures.h"
#include "floors.h"
#include "map_timer.h"
#include "viewer.h"

#include "imaging/colour_conversion.h"
#include "pictures/formats/jpeg_decoder.h"
#include "pictures/loading/picture_memory.h"
#include "pictures/metafile/metafile.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

BenchFixtures fixtures;
bool tiny = false;
int pairCount = 9;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One row of the table: the medians of both sides, the median of the pairs'
// ratios and their range.
struct Figure {
    explicit Figure(std::string n = {})
        : name(std::move(n))
    {
    }
    std::string name;
    double program = 0, floor = 0; // median ms (or a plain value)
    double ratio = 0, low = 0, high = 0;
    double target = 0; // 0: no target, printed for comparison
    bool measured = false;
    std::string note;
};

std::vector<Figure> table;

Figure fromPairs(const std::string &name, const std::vector<double> &a,
    const std::vector<double> &b, double target)
{
    Figure f(name);
    f.target = target;
    if (a.empty() || a.size() != b.size())
        return f;
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i)
        ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    f.program = median(a);
    f.floor = median(b);
    f.ratio = median(ratios);
    f.low = *std::min_element(ratios.begin(), ratios.end());
    f.high = *std::max_element(ratios.begin(), ratios.end());
    f.measured = true;
    return f;
}

// An operation that measures itself (what it does before or after the part
// that counts is left out) and returns its milliseconds.
using Measured = std::function<double()>;

Measured timed(std::function<void()> op)
{
    return [op = std::move(op)] {
        const auto start = Clock::now();
        op();
        return millisSince(start);
    };
}

// The mean of `reps` runs.
double sample(const Measured &op, int reps)
{
    double total = 0;
    for (int i = 0; i < reps; ++i)
        total += op();
    return total / reps;
}

// Enough runs for a sample of about 50 ms (a few in tiny mode).
int repsFor(const Measured &op)
{
    const double once = std::max(0.01, op());
    const double wanted = tiny ? 2 : 50;
    return std::clamp(int(std::ceil(wanted / once)), 1, 2000);
}

void pairs(const std::string &name, const Measured &program, const Measured &floor, double target,
    int fixedReps = 0)
{
    std::printf("  %s ...\n", name.c_str());
    std::fflush(stdout);
    const int repsA = fixedReps ? fixedReps : repsFor(program);
    const int repsB = fixedReps ? fixedReps : repsFor(floor);
    std::vector<double> a, b;
    for (int i = 0; i < pairCount; ++i) {
        a.push_back(sample(program, repsA));
        b.push_back(sample(floor, repsB));
    }
    table.push_back(fromPairs(name, a, b, target));
}

// --- the figures' two sides ---------------------------------------------------

int indexOf(Viewer &viewer, const QString &fileName)
{
    for (int i = 0; i < viewer.form().File1.ListCount(); ++i) {
        if (viewer.form().File1.List(i) == fileName)
            return i;
    }
    return -1;
}

// A viewer showing one picture of the fixtures' root.
std::unique_ptr<Viewer> showing(const QString &file, bool prefetch = false)
{
    auto viewer = std::make_unique<Viewer>(prefetch);
    const QFileInfo info(file);
    viewer->openFolder(info.absolutePath());
    viewer->open(indexOf(*viewer, info.fileName()));
    return viewer;
}

void openFigures()
{
    auto viewer = showing(fixtures.bigJpeg);
    const int big = indexOf(*viewer, QFileInfo(fixtures.bigJpeg).fileName());
    const Measured program = timed([&] { viewer->open(big); });
    const Measured turbo = timed([] { turboJpegDecode(fixtures.bigJpeg); });
    pairs("1  open 24 MP / TurboJPEG", program, turbo, 1.05);
    if (viewer->form().Image1.Width() != float(fixtures.bigWidth * 15))
        table.back().note = "the big picture did not load";
    pairs("1b open 24 MP / Imlib2", program, timed([] { imlib2Load(fixtures.bigJpeg); }), 1.00);

    // A progressive file's coefficients in the decoder's own arrays, which
    // give rows back during the output pass, against libjpeg's own arrays
    // (through TurboJPEG): the same decode, the file read on both sides. At
    // 4:4:4 the arrays are larger than the picture, and the rows beyond it
    // are kept packed between scans.
    const auto ownDecode = [](const QString &path) {
        return timed([path] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QImage image = pictures::decodeJpegUpright(file.readAll());
        });
    };
    pairs("1c decode progressive 24 MP / TurboJPEG", ownDecode(fixtures.bigProgressiveJpeg),
        timed([] { turboJpegDecode(fixtures.bigProgressiveJpeg); }), 1.05);
    pairs("1d decode progressive 4:4:4 36 MP / TurboJPEG",
        ownDecode(fixtures.bigProgressive444Jpeg),
        timed([] { turboJpegDecode(fixtures.bigProgressive444Jpeg); }), 0);

    auto fit = std::make_unique<Viewer>();
    fit->openFolder(QFileInfo(fixtures.bigJpeg).absolutePath());
    fit->form().fit_Click();
    pairs("8  open in fit mode / TurboJPEG 1/8", timed([&] { fit->open(big); }),
        timed([] { turboJpegDecodeEighth(fixtures.bigJpeg); }), 1.10);

    pairs(
        "4  shrink / open",
        [&] {
            viewer->open(big); // a fresh load each time: no scaled copy left
            const auto start = Clock::now();
            viewer->shrink();
            return millisSince(start);
        },
        program, 0.50);
}

// An Adobe RGB picture of 24 MP turned into the display's colours, each time
// from a fresh copy of its decoded pixels (the copy is not timed).
void colourFigure()
{
    QImage decoded(fixtures.bigJpeg);
    decoded.convertTo(QImage::Format_RGB32);
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    bool converted = true;
    pairs(
        "9  colour profile 24 MP / decode",
        [&] {
            QImage pixels = decoded.copy();
            const auto start = Clock::now();
            converted = pictures::convertToDisplayColours(pixels, adobe) && converted;
            return millisSince(start);
        },
        timed([] { turboJpegDecode(fixtures.bigJpeg); }), 0.20);
    if (!converted)
        table.back().note = "the picture was not converted";
}

void stepFigures()
{
    const QStringList names = QDir(fixtures.stepFolder).entryList(QDir::Files, QDir::Name);
    const int count = int(names.size());
    // The floor decodes the same files the viewer steps to, in the same
    // order, into one buffer kept from decode to decode: what a step costs
    // when memory for the picture is there already, whatever its size.
    const auto keptDecodes = [&](int first) {
        return timed([&names, count, next = first]() mutable {
            turboJpegDecodeKept(QDir(fixtures.stepFolder).filePath(names[next]));
            next = (next + 1) % count;
        });
    };
    // A sample steps once through every size of the folder.
    const int cycle = std::min(count, 10);

    Viewer direct(false);
    direct.openFolder(fixtures.stepFolder);
    direct.open(0);
    pairs("2  step mixed 2-6 MP / kept-buffer decode", timed([&] { direct.nextPicture(); }),
        keptDecodes(1), 1.20, cycle);

    // Space after the picture has been on screen for a second, as a user
    // looks at it: the next one was decoded meanwhile.
    Viewer ahead(true);
    ahead.openFolder(fixtures.stepFolder);
    ahead.open(0);
    pairs(
        "2b step after 1 s, prefetch / decode",
        [&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const auto start = Clock::now();
            ahead.nextPicture();
            return millisSince(start);
        },
        keptDecodes(1), 0.20, 1);

    // The first Space after `lumarvo FILE` against a later one, each a
    // second after the picture before it came on screen.
    const QString first = QDir(fixtures.stepFolder).filePath(names.front());
    const auto spaceAfterASecond = [](Viewer &viewer) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto start = Clock::now();
        viewer.nextPicture();
        return millisSince(start);
    };
    std::printf("  2c first Space after a start with a file ...\n");
    std::fflush(stdout);
    std::vector<double> firstSpace, laterSpace;
    bool stepped = true;
    for (int i = 0; i < pairCount; ++i) {
        Viewer started(first);
        firstSpace.push_back(spaceAfterASecond(started));
        stepped = stepped && started.form().File1.ListIndex() == 1;
        laterSpace.push_back(spaceAfterASecond(started));
    }
    table.push_back(
        fromPairs("2c first Space after start / later Space", firstSpace, laterSpace, 2.00));
    if (!stepped)
        table.back().note = "the first Space did not show the second file";
}

// A metafile zoomed to 400 % is drawn again, the window's part of it: the
// player plays every record of the file for it. The floor draws a part of
// the same size of the same file at its natural size (the same records, the
// same pixels to fill).
void metafileZoomFigure()
{
    QFile file(QStringLiteral(LUMARVO_SOURCE_DIR "/tests/fixtures/metafile/text-lo.emf"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const pictures::MetafileDrawing drawing(file.readAll());
    const QSize natural = drawing.naturalSize();
    const QSize part = natural * 3 / 4;
    const QSize zoomed = natural * 4;
    const QRect window(QPoint(zoomed.width() / 3, zoomed.height() / 3), part);
    pairs("3f metafile part 400 % / 100 %", timed([&] { drawing.drawn(zoomed, window); }),
        timed([&] { drawing.drawn(natural, QRect(QPoint(0, 0), part)); }), 1.50);
}

void zoomFigures()
{
    auto big = showing(fixtures.bigJpeg);
    auto small = showing(fixtures.smallJpeg);
    // Each run zooms to one of two neighbouring entries, so every run makes
    // a new scaled copy. Entry i of the zoom list is (i + 1) × 10 %.
    struct Zoom {
        const char *name;
        int first, second; // the 24 MP picture's entries
        int floorFirst, floorSecond; // the 0.3 MP picture's
    };
    const Zoom zooms[] = {
        { "3a zoom 80 % 24 MP / 0.3 MP", 7, 6, 7, 6 },
        { "3b zoom 50 % 24 MP / 0.3 MP", 4, 3, 4, 3 },
        { "3c zoom 20 % 24 MP / 0.3 MP", 1, 2, 1, 2 },
        { "3d zoom 110 % 24 MP / 0.3 MP", 10, 8, 10, 8 },
        // At 20 % the small picture covers 128 × 96 pixels of the 531 × 290
        // window, the large one all of it: this floor shows the same area
        // (the small picture at 80 and 90 % is larger than the window).
        { "3e zoom 20 % 24 MP / 0.3 MP at 80 %", 1, 2, 7, 8 },
    };
    for (const Zoom &z : zooms) {
        auto zoomer = [](Viewer &viewer, int first, int second) {
            return timed([&viewer, first, second, flip = false]() mutable {
                viewer.zoomTo(flip ? second : first);
                flip = !flip;
            });
        };
        pairs(z.name, zoomer(*big, z.first, z.second), zoomer(*small, z.floorFirst, z.floorSecond),
            2.00);
    }
    metafileZoomFigure();
}

void listFigure()
{
    Viewer viewer;
    pairs("5  list 20,000 / plain C++", timed([&] { viewer.listFolder(fixtures.listFolder); }),
        timed([] { plainListing(fixtures.listFolder); }), 1.50);
    if (viewer.form().File1.ListCount() != std::min(fixtures.listCount, 32767))
        table.back().note = "the folder did not list completely";
}

// --- memory ----------------------------------------------------------------------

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

double decodedKiB()
{
    return double(fixtures.bigWidth) * fixtures.bigHeight * 4 / 1024;
}

void memoryFigure(const std::string &name, double target,
    const std::function<void(Viewer &)> &before, const std::function<void(Viewer &)> &work,
    bool prefetch = false)
{
    std::printf("  %s ...\n", name.c_str());
    std::fflush(stdout);
    pictures::releasePicturePool();
    malloc_trim(0);
    Viewer viewer(prefetch);
    before(viewer);
    const long base = statusKiB("VmRSS");
    resetPeak();
    work(viewer);
    const long peak = statusKiB("VmHWM");
    Figure f(name);
    f.program = (peak - base) / 1024.0;
    f.floor = decodedKiB() / 1024;
    f.ratio = f.low = f.high = (peak - base) / decodedKiB();
    f.target = target;
    f.measured = true;
    table.push_back(f);
}

void memoryFigures()
{
    const QString root = QFileInfo(fixtures.bigJpeg).absolutePath();
    const QString bigName = QFileInfo(fixtures.bigJpeg).fileName();
    memoryFigure(
        "6  memory opening 24 MP / decoded", 1.25, [&](Viewer &v) { v.openFolder(root); },
        [&](Viewer &v) { v.open(indexOf(v, bigName)); });

    // Three 24-megapixel pictures, each looked at until the next one is
    // ready (as a user who lingers a second does).
    const auto stepThrough = [](Viewer &v) {
        v.open(0);
        for (int i = 0; i < 2; ++i) {
            v.loader().waitForPrefetch();
            v.nextPicture();
        }
    };
    memoryFigure(
        "6b peak stepping 24 MP, prefetch / decoded", 3.10,
        [&](Viewer &v) { v.openFolder(fixtures.bigStepFolder); }, stepThrough, true);
    memoryFigure(
        "6c peak stepping 24 MP, no prefetch / dec.", 2.10,
        [&](Viewer &v) { v.openFolder(fixtures.bigStepFolder); }, stepThrough, false);
    memoryFigure(
        "6d peak zooming 24 MP / decoded", 1.30, [&](Viewer &v) { v.openFolder(root); },
        [&](Viewer &v) {
            v.open(indexOf(v, bigName));
            // 20 % and then 10 % are two shrinks far out in a row, where
            // the view makes its reduced copy of the picture.
            for (int entry : { 7, 6, 4, 3, 1, 0, 2, 10, 8, 19, 9 })
                v.zoomTo(entry);
        });
}

// --- start to the first picture painted ---------------------------------------------

// A program the viewer's start is set against, started the same way.
struct Peer {
    std::string name;
    QString program;
    QStringList arguments;
    double target;
};

// Start to the first sight the figure waits for (the picture painted, or
// with `detail` the start window's splash), the viewer and its peers in
// turn, each round in the same order, against a private Xvfb.
void startFigures(MapTimer &timer, const QString &binDir, const std::string &what,
    const QStringList &arguments, const QString &folder, const std::vector<Peer> &peers,
    bool detail = false)
{
    std::printf("  start %s ...\n", what.c_str());
    std::fflush(stdout);
    const std::string prefix = "7  start " + what + " / ";
    const auto measure
        = [&timer, &folder, detail](const QString &program, const QStringList &args) {
              return detail ? timer.millisToDetail(program, args, folder)
                            : timer.millisToPicture(program, args, folder);
          };
    const int rounds = tiny ? 1 : std::max(7, pairCount);
    std::vector<std::vector<double>> viewer(peers.size()), floor(peers.size());
    for (int i = 0; i < rounds; ++i) {
        const auto v = measure(binDir + "/lumarvo", arguments);
        for (size_t k = 0; k < peers.size(); ++k) {
            const auto f = measure(peers[k].program, peers[k].arguments);
            if (v && f)
                viewer[k].push_back(*v), floor[k].push_back(*f);
        }
    }
    const std::string late = "(a side did not show the picture within "
        + std::to_string(MapTimer::deadlineMs / 1000) + " s)";
    for (size_t k = 0; k < peers.size(); ++k) {
        Figure f = fromPairs(prefix + peers[k].name, viewer[k], floor[k], peers[k].target);
        if (!f.measured)
            f.note = late;
        table.push_back(f);
    }
}

void startFigures(const QString &binDir)
{
    MapTimer timer;
    if (!timer.ready()) {
        // No X server to measure against: the suite reports the run as
        // skipped, with the reason, rather than passed or failed.
        Figure skipped("7  start ...");
        skipped.note = "SKIPPED: " + timer.error().toStdString();
        table.push_back(skipped);
        return;
    }
    const QString bare = binDir + "/lumarvo_bare_window";
    const auto bareWith = [&bare](const QString &file, double target) {
        return Peer { "bare Qt", bare, { file }, target };
    };
    const auto picture = [](const QString &file) { return QStringList { file }; };
    const QString root = QFileInfo(fixtures.smallJpeg).absolutePath();
    startFigures(timer, binDir, "to 0.3 MP painted", picture(fixtures.smallJpeg), root,
        { { "feh", QStringLiteral("feh"), picture(fixtures.smallJpeg), 1.20 },
            { "nsxiv", QStringLiteral("nsxiv"), picture(fixtures.smallJpeg), 0 },
            bareWith(fixtures.smallJpeg, 1.20) });
    startFigures(timer, binDir, "to 0.3 MP BMP painted", picture(fixtures.smallBmp), root,
        { bareWith(fixtures.smallBmp, 1.20) });
    startFigures(timer, binDir, "to small EMF painted", picture(fixtures.smallEmf), root,
        { { "bare Qt+player", binDir + "/lumarvo_bare_metafile_window", picture(fixtures.smallEmf),
            1.20 } });
    // Without a file: the start window (backdrop, arrow, tab and splash) in
    // a folder of pictures, against a bare window showing the splash.
    const QString splash = QStringLiteral(LUMARVO_SOURCE_DIR "/src/assets/x13.gif");
    startFigures(timer, binDir, "window, no file,", {}, fixtures.stepFolder,
        { { "bare Qt + splash", bare, { QStringLiteral("--centred"), splash }, 1.20 } }, true);
    const std::string big = tiny ? "to small 'big' painted" : "to 24 MP painted";
    startFigures(timer, binDir, big, picture(fixtures.bigJpeg), root,
        { { "feh", QStringLiteral("feh"), picture(fixtures.bigJpeg), 0.90 },
            { "nsxiv", QStringLiteral("nsxiv"), picture(fixtures.bigJpeg), 0.90 },
            bareWith(fixtures.bigJpeg, 0) });
}

// --- the table -----------------------------------------------------------------

void printTable()
{
    if (tiny)
        std::printf("\n(tiny sizes: a check that everything runs; these figures mean nothing)");
    std::printf("\n%-44s %10s %10s %7s %15s %7s\n", "figure", "program", "floor", "ratio", "spread",
        "target");
    for (const Figure &f : table) {
        if (!f.measured) {
            if (f.note.rfind("SKIPPED", 0) == 0)
                std::printf("%-44s %s\n", f.name.c_str(), f.note.c_str());
            else
                std::printf("%-44s not measured %s\n", f.name.c_str(), f.note.c_str());
            continue;
        }
        char target[16] = "-";
        if (f.target > 0)
            std::snprintf(target, sizeof target, "%.2f", f.target);
        const char *verdict = f.target <= 0 ? "" : f.ratio <= f.target ? "met" : "MISSED";
        std::printf("%-44s %10.2f %10.2f %7.2f %7.2f–%-7.2f %7s  %s %s\n", f.name.c_str(),
            f.program, f.floor, f.ratio, f.low, f.high, target, verdict, f.note.c_str());
    }
    std::printf("\ntimes in ms (medians of %d interleaved pairs; spread: the lowest and highest "
                "pair's ratio);\nmemory rows: MB over the window without a picture, against the "
                "decoded size\n",
        pairCount);
}

} // namespace

int main(int argc, char **argv)
{
    bool startOnly = false;
    std::string only; // one group of figures: open, colour, step, zoom, list, memory, start
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tiny")
            tiny = true;
        else if (arg == "--start-only")
            startOnly = true;
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--pairs" && i + 1 < argc)
            pairCount = std::max(7, std::atoi(argv[++i]));
        else if (arg.rfind("--benchmark_", 0) != 0)
            std::fprintf(stderr, "lumarvo_bench: unknown option %s (ignored)\n", arg.c_str());
    }
    if (qEnvironmentVariableIntValue("LUMARVO_BENCH_TINY"))
        tiny = true;
    if (tiny)
        pairCount = 3;

    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // as the program's main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QString binDir = QCoreApplication::applicationDirPath();

    QTemporaryDir dir;
    std::printf("making fixtures in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    fixtures = makeBenchFixtures(dir.path(), tiny);

    if (startOnly)
        only = "start";
    const auto runs = [&only](const char *group) { return only.empty() || only == group; };
    if (runs("open"))
        openFigures();
    if (runs("colour"))
        colourFigure();
    if (runs("step"))
        stepFigures();
    if (runs("zoom"))
        zoomFigures();
    if (runs("list"))
        listFigure();
    if (runs("memory"))
        memoryFigures();
    if (runs("start"))
        startFigures(binDir);
    printTable();
    return 0;
}
