// The help window's design values: the state in which it is created.

#include "app/design_pictures.h"
#include "help/form2.h"

#include <QStringList>

using namespace forms;

namespace {

constexpr Color green = rgb(0, 255, 0);
constexpr Color lightGreen = rgb(128, 255, 128);

Font helpFont(double pointSize)
{
    return designFont(pointSize, true);
}

// The key column: a heading, then one key per line; the two empty lines
// stand beside the second lines of the two-line descriptions.
const QStringList keyColumn = {
    QStringLiteral("Горячие клавиши:"),
    QStringLiteral("+ / -"),
    QStringLiteral("Escape"),
    QStringLiteral("BackSpace"),
    QStringLiteral("Пробел"),
    QStringLiteral("Enter"),
    QStringLiteral("F1"),
    QStringLiteral("F4"),
    QStringLiteral("F5"),
    QStringLiteral("F"),
    QString(),
    QStringLiteral("P"),
    QString(),
    QStringLiteral("*"),
};

// The description column starts one text line lower than the key column, so
// each description stands level with its key.
const QStringList descriptionColumn = {
    QStringLiteral("Масштабирование +/- 10%"),
    QStringLiteral("Свернуть"),
    QStringLiteral("Предыдущее изображение"),
    QStringLiteral("Следующее изображение"),
    QStringLiteral("Развернуть на весь экран"),
    QStringLiteral("Справка"),
    QStringLiteral("Закрыть программу"),
    QStringLiteral("Обновить"),
    QStringLiteral("Переключиться в режим фиксации"),
    QStringLiteral("во весь экран"),
    QStringLiteral("Переключиться в режим фиксации по"),
    QStringLiteral("выбранным процентам масштаба"),
    QStringLiteral("Уменьшить рисунок до размеров экрана"),
};

const QString crlf = QStringLiteral("\r\n");

// Lines joined by CR LF, none after the last.
QString joinedLines(const QStringList &lines)
{
    return lines.join(crlf);
}

// Every line followed by CR LF, the last one too.
QString terminatedLines(const QStringList &lines)
{
    return lines.join(crlf) + crlf;
}

struct LabelRow {
    Label Form2::*label;
    float left, top, width, height; // twips
    Color fore;
    double pointSize;
    QString caption;
};

struct LineRow {
    Line Form2::*line;
    float x1, y1, x2, y2; // twips; the rules run past both side edges
    int width; // pixels
};

// Frame and title bar of the fixed tool window: 3 pixels of frame on every
// side and a narrow title bar of 17 pixels.
constexpr float toolFrameWidth = 45; // twips
constexpr float toolCaptionHeight = 255; // twips
constexpr float clientWidth = 5955; // twips
constexpr float clientHeight = 7215; // twips

} // namespace

void Form2::applyDesign()
{
    // clang-format off
    const LabelRow labels[] = {
    //   label            Left  Top   Width Height  text colour  size   caption
        {&Form2::Label6, 1950, 180,  4035, 615,    green,       9.75,  QStringLiteral("Редакция Studio")},
        {&Form2::Label5, 60,   420,  4035, 615,    lightGreen,  9.75,  QStringLiteral("(Orvane° software)")},
        {&Form2::Label4, 60,   30,   5295, 495,    green,       18,    QStringLiteral("Lumarvo° ")},
        {&Form2::Label3, 4170, 4560, 2085, 345,    green,       12,    QStringLiteral("by Kestrin")},
        {&Form2::Label2, 1320, 1140, 4575, 3795,   lightGreen,  9.75,  terminatedLines(descriptionColumn)},
        {&Form2::Label1, 60,   900,  2115, 3435,   green,       9.75,  joinedLines(keyColumn)},
    };
    const LineRow lines[] = {
    //   line             x1    y1    x2    y2    width
        {&Form2::Line5,  -240, 4500, 6120, 4500, 2},
        {&Form2::Line4,  -90,  780,  6270, 780,  2},
        {&Form2::Line3,  -240, 4410, 6120, 4410, 1},
        {&Form2::Line2,  -60,  4380, 6300, 4380, 1},
        {&Form2::Line1,  -150, 840,  6210, 840,  1},
    };
    // clang-format on

    setBorderStyle(BorderStyle::FixedToolWindow);
    setShowInTaskbar(false);
    setFrameWidth(toolFrameWidth);
    setCaptionHeight(toolCaptionHeight);
    resize(clientWidth + 2 * toolFrameWidth, clientHeight + 2 * toolFrameWidth + toolCaptionHeight);
    setCaption(QStringLiteral("Справка...по горячим клавишам:"));
    setBackColor(rgb(0, 0, 0));

    // The labels are transparent: the black window shows through.
    for (const LabelRow &row : labels) {
        Label &label = this->*row.label;
        label.move(row.left, row.top, row.width, row.height);
        label.setTransparent(true);
        label.setForeColor(row.fore);
        label.setFont(helpFont(row.pointSize));
        label.setCaption(row.caption);
    }
    for (const LineRow &row : lines) {
        Line &line = this->*row.line;
        line.setEnds(row.x1, row.y1, row.x2, row.y2);
        line.setBorderWidth(row.width);
        line.setForeColor(green);
    }

    // The picture at the foot of the window; without stretching the box
    // takes the picture's size (400 × 184 pixels fill the design box).
    Image1.move(-30, 4770, 6000, 2760);
    Image1.setStretch(false);
    Image1.setPicture(designPicture("help.gif"));
}
