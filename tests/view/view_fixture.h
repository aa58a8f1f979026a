#pragma once

// A main window on test services, with helpers to size the window, list
// picture files and put a picture into the picture box.

#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace viewtest {

// A picture file: its name and its natural size in pixels (15 twips each).
struct PictureFile {
    QString name;
    int widthPx;
    int heightPx;
};

class ViewTest : public ::testing::Test {
protected:
    fakes::Services s;
    Form1 form { s.runtime };

    // Started up, then sized to an outer size in twips.
    void startAt(double width, double height)
    {
        form.startUp();
        form.resize(width, height);
    }

    // Lists the files in a folder that becomes the current folder.
    void listFiles(const QString &folder, const std::vector<PictureFile> &files)
    {
        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        for (const PictureFile &f : files) {
            s.files.addFile(prefix + f.name);
            s.pictures.add(f.name, f.widthPx, f.heightPx);
        }
        s.files.setCurrentFolder(folder);
        form.File1.setPath(folder);
    }

    // A press on the file list's entry, as the user makes it.
    void press(int index) { form.File1.press(index, forms::MouseArgs { 1, 0, 10, 10 }); }

    // A picture in the picture box at its natural size, without a load.
    void showPicture(int widthPx, int heightPx)
    {
        form.Image1.setStretch(false);
        form.Image1.setPicture(s.pictures.add(QStringLiteral("shown"), widthPx, heightPx));
    }

    // Counts the repaints of the whole window asked for from now on.
    int *countWindowRefreshes()
    {
        auto counter = std::make_shared<int>(0);
        refreshCounters_.push_back(counter);
        form.observe([counter](forms::Window &, forms::WindowProperty p) {
            if (p == forms::WindowProperty::Refresh)
                ++*counter;
        });
        return counter.get();
    }

private:
    std::vector<std::shared_ptr<int>> refreshCounters_;
};

// The panning state of one bar.
struct BarState {
    int16_t min, max, value;
    friend bool operator==(const BarState &, const BarState &) = default;
    friend void PrintTo(const BarState &b, std::ostream *os)
    {
        *os << "{Min " << b.min << ", Max " << b.max << ", Value " << b.value << "}";
    }
};

inline BarState barState(const forms::ScrollBar &bar)
{
    return { bar.Min(), bar.Max(), bar.Value() };
}

} // namespace viewtest
