#include "qt/key_map.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char *what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int virtualKey; // -1: no key-down for it
};

class KeyMap : public ::testing::TestWithParam<KeyCase> { };

TEST_P(KeyMap, GivesTheWindowsVirtualKey)
{
    const KeyCase &c = GetParam();
    const auto vk = qtui::virtualKeyFor(c.qtKey, c.modifiers);
    if (c.virtualKey < 0) {
        EXPECT_FALSE(vk.has_value()) << c.what;
    } else {
        ASSERT_TRUE(vk.has_value()) << c.what;
        EXPECT_EQ(*vk, c.virtualKey) << c.what;
    }
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

INSTANTIATE_TEST_SUITE_P(Keys, KeyMap,
    ::testing::Values(
        // clang-format off
        KeyCase{"left",                Qt::Key_Left,      none,   37},
        KeyCase{"up",                  Qt::Key_Up,        none,   38},
        KeyCase{"right",               Qt::Key_Right,     none,   39},
        KeyCase{"down",                Qt::Key_Down,      none,   40},
        KeyCase{"= without shift",     Qt::Key_Equal,     none,   187},
        KeyCase{"= with shift is +",   Qt::Key_Plus,      shift,  187},
        KeyCase{"minus",               Qt::Key_Minus,     none,   189},
        KeyCase{"8",                   Qt::Key_8,         none,   56},
        KeyCase{"shift+8 reports *",   Qt::Key_Asterisk,  shift,  56},
        KeyCase{"keypad +",            Qt::Key_Plus,      keypad, 107},
        KeyCase{"keypad -",            Qt::Key_Minus,     keypad, 109},
        KeyCase{"keypad *",            Qt::Key_Asterisk,  keypad, 106},
        KeyCase{"keypad * with shift", Qt::Key_Asterisk,  keypad | shift, 106},
        KeyCase{"ctrl+f",              Qt::Key_F,         ctrl,   70},
        KeyCase{"a",                   Qt::Key_A,         none,   65},
        KeyCase{"z",                   Qt::Key_Z,         none,   90},
        KeyCase{"c",                   Qt::Key_C,         none,   67},
        KeyCase{"0",                   Qt::Key_0,         none,   48},
        KeyCase{"9",                   Qt::Key_9,         none,   57},
        KeyCase{"F1",                  Qt::Key_F1,        none,   112},
        KeyCase{"F4",                  Qt::Key_F4,        none,   115},
        KeyCase{"F12",                 Qt::Key_F12,       none,   123},
        KeyCase{"return",              Qt::Key_Return,    none,   13},
        KeyCase{"keypad enter",        Qt::Key_Enter,     keypad, 13},
        KeyCase{"escape",              Qt::Key_Escape,    none,   27},
        KeyCase{"space",               Qt::Key_Space,     none,   32},
        KeyCase{"backspace",           Qt::Key_Backspace, none,   8},
        KeyCase{"a dead key",          Qt::Key_Dead_Grave, none,  -1} // clang-format on
        ));

TEST(ShiftState, CombinesShiftCtrlAndAlt)
{
    EXPECT_EQ(qtui::shiftStateFor(Qt::NoModifier), 0);
    EXPECT_EQ(qtui::shiftStateFor(Qt::ShiftModifier), 1);
    EXPECT_EQ(qtui::shiftStateFor(Qt::ControlModifier), 2);
    EXPECT_EQ(qtui::shiftStateFor(Qt::AltModifier), 4);
    EXPECT_EQ(qtui::shiftStateFor(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3);
}

} // namespace
