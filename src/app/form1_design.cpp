// The main window's design values: the state in which it starts.

#include "app/design_pictures.h"
#include "app/form1.h"
#include "asset_paths.h"

#include <optional>

using namespace forms;

namespace {

// Keeps the main window's starting state in tables and copies it into the live elements.
// applyDesign sets up the window itself, then walks designTable and lineTable, finds each element
// by its name and sets its values, and finally fills the zoom list and sets the timers and the
// file pattern. The constructor runs it before the lists read a folder and before wireEvents, so
// the first listing already uses the pattern and no procedure of the window answers these changes.
// Fonts are named by role in the rows and turned into real ones by fontFor.
enum class FontRole { Default, F1, F2, F3 };

// The design font in bold, at three sizes.
Font fontFor(FontRole role)
{
    switch (role) {
    case FontRole::F1:
        return designFont(9.75, true);
    case FontRole::F2:
        return designFont(8.25, true);
    case FontRole::F3:
        return designFont(18, true);
    case FontRole::Default:
        // Default leaves the switch and gets the default-constructed Font below. With no default
        // label, a compiler that checks enum switches can report a role added without a case.
        break;
    }
    return {};
}

// There are 1440 twips to an inch, so at 96 dots per inch 15 twips make a pixel: the fit button's
// 210 by 210 is 14 pixels square.
struct Geometry {
    float left, top, width, height; // twips, relative to the container
};

// The rows fill this struct by position, so a field added, removed or moved here shifts the values
// of the rows below. New fields are easiest to add at the end with a default. An optional or null
// field means "leave the element's own value", while visible, tabIndex, font and transparent are
// written for every row, given or not.
struct DesignRow {
    const char *name;
    const char *container; // nullptr: the window itself
    // Empty for the timers and the lines: the timers have no place on screen, and the lines take
    // their ends from lineTable.
    std::optional<Geometry> geometry;
    bool visible = true;
    // A row that names no tab position passes -1 to its element, as the picture boxes do.
    int tabIndex = -1;
    std::optional<Color> back;
    std::optional<Color> fore;
    FontRole font = FontRole::Default;
    // UTF-16, because the texts are Cyrillic; names, tags and picture files are read as Latin-1
    // and must stay within it. Only labels, command buttons and the combo box take a caption; on
    // another element it would be ignored.
    const char16_t *caption = nullptr;
    const char16_t *toolTip = nullptr;
    // A file name handed to designPicture. Like stretch, it has an effect only when the element is
    // a PictureBox.
    const char *picture = nullptr; // design asset
    bool stretch = false;
    // Text is stored as it stands; fit and proc, the two mode toggles, both start with "0".
    const char *tag = nullptr;
    bool transparent = false;
};

constexpr Color lightOrange = rgb(255, 192, 128);
// Also the window's first backdrop, which lasts only until Form_Load calls X13_Click and a random
// colour replaces it.
constexpr Color lightBlue = rgb(192, 192, 255);

// Rows name only the values that differ from the defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
const DesignRow designTable[] = {
//   name        container  Left, Top, Width, Height        visible tab  back                    fore               font          caption / text                         tool tip                                           picture            stretch tag   transparent
    {"X2",       nullptr,   {{1440, 60, 2175, 4875}},       false,  5,   lightOrange},
    {"Command1", "X2",      {{0, 0, 2175, 375}},            true,   10,  rgb(255, 255, 0),       {},                FontRole::F1, u"Открыть папку"},
    {"Frame1",   "X2",      {{0, 60, 1935, 1575}},          false,  7,   lightOrange},
    {"Dir1",     "Frame1",  {{0, 300, 1455, 1215}},         true,   9,   rgb(255, 255, 192)},
    {"Drive1",   "Frame1",  {{0, 0, 1935, 315}},            true,   8,   lightBlue},
    {"File1",    "X2",      {{0, 600, 2175, 2235}},         true,   6,   rgb(255, 255, 128),     {},                FontRole::F2},
    {"Label5",   "X2",      {{120, 360, 1935, 255}},        true,   15,  lightOrange,            {},                FontRole::F1, u"Список файлов:"},
    {"Frame2",   nullptr,   {{690, 0, 8385, 525}},          false,  0,   rgb(128, 128, 255)},
    {"Combo1",   "Frame2",  {{3900, 960, 855, 315}},        false,  3,   lightBlue,              {},                FontRole::F2, u"100",                                  u"Масштабирование"},
    {"Command4", "Frame2",  {{6180, 900, 2655, 495}},       true,   1,   {},                     {},                FontRole::Default, u"Развернуть/Восстановить обратно"},
    {"fit",      "Frame2",  {{5100, 0, 210, 210}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Фиксация - во весь экран",                       "fit.gif",         true,  "0"},
    {"proc",     "Frame2",  {{4740, 0, 210, 210}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Фиксация - по выбранным процентам",              "proc.gif",        true,  "0"},
    {"Spravka",  "Frame2",  {{4380, 0, 300, 300}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Справка по горячим клавишам",                    "spravka.gif"},
    {"Ico",      "Frame2",  {{0, 0, 255, 255}}},
    {"Label3",   "Frame2",  {{240, 0, 4215, 255}},          true,   16,  {},                     rgb(128, 0, 128),  FontRole::F2, u"Lumarvo° Studio (Orvane° software)",   nullptr,                                           nullptr,           false, nullptr, true},
    {"Label2",   "Frame2",  {{2280, 300, 5415, 255}},       true,   4,   {},                     {},                FontRole::F2, u"Адрес местонахождения рисунка...",    nullptr,                                           nullptr,           false, nullptr, true},
    {"Label1",   "Frame2",  {{30, 270, 2235, 255}},         true,   2,   {},                     {},                FontRole::F2, u"Сведения о рисунке...",               nullptr,                                           nullptr,           false, nullptr, true},
    {"CloseX",   "Frame2",  {{6960, 0, 240, 240}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Закрыть"},
    {"x10",      "Frame2",  {{5280, 720, 735, 195}}},
    {"x12",      "Frame2",  {{6180, 540, 720, 210}},        true,   -1,  {},                     {},                FontRole::Default, nullptr,                        nullptr,                                           "x12.gif"},
    {"Razv",     "Frame2",  {{6720, 0, 255, 195}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Развернуть/Восстановить обратно"},
    {"Sver",     "Frame2",  {{6480, 0, 225, 225}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Свернуть",                                       nullptr,           true},
    {"x11",      "Frame2",  {{6480, 0, 720, 210}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        nullptr,                                           "x11.gif"},
    {"Polosa",   "Frame2",  {{0, 0, 795, 585}},             true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"За эту полоску можно двигать окно программы.",   "polosa.jpg",      true},
    {"Command6", "Frame2",  {{4800, 960, 300, 300}},        false,  -1,  {},                     {},                FontRole::Default, nullptr,                        u"Нажми для применения масштабирования",           "command6.ico",    true},
    {"LoadX",    nullptr,   {{-330, -30, 6735, 705}},       false,  17,  rgb(0, 0, 0)},
    {"Label4",   "LoadX",   {{480, 150, 6075, 435}},        true,   18,  {},                     rgb(0, 128, 0),    FontRole::F3, u"Идет загрузка... подождите.",         nullptr,                                           nullptr,           false, nullptr, true},
    {"Timer1",   nullptr},
    {"s23",      nullptr,   {{4560, 4440, 2535, 495}},      false,  13},
    {"S2",       "s23",     {{0, 0, 9135, 255}},            false,  14},
    {"s13",      nullptr,   {{8640, 2400, 735, 2175}},      false,  11},
    {"S1",       "s13",     {{0, 0, 255, 4035}},            false,  12},
    {"Timer2",   nullptr},
    {"Line3",    nullptr},
    {"Line2",    nullptr},
    {"Line1",    nullptr},
    {"Image3",   nullptr,   {{60, 60, 2040, 9960}},         true,   -1,  {},                     {},                FontRole::Default, nullptr,                        u"Открытие папки..."},
    {"Image2",   nullptr,   {{9360, 0, 315, 525}},          true,   -1,  {},                     {},                FontRole::Default, nullptr,                        nullptr,                                           "image2.gif"},
    {"Image1",   nullptr,   {{0, 0, 960, 780}}},
    {"X13",      nullptr,   {{2880, 1860, 4365, 1425}},     true,   -1,  {},                     {},                FontRole::Default, nullptr,                        nullptr,                                           "x13.gif"},
};
#pragma GCC diagnostic pop

// The hint arrow: its point at (660, 1320) points left, at the edge where
// the file panel opens.
struct LineRow {
    // Must name a Line element, because applyDesign casts the found element to Line without
    // checking its type.
    const char *name;
    float x1, y1, x2, y2; // twips
    // Unlike the ends, this is not in twips: the shaft is 6 pixels thick and the barbs 4.
    int width;            // pixels
};
const LineRow lineTable[] = {
    {"Line3", 660, 1320, 930, 1170, 4},
    {"Line2", 660, 1320, 930, 1470, 4},
    {"Line1", 660, 1320, 1320, 1320, 6},
};
// clang-format on

// The zoom list: 10 to 200 in steps of 10, then 250 to 400 in steps of 50.
QStringList zoomList()
{
    QStringList items;
    // Both bounds are included, so this loop gives 20 entries and the next one 4. The entry "100",
    // equal to the design text of Combo1, stands at index 9.
    for (int p = 10; p <= 200; p += 10)
        items << QString::number(p);
    for (int p = 250; p <= 400; p += 50)
        items << QString::number(p);
    return items;
}

// Added twice to each client dimension in applyDesign, once for either side, and also given to the
// window as its frame width; the two uses have to agree.
constexpr float designFrameWidth = 60; // twips, the sizing frame on every side
constexpr float designClientWidth = 7965; // twips, inside the frame
constexpr float designClientHeight = 4350;
// The patterns are separated by semicolons. A picture type missing here does not match the file
// list's pattern, even if the loader could read it.
constexpr const char *filePattern = "*.ico;*.cur;*.gif;*.jpg;*.bmp;*.dib;*.wmf;*.emf;*.jpeg";

} // namespace

// Works in three steps: the window, the table rows, then the values that fit no table column.
// Every name in the tables must belong to an element of this window, since the result of find is
// dereferenced at once; renaming an element therefore means changing its row as well.
void Form1::applyDesign()
{
    // Sizable with a frame; no caption and no control box, so no title bar;
    // a taskbar button.
    setBorderStyle(BorderStyle::Sizable);
    setControlBox(false);
    setFrameWidth(designFrameWidth);
    setShowInTaskbar(true);
    // The size given is the outer one, frame included: 7965 + 2 × 60 = 8085 twips wide and 4350 +
    // 2 × 60 = 4470 high.
    resize(designClientWidth + 2 * designFrameWidth, designClientHeight + 2 * designFrameWidth);
    setBackColor(lightBlue);
    // Form_Load later copies this icon into the Ico picture box, which is why the row for Ico
    // names no picture.
    setIcon(designPicture(assets::windowIconFile));

    for (const DesignRow &row : designTable) {
        // The reference is to the member element itself, so what is set here is the live state and
        // the table is not needed again after start.
        Element &e = *find(QString::fromLatin1(row.name));
        if (row.container)
            e.setContainer(find(QString::fromLatin1(row.container)));
        // The container is set first, because these coordinates are measured from it and not from
        // the window.
        if (row.geometry)
            e.move(
                row.geometry->left, row.geometry->top, row.geometry->width, row.geometry->height);
        e.setVisible(row.visible);
        e.setTabIndex(row.tabIndex);
        // Without a colour in the row the setter is not called at all, so the element keeps the
        // colour it was built with. Black is a real value here: LoadX asks for it.
        if (row.back)
            e.setBackColor(*row.back);
        if (row.fore)
            e.setForeColor(*row.fore);
        e.setTransparent(row.transparent);
        e.setFont(fontFor(row.font));
        if (row.toolTip)
            e.setToolTipText(QString::fromUtf16(row.toolTip));
        if (row.tag)
            e.setTag(QString::fromLatin1(row.tag));
        // The cast gives null for other kinds of element, so labels, frames, lists and timers skip
        // this block.
        if (auto *box = dynamic_cast<PictureBox *>(&e)) {
            box->setStretch(row.stretch);
            // A picture box may have none, as Sver, Razv and CloseX do: they are hot spots over
            // the keys drawn in x11.
            if (row.picture)
                box->setPicture(designPicture(row.picture));
        }
        // The three element types set their text through different calls, so the type is tried in
        // turn. The combo box takes the caption as its edit text.
        if (row.caption) {
            const QString caption = QString::fromUtf16(row.caption);
            if (auto *label = dynamic_cast<Label *>(&e))
                label->setCaption(caption);
            else if (auto *button = dynamic_cast<CommandButton *>(&e))
                button->setCaption(caption);
            else if (auto *combo = dynamic_cast<ComboBox *>(&e))
                combo->setText(caption);
        }
    }
    // The lines also have rows in designTable, which set their common values; this pass adds the
    // ends and the thickness.
    for (const LineRow &row : lineTable) {
        auto &line = static_cast<Line &>(*find(QString::fromLatin1(row.name)));
        line.setEnds(row.x1, row.y1, row.x2, row.y2);
        line.setBorderWidth(row.width);
    }

    // The list keeps the design text; no entry is selected at start, though
    // the text reads as one.
    Combo1.setItems(zoomList());
    // Set after the items, so that the list is left without a selection whatever filling it did.
    Combo1.setListIndex(-1);

    // In milliseconds. It is enabled here, and Timer1_Timer hides the splash picture and stops it.
    Timer1.setInterval(2000);
    Timer1.setEnabled(true);
    Timer2.setInterval(1000);
    // Has its interval ready but stays off, so that nothing is timed until the panel code switches
    // it on.
    Timer2.setEnabled(false);

    File1.setHidden(true);
    // Has to come before startLists sets the path, so that the first folder is read with this
    // pattern.
    File1.setPattern(QString::fromLatin1(filePattern));
}
