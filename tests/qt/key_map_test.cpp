/*
 * Feeds Qt key codes with their modifiers to the key mapping and compares the answers with Windows
 * virtual keys, then checks the mask built from the modifiers. Each row of the table becomes one
 * run of the parameterised test, and a negative expected value turns that run from comparing keys
 * to requiring an empty result. The tests keep no state between them, so another key needs only
 * another row.
 */
#include "forms/virtual_keys.h"
#include "qt/key_map.h"

#include <gtest/gtest.h>

namespace {

// The text in what goes only into the failure messages, where it tells which row failed.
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
        // Leaves the test on an empty result, since reading *vk on the next line would then be
        // undefined.
        ASSERT_TRUE(vk.has_value()) << c.what;
        EXPECT_EQ(*vk, c.virtualKey) << c.what;
    }
}

// These are flag sets, so a row can join two of them, as keypad | shift does.
const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

// Qt reports the character typed, not the key: shift+8 comes as Key_Asterisk and must give Digit8,
// while Key_Asterisk with the keypad flag must give KeypadMultiply, with shift or without. The
// shifted rows follow a US layout, with ( on the 9 key and + on the = key.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMap,
    ::testing::Values(
        // clang-format off
        KeyCase{"left",                Qt::Key_Left,      none,   vk::Left},
        KeyCase{"up",                  Qt::Key_Up,        none,   vk::Up},
        KeyCase{"right",               Qt::Key_Right,     none,   vk::Right},
        KeyCase{"down",                Qt::Key_Down,      none,   vk::Down},
        KeyCase{"= without shift",     Qt::Key_Equal,     none,   vk::Plus},
        KeyCase{"= with shift is +",   Qt::Key_Plus,      shift,  vk::Plus},
        KeyCase{"minus",               Qt::Key_Minus,     none,   vk::Minus},
        KeyCase{"8",                   Qt::Key_8,         none,   vk::Digit8},
        KeyCase{"shift+8 reports *",   Qt::Key_Asterisk,  shift,  vk::Digit8},
        KeyCase{"keypad +",            Qt::Key_Plus,      keypad, vk::KeypadAdd},
        KeyCase{"keypad -",            Qt::Key_Minus,     keypad, vk::KeypadSubtract},
        KeyCase{"keypad *",            Qt::Key_Asterisk,  keypad, vk::KeypadMultiply},
        KeyCase{"keypad * with shift", Qt::Key_Asterisk,  keypad | shift, vk::KeypadMultiply},
        KeyCase{"keypad 3",            Qt::Key_3,         keypad, vk::keypadDigit(3)},
        KeyCase{"ctrl+f",              Qt::Key_F,         ctrl,   vk::F},
        KeyCase{"a",                   Qt::Key_A,         none,   vk::letter('A')},
        KeyCase{"z",                   Qt::Key_Z,         none,   vk::letter('Z')},
        KeyCase{"c",                   Qt::Key_C,         none,   vk::C},
        KeyCase{"0",                   Qt::Key_0,         none,   vk::digit(0)},
        KeyCase{"9",                   Qt::Key_9,         none,   vk::digit(9)},
        KeyCase{"shift+9 reports (",   Qt::Key_ParenLeft, shift,  vk::digit(9)},
        KeyCase{"F1",                  Qt::Key_F1,        none,   vk::F1},
        KeyCase{"F4",                  Qt::Key_F4,        none,   vk::F4},
        KeyCase{"F12",                 Qt::Key_F12,       none,   vk::F12},
        KeyCase{"return",              Qt::Key_Return,    none,   vk::Enter},
        KeyCase{"keypad enter",        Qt::Key_Enter,     keypad, vk::Enter},
        KeyCase{"escape",              Qt::Key_Escape,    none,   vk::Escape},
        KeyCase{"space",               Qt::Key_Space,     none,   vk::Space},
        KeyCase{"backspace",           Qt::Key_Backspace, none,   vk::BackSpace},
        KeyCase{"a dead key",          Qt::Key_Dead_Grave, none,  -1} // clang-format on
        ));

TEST(ShiftState, CombinesShiftCtrlAndAlt)
{
    EXPECT_EQ(qtui::shiftStateFor(Qt::NoModifier), 0);
    EXPECT_EQ(qtui::shiftStateFor(Qt::ShiftModifier), 1);
    EXPECT_EQ(qtui::shiftStateFor(Qt::ControlModifier), 2);
    EXPECT_EQ(qtui::shiftStateFor(Qt::AltModifier), 4);
    // Shift and Ctrl add up to 1 + 2 = 3; the keypad flag adds nothing.
    EXPECT_EQ(qtui::shiftStateFor(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3);
}

} // namespace
