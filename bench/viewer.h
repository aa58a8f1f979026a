#pragma once

#include "app/form1.h"
#include "files/posix_file_system.h"
#include "pictures/loading/prefetching_loader.h"
#include "qt/presenter.h"
#include "qt/waiting_picture_loader.h"

#include <QString>

#include <memory>

// The viewer as a user runs it — the real loader, file system, Form1's
// procedures and the presenter (offscreen) — driven by the benchmark; every
// action ends when the window's repaint has finished.
class Viewer {
public:
    // prefetch: the next picture is read ahead after each load, as in the
    // program (off: as with LUMARVO_NO_PREFETCH=1).
    explicit Viewer(bool prefetch = false);
    // As `lumarvo FILE` starts, prefetch on: the file read ahead before the
    // window is there, its folder listed, the start-up sequence, then the
    // picture shown.
    explicit Viewer(const QString &startFile);
    ~Viewer();

    Form1 &form() { return *form_; }

    void openFolder(const QString &folder);
    // Presses the file list's entry: the picture loads and shows.
    void open(int index);
    void zoomTo(int listPosition);
    void shrink();
    void nextPicture();
    void listFolder(const QString &folder);
    void repaint();
    int messagesShown() const { return messages_.shown; }
    pictures::PrefetchingPictureLoader &loader() { return pictures_; }

private:
    void start(const QString &startFile);

    class SilentMessages : public forms::MessageBox {
    public:
        void exclamation(const QString &, const QString &) override { ++shown; }
        int shown = 0;
    };
    class FixedRandom : public forms::Random {
    public:
        void randomize() override { }
        double next() override { return 0.5; }
    };
    class Screen : public forms::WindowSystem {
    public:
        QSizeF maximizedSize() const override { return { 1024 * 15.0, 768 * 15.0 }; }
        void moveLoop(forms::Window &) override { }
    };
    class Never : public forms::Program {
    public:
        void end() override { }
    };

    pictures::PrefetchingPictureLoader pictures_;
    // As in the program: each load runs on a worker while the window paints.
    qtui::WaitingPictureLoader waiting_;
    files::PosixFileSystem files_;
    SilentMessages messages_;
    FixedRandom random_;
    Screen screen_;
    Never program_;
    forms::Runtime runtime_;
    std::unique_ptr<qtui::Presenter> presenter_;
    std::unique_ptr<Form1> form_;
};
