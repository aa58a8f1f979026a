#pragma once

#include "app/command_line.h"
#include "forms/forms.h"

#include <cstdint>
#include <memory>

class Form2;

// The main window: one borderless, sizable window that shows one picture and
// carries every control of the viewer. Its elements are named members built
// from the design table (form1_design.cpp); its event procedures are defined
// in the folder of the subsystem that owns them.
//
// The elements by name, and what each is on screen:
//
//   the picture and the backdrop
//     Image1    the picture being viewed
//     X13       the splash picture of the first two seconds (Timer1 hides it)
//     Image3    the invisible hot strip along the left edge that calls the file panel
//     Line1..3  the hint arrow by that strip (shaft, lower and upper barb)
//     LoadX     the loading banner; Label4 is its text
//     s13, S1   the holder of the hidden vertical scroll bar, and the bar:
//               the vertical panning position
//     s23, S2   the same for horizontal panning
//   the file panel (X2, hidden until the pointer reaches the left edge)
//     Command1  the open-folder button at its top; passing over it shows
//     Frame1    the holder of the drive and folder lists, Drive1 and Dir1,
//               in its place
//     Label5    the heading above the file list; File1 the file list
//     Timer2    closes the panel a second after the pointer reaches the
//               bare window
//   the toolbar (Frame2, called by the small tab Image2 at the top right)
//     Polosa    the stripe behind the toolbar, a drag handle
//     Ico       the window icon, a drag handle
//     Label3    the product line; Label1 the information line; Label2 the
//               path line; all three drag handles
//     fit, proc the fit-mode and percent-mode toggles
//     Spravka   the help button
//     x11       the minimize, maximize/restore and close keys as drawn;
//               Sver, Razv and CloseX are the hot spots over them
//     x12, x10  spare strips below the toolbar's visible height
//     Combo1, Command6, Command4
//               the zoom box, its apply picture and the maximize/restore
//               button, all below the visible height; keys and clicks
//               elsewhere drive them
//   Timer1      the splash timer
class Form1 : public forms::Window {
public:
    // The lists start on startFolder when it is given and can be entered,
    // else on the process's current folder.
    explicit Form1(const forms::Runtime &runtime, const QString &startFolder = QString());
    ~Form1() override;

    // The elements, in design order (which is also the stacking order within
    // a container).
    forms::Frame X2 { *this, "X2" };
    forms::CommandButton Command1 { *this, "Command1" };
    forms::Frame Frame1 { *this, "Frame1" };
    forms::DirList Dir1 { *this, "Dir1" };
    forms::DriveList Drive1 { *this, "Drive1" };
    forms::FileList File1 { *this, "File1" };
    forms::Label Label5 { *this, "Label5" };
    forms::Frame Frame2 { *this, "Frame2" };
    forms::ComboBox Combo1 { *this, "Combo1" };
    forms::CommandButton Command4 { *this, "Command4" };
    forms::PictureBox fit { *this, "fit" };
    forms::PictureBox proc { *this, "proc" };
    forms::PictureBox Spravka { *this, "Spravka" };
    forms::PictureBox Ico { *this, "Ico" };
    forms::Label Label3 { *this, "Label3" };
    forms::Label Label2 { *this, "Label2" };
    forms::Label Label1 { *this, "Label1" };
    forms::PictureBox CloseX { *this, "CloseX" };
    forms::PictureBox x10 { *this, "x10" };
    forms::PictureBox x12 { *this, "x12" };
    forms::PictureBox Razv { *this, "Razv" };
    forms::PictureBox Sver { *this, "Sver" };
    forms::PictureBox x11 { *this, "x11" };
    forms::PictureBox Polosa { *this, "Polosa" };
    forms::PictureBox Command6 { *this, "Command6" };
    forms::Frame LoadX { *this, "LoadX" };
    forms::Label Label4 { *this, "Label4" };
    forms::Timer Timer1 { *this, "Timer1" };
    forms::Frame s23 { *this, "s23" };
    forms::ScrollBar S2 { *this, "S2", forms::ElementKind::HScrollBar };
    forms::Frame s13 { *this, "s13" };
    forms::ScrollBar S1 { *this, "S1", forms::ElementKind::VScrollBar };
    forms::Timer Timer2 { *this, "Timer2" };
    forms::Line Line3 { *this, "Line3" };
    forms::Line Line2 { *this, "Line2" };
    forms::Line Line1 { *this, "Line1" };
    forms::PictureBox Image3 { *this, "Image3" };
    forms::PictureBox Image2 { *this, "Image2" };
    forms::PictureBox Image1 { *this, "Image1" };
    forms::PictureBox X13 { *this, "X13" };

    // Start-up as the runtime does it: Load, then the first showing, whose
    // Resize lays the window out.
    void startUp();

    // The help window, from its first showing until its close button.
    Form2 *helpWindow() const { return form2_.get(); }
    void helpWindowClosed();

    // --- start-up (app/startup.cpp)
    void Form_Load();
    void X13_Click();
    void Timer1_Timer();

    // --- layout and panning (view/layout.cpp)
    void Form_Resize();
    void S1_Change();
    void S2_Change();
    void backgroundRightClick();
    void pictureRightClick();

