// The named key codes are the Windows virtual-key codes the hot keys and
// KeyDown handlers were written against: each name is checked here, once,
// against the code the keyboard standard gives it.

#include "forms/virtual_keys.h"
#include "named_case.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

using test_support::PrintTo;

// The rows fill this with braces, which refuse a narrowing conversion unless the value is a
// constant that fits. The largest code, 0xBF (191), fits 16 bits but would not fit a signed 8-bit
// type.
struct NamedKey {
    // Serves both as the failure message and, after the mapping at the table's end, as part of the
    // test's name, so two rows must not map to the same text.
    const char *name;
    int16_t code;
    // Written out in the table as a literal, not taken from the header, or the comparison would
    // prove nothing. Digits and letters use their character codes: '0' is 0x30 and 'A' is 0x41.
    int standard;
};

class VirtualKeys : public ::testing::TestWithParam<NamedKey> { };

// The helper functions are tried at the ends of their ranges: keypadDigit(0) is 0x60 and
// keypadDigit(9) is 0x69. function(12) must agree with F12: 0x70 for F1 plus 11 gives 0x7B.
TEST_P(VirtualKeys, NameHasTheStandardCode)
{
    EXPECT_EQ(GetParam().code, GetParam().standard) << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, VirtualKeys, ::testing::Values(
    NamedKey{"BackSpace",      vk::BackSpace,      0x08},
    NamedKey{"Tab",            vk::Tab,            0x09},
    NamedKey{"Clear",          vk::Clear,          0x0C},
    NamedKey{"Enter",          vk::Enter,          0x0D},
    NamedKey{"Shift",          vk::Shift,          0x10},
    NamedKey{"Control",        vk::Control,        0x11},
    NamedKey{"Alt",            vk::Alt,            0x12},
    NamedKey{"Escape",         vk::Escape,         0x1B},
    NamedKey{"Space",          vk::Space,          0x20},
    NamedKey{"PageUp",         vk::PageUp,         0x21},
    NamedKey{"PageDown",       vk::PageDown,       0x22},
    NamedKey{"End",            vk::End,            0x23},
    NamedKey{"Home",           vk::Home,           0x24},
    NamedKey{"Left",           vk::Left,           0x25},
    NamedKey{"Up",             vk::Up,             0x26},
    NamedKey{"Right",          vk::Right,          0x27},
    NamedKey{"Down",           vk::Down,           0x28},
    NamedKey{"Insert",         vk::Insert,         0x2D},
    NamedKey{"Delete",         vk::Delete,         0x2E},
    NamedKey{"digit 0",        vk::digit(0),       '0'},
    NamedKey{"Digit8",         vk::Digit8,         '8'},
    NamedKey{"digit 9",        vk::digit(9),       '9'},
    NamedKey{"letter A",       vk::letter('A'),    'A'},
    NamedKey{"C",              vk::C,              'C'},
    NamedKey{"F",              vk::F,              'F'},
    NamedKey{"P",              vk::P,              'P'},
    NamedKey{"letter Z",       vk::letter('Z'),    'Z'},
    NamedKey{"keypad 0",       vk::keypadDigit(0), 0x60},
    NamedKey{"keypad 9",       vk::keypadDigit(9), 0x69},
    NamedKey{"KeypadMultiply", vk::KeypadMultiply, 0x6A},
    NamedKey{"KeypadAdd",      vk::KeypadAdd,      0x6B},
    NamedKey{"KeypadSubtract", vk::KeypadSubtract, 0x6D},
    NamedKey{"KeypadDecimal",  vk::KeypadDecimal,  0x6E},
    NamedKey{"KeypadDivide",   vk::KeypadDivide,   0x6F},
    NamedKey{"F1",             vk::F1,             0x70},
    NamedKey{"F4",             vk::F4,             0x73},
    NamedKey{"F5",             vk::F5,             0x74},
    NamedKey{"function 12",    vk::function(12),   0x7B},
    NamedKey{"F12",            vk::F12,            0x7B},
    NamedKey{"Plus",           vk::Plus,           0xBB},
    NamedKey{"Comma",          vk::Comma,          0xBC},
    NamedKey{"Minus",          vk::Minus,          0xBD},
    NamedKey{"Period",         vk::Period,         0xBE},
    NamedKey{"Slash",          vk::Slash,          0xBF}),
    [](const auto &info) {
        // GoogleTest accepts letters, digits and underscores in these names, and some rows contain
        // a space: "digit 0" becomes "digit_0".
        std::string name;
        // The cast matters because isalnum is undefined for negative values other than EOF, which
        // a plain char may hold.
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });
// clang-format on

} // namespace
