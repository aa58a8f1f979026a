#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Start-up time to a mapped window, or to a picture painted in it, measured
// against a private Xvfb.
class MapTimer {
public:
    MapTimer();
    ~MapTimer();
    MapTimer(const MapTimer &) = delete;
    MapTimer &operator=(const MapTimer &) = delete;

    bool ready() const { return display_ != nullptr; }
    // Why the timer is not ready: Xvfb missing or not starting.
    const QString &error() const { return error_; }
    // How long a start may take before it counts as not mapped, and how long
    // Xvfb may take to come up: only a guard against a hang, generous for a
    // loaded machine and the sanitizer build.
    static constexpr int deadlineMs = 60000;
    // Milliseconds from starting the program to the map of its first
    // top-level window; nullopt when it did not map within the time out.
    std::optional<double> millisToMap(
        const QString &program, const QStringList &arguments, const QString &workingFolder);

    // Milliseconds from starting the program to the moment the centre of its
    // first top-level window shows the benchmark's magenta-ish picture (not
    // a flat colour); nullopt when it did not within the time out.
    std::optional<double> millisToPicture(
        const QString &program, const QStringList &arguments, const QString &workingFolder);

    // Milliseconds to the moment the centre of the window shows detail, not
    // one flat colour (a window's background): the viewer's start window has
    // its splash picture there.
    std::optional<double> millisToDetail(
        const QString &program, const QStringList &arguments, const QString &workingFolder);

private:
    enum class Sight { Map, Picture, Detail };
    std::optional<double> run(const QString &program, const QStringList &arguments,
        const QString &workingFolder, Sight until);

    long xvfbPid_ = 0;
    QString displayName_;
    QString error_;
    void *display_ = nullptr; // Display*
};