    // --- zoom and fixation (view/zoom.cpp)
    void Command6_Click();
    void ShrinkToScreen();
    void fit_Click();
    void proc_Click();

    // --- picture loading (view/loading.cpp)
    void ShowSelectedPicture();
    void File1_MouseDown(const forms::MouseArgs &args);
    void File1_PathChange();
    void File1_PatternChange();
    // After a load: lets the loader read ahead the file `step` entries on
    // from the current one (+1 after Space, -1 after BackSpace), as the next
    // load would ask for it. Nothing in the model changes.
    void prefetchNeighbour(int step);
    // A picture decoded reduced (fit mode) and now shown larger than its
    // reduced pixels (at its natural size, zoomed, in a larger window) is
    // decoded in full through the loader, with the banner up meanwhile, as
    // any load is. Every procedure that sizes the picture ends with it; a
    // paint never decodes.
    void decodeInFullWhereShownLarger();

    // --- a screen of another scale (view/screen_change.cpp)
    // The window was shown on, or moved to, a screen of this pixel ratio
    // (device pixels per logical pixel), other than its pictures were
    // chosen for.
    void Form_PixelRatioChange(double ratio);

    // --- hot keys (view/hotkeys.cpp)
    void HandleHotKey(int16_t keyCode);
    void Form_KeyDown(int16_t &keyCode, int16_t shift);
    void Combo1_KeyDown(int16_t &keyCode, int16_t shift);
    void S1_KeyDown(int16_t &keyCode, int16_t shift);
    void S2_KeyDown(int16_t &keyCode, int16_t shift);

    // --- drive, folder and file lists (browse/lists.cpp)
    void Dir1_Change();
    void Drive1_Change();
    // The listed folder changed on disk: the lists follow it. False while
    // a load runs: the change is to be offered again later.
    bool listedFolderChanged();

    // --- a file or folder given from outside (browse/open_path.cpp)
    // The picture named on the command line, once the window is up: made the
    // file list's current item and shown; a regular file the list's pattern
    // leaves out is shown with no item current; anything else gets the file
    // message. A folder named there shows its first picture.
    void showStartPicture(const app::StartPlace &place);
    // A file or folder dropped on the window: its folder is opened through
    // the lists as the user would open it, and the file (or the folder's
    // first picture) is then shown.
    void openDroppedPath(const QString &absolutePath);

    // --- window controls (chrome/window_controls.cpp)
    void Ico_MouseDown(const forms::MouseArgs &args);
    void Label1_MouseDown(const forms::MouseArgs &args);
    void Label2_MouseDown(const forms::MouseArgs &args);
    void Label3_MouseDown(const forms::MouseArgs &args);
    // Polosa's press: the design spells this one procedure, and
    // file1_MouseMove below, with a small initial; they serve Polosa and
    // File1 like every other procedure of those elements.
    void polosa_MouseDown(const forms::MouseArgs &args);
    void Form_MouseDown(const forms::MouseArgs &args);
    void Image1_MouseDown(const forms::MouseArgs &args);
    void Sver_Click();
    void Command4_Click();
    void Razv_Click();
    void Image1_DblClick();
    void CloseX_Click();

    // --- auto-hiding panels (chrome/panels.cpp)
    void Image3_MouseMove(const forms::MouseArgs &args);
    void Image3_Click();
    void Command1_MouseMove(const forms::MouseArgs &args);
    void file1_MouseMove(const forms::MouseArgs &args); // File1's, spelt as designed
    void Image1_MouseMove(const forms::MouseArgs &args);
    void Image2_MouseMove(const forms::MouseArgs &args);
    void Form_MouseMove(const forms::MouseArgs &args);
    void Timer2_Timer();

    // --- help (help/help.cpp)
    void Spravka_Click();

private:
    forms::PicturePtr loadPictureFile(const QByteArray &nativeName);
    // The same, entering the listed folder again where it was made anew.
    forms::PicturePtr loadPictureFileOnce(const QByteArray &nativeName);
    // ShowSelectedPicture for a file of the listed folder by its bare name
    // (the file system's spelling, and the text shown in the path line).
    void showPictureFile(const QByteArray &nativeName, const QString &fileName);
    // The file message, with its cause as a third line where there is one.
    void showFileFailure(const QString &cause = QString());
    void showPictureNamed(const app::StartPlace &place);
    // A folder from outside opens on the file list's first entry.
    void showFirstPicture();
    void applyDesign();
    void startLists(forms::FileSystem &files, const QString &startFolder);
    // Watches the listed folder (after the lists have moved).
    void watchListedFolder();
    // Whether the information and path lines describe a file of the listed
    // folder, and their position and count rewritten from the file list
    // (view/loading.cpp).
    bool informationLineDescribesListedFolder() const;
    void followListInInformationLine();
    // Tells the user once, after the file list has read a folder, when it
    // held more pictures than the list can count (browse/lists.cpp).
    void reportFileListOverflow();
    void wireEvents();
    // A left press on a drag handle moves the window until the button is
    // released (chrome/window_controls.cpp).
    void moveWindowOnLeftPress(int16_t button);

    std::unique_ptr<Form2> form2_;
    // Why the folder asked for at start could not be opened; told once the
    // window is up (browse/open_path.cpp).
    QString startFolderFailure_;
};
