// Key codes by the key pressed, on keyboard maps that xkbcommon compiles
// from the system's layout files (no display needed).

#include "forms/virtual_keys.h"
#include "qt/keyboard_map.h"
#include "qt/xkb_keys.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-names.h>

#include <QKeyEvent>

#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace {

// xkbcommon objects are reference counted and freed by their own unref calls, so each unique_ptr
// here needs a deleter that drops its one reference.
struct ContextDeleter {
    void operator()(xkb_context *c) const { xkb_context_unref(c); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap *k) const { xkb_keymap_unref(k); }
};
// A state keeps its own reference to its keymap, so dropping the state leaves the shared map in
// keymapFor alive.
struct StateDeleter {
    void operator()(xkb_state *s) const { xkb_state_unref(s); }
};

// One compiled map per layout list, for the whole run.
xkb_keymap *keymapFor(const std::string &layouts)
{
    // Created on the first call and shared by all the maps. Static locals are destroyed in reverse
    // order, so the maps below go before this context.
    static std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    // This table owns the maps; callers get a borrowed pointer that stays good until the program
    // exits and must not unref it.
    static std::map<std::string, std::unique_ptr<xkb_keymap, KeymapDeleter>> keymaps;
    auto &keymap = keymaps[layouts];
    // The lookup above inserts an empty pointer for a new layout list. If compiling fails it stays
    // empty: the caller gets null, and the next call for the same list tries again.
    if (!keymap) {
        // The evdev rules give keycodes that are the Linux key code plus 8, the numbering the scan
        // codes in the tests further down rely on: F is 33 + 8 = 41.
        const xkb_rule_names names { "evdev", "pc105", layouts.c_str(), "", "" };
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    return keymap.get();
}

// Separate bits, so that a case could hold both; the test checks each with a mask.
enum Held { nothing = 0, shift = 1, numLock = 2 };

// A key on a given keyboard map and the code it must give. Keys are named by their place, not by
// what they type, so the same name can be compared across layouts: AD01 is Q on the US map and A
// on the French one.
struct KeyCase {
    const char *layouts; // as setxkbmap -layout takes them
    // Counted from 0 in the order of the list: with "us,ru", 1 is the Russian layout.
    unsigned active; // the layout switched to
    const char *key; // the key's name in the map: AC04 is F on a US keyboard
    int held;
    int virtualKey; // -1: none by the key (the key Qt reports decides)
    const char *what;
};

// Gives the layouts, the active one, the key and the note, for example "us[0] AC04: F", so a
// failed row can be found in the table without counting.
std::ostream &operator<<(std::ostream &out, const KeyCase &c)
{
    return out << c.layouts << "[" << c.active << "] " << c.key << ": " << c.what;
}

class KeyOfKeymap : public ::testing::TestWithParam<KeyCase> { };

// The rows pin down where a code comes from when the typed character does not tell. French AE08
// types _ but must give 8. In "ru,fr" the key typing ф takes the letter of the French layout, Q,
// though the Russian one is active. In "ru,gr" there is no Latin layout to ask, so the key's place
// on a US keyboard decides and AC04 gives F.
TEST_P(KeyOfKeymap, NamesTheKeyPressed)
{
    const KeyCase &c = GetParam();
    xkb_keymap *keymap = keymapFor(c.layouts);
    ASSERT_NE(keymap, nullptr) << "the layouts " << c.layouts << " did not compile";
    // Makes sure that no layout of the list was dropped, which would test another map than the row
    // says. A comma means exactly two layouts, so a row with three would need this check extended.
    ASSERT_EQ(xkb_keymap_num_layouts(keymap),
        std::string(c.layouts).find(',') == std::string::npos ? 1u : 2u);
    const xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap, c.key);
    ASSERT_NE(keycode, XKB_KEYCODE_INVALID) << c.key;

    // A fresh state for each case, so that no modifier or layout carries over from the one before.
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap));
    xkb_mod_mask_t mods = 0;
    // The map decides the index of a modifier, so the mask bit is looked up by name: index 0 would
    // give the mask 1.
    if (c.held & shift)
        mods |= 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    if (c.held & numLock)
        mods |= 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
    // The arguments are the pressed, latched and locked modifiers, then the same three for the
    // layout. NumLock goes in as pressed, which counts the same because the effective modifiers
    // are all three combined. The layout goes in as locked, the way a layout switch leaves it.
    xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, c.active);
    // A layout number that the key does not have is brought back into range by xkbcommon, so this
    // confirms that the key is really read in the layout the row names.
    ASSERT_EQ(xkb_state_key_get_layout(state.get(), keycode), c.active);

    const auto code = qtui::virtualKeyOfKey(state.get(), keycode);
    // An empty result is what leaves the decision to the key Qt reports, so it is checked as such
    // and not as a code of -1. The value_or only lets the message print a code that should not be
    // there.
    if (c.virtualKey < 0) {
        EXPECT_FALSE(code.has_value()) << "gave " << code.value_or(0);
    } else {
        // Has to stop the test here, because the next line reads the value.
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, c.virtualKey);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, KeyOfKeymap, ::testing::Values(
    KeyCase{"us", 0, "AC04", nothing, vk::F,                 "F"},
    KeyCase{"us", 0, "AD10", nothing, vk::P,                 "P"},
    KeyCase{"us", 0, "AB03", nothing, vk::C,                 "C"},
    KeyCase{"us", 0, "AB03", shift,   vk::C,                 "shift+C"},
    KeyCase{"us", 0, "AE08", nothing, vk::Digit8,            "8"},
    KeyCase{"us", 0, "AE08", shift,   vk::Digit8,            "shift+8 types *"},
    KeyCase{"us", 0, "AE12", nothing, vk::Plus,              "="},
    KeyCase{"us", 0, "AE12", shift,   vk::Plus,              "shift+= types +"},
    KeyCase{"us", 0, "AE11", nothing, vk::Minus,             "-"},
    KeyCase{"us", 0, "KPAD", nothing, vk::KeypadAdd,         "keypad +"},
    KeyCase{"us", 0, "KPSU", nothing, vk::KeypadSubtract,    "keypad -"},
    KeyCase{"us", 0, "KPMU", nothing, vk::KeypadMultiply,    "keypad *"},
    KeyCase{"us", 0, "KP8",  numLock, vk::keypadDigit(8),    "keypad 8 with NumLock"},
    KeyCase{"us", 0, "KP8",  nothing, vk::Up,                "keypad 8 without NumLock is up"},
    KeyCase{"us", 0, "KPEN", nothing, vk::Enter,             "keypad Enter"},
    KeyCase{"us", 0, "AD11", nothing, -1,                    "[ is left to Qt's key"},
    KeyCase{"us", 0, "FK05", nothing, -1,                    "F5 is left to Qt's key"},
    KeyCase{"us", 0, "SPCE", nothing, -1,                    "space is left to Qt's key"},

    KeyCase{"ru", 0, "AC04", nothing, vk::F,                 "F types а"},
    KeyCase{"ru", 0, "AD10", nothing, vk::P,                 "P types з"},
    KeyCase{"ru", 0, "AB03", nothing, vk::C,                 "C types с"},
    KeyCase{"ru", 0, "AB03", shift,   vk::C,                 "shift+C types С"},
    KeyCase{"ru", 0, "AB01", nothing, vk::letter('Z'),       "Z types я"},
    KeyCase{"ru", 0, "AE08", nothing, vk::Digit8,            "8"},
    KeyCase{"ru", 0, "AE08", shift,   vk::Digit8,            "shift+8 types *"},
    KeyCase{"ru", 0, "AE12", nothing, vk::Plus,              "="},
    KeyCase{"ru", 0, "AE12", shift,   vk::Plus,              "shift+= types +"},
    KeyCase{"ru", 0, "KPAD", nothing, vk::KeypadAdd,         "keypad +"},
    KeyCase{"ru", 0, "KPMU", nothing, vk::KeypadMultiply,    "keypad *"},
    KeyCase{"ru", 0, "KP8",  numLock, vk::keypadDigit(8),    "keypad 8 with NumLock"},
    KeyCase{"ru", 0, "AD11", nothing, -1,                    "[ types х, no letter of the US keyboard"},
    KeyCase{"ru", 0, "AB08", nothing, -1,                    ", types б, not a letter key on a US keyboard"},

    KeyCase{"ua", 0, "AC04", nothing, vk::F,                 "F types а"},
    KeyCase{"ua", 0, "AD10", nothing, vk::P,                 "P types з"},
    KeyCase{"ua", 0, "AB03", nothing, vk::C,                 "C types с"},
    KeyCase{"ua", 0, "AC02", nothing, vk::letter('S'),       "S types і"},
    KeyCase{"ua", 0, "AE08", shift,   vk::Digit8,            "shift+8 types *"},
    KeyCase{"ua", 0, "AE12", nothing, vk::Plus,              "="},

    KeyCase{"de", 0, "AB01", nothing, vk::letter('Y'),       "QWERTZ: the key left of X is Y"},
    KeyCase{"de", 0, "AD06", nothing, vk::letter('Z'),       "QWERTZ: the key right of T is Z"},
    KeyCase{"de", 0, "AC04", nothing, vk::F,                 "F"},
    KeyCase{"de", 0, "AE08", nothing, vk::Digit8,            "8"},
    KeyCase{"de", 0, "AD12", nothing, vk::Plus,              "the + key"},
    KeyCase{"de", 0, "AD12", shift,   vk::Plus,              "shift on the + key types *"},
    KeyCase{"de", 0, "AE12", nothing, -1,                    "the dead accent key where US has ="},
    KeyCase{"de", 0, "AB10", nothing, vk::Minus,             "the - key"},
    KeyCase{"de", 0, "KPAD", nothing, vk::KeypadAdd,         "keypad +"},

    KeyCase{"fr", 0, "AD01", nothing, vk::letter('A'),       "AZERTY: A where US has Q"},
    KeyCase{"fr", 0, "AC01", nothing, vk::letter('Q'),       "AZERTY: Q where US has A"},
    KeyCase{"fr", 0, "AB01", nothing, vk::letter('W'),       "AZERTY: W where US has Z"},
    KeyCase{"fr", 0, "AD02", nothing, vk::letter('Z'),       "AZERTY: Z where US has W"},
    KeyCase{"fr", 0, "AC10", nothing, vk::letter('M'),       "AZERTY: M where US has ;"},
    KeyCase{"fr", 0, "AB07", nothing, -1,                    "AZERTY: the comma where US has M"},
    KeyCase{"fr", 0, "AE08", nothing, vk::Digit8,            "the 8 key types _ unshifted"},
    KeyCase{"fr", 0, "AE06", nothing, vk::digit(6),          "the 6 key types - unshifted"},
    KeyCase{"fr", 0, "AE12", nothing, vk::Plus,              "="},
    KeyCase{"fr", 0, "AE12", shift,   vk::Plus,              "shift+= types +"},
    KeyCase{"fr", 0, "KPAD", nothing, vk::KeypadAdd,         "keypad +"},

    KeyCase{"gr", 0, "AC04", nothing, vk::F,                 "F types φ"},
    KeyCase{"gr", 0, "AD10", nothing, vk::P,                 "P types π"},
    KeyCase{"gr", 0, "AB03", nothing, vk::C,                 "C types ψ"},
    KeyCase{"gr", 0, "AE08", nothing, vk::Digit8,            "8"},
    KeyCase{"gr", 0, "AE12", shift,   vk::Plus,              "shift+= types +"},
    KeyCase{"gr", 0, "KPMU", nothing, vk::KeypadMultiply,    "keypad *"},

    KeyCase{"il", 0, "AC04", nothing, vk::F,                 "F types כ"},
    KeyCase{"il", 0, "AD10", nothing, vk::P,                 "P types פ"},
    KeyCase{"il", 0, "AB03", nothing, vk::C,                 "C types ב"},
    KeyCase{"il", 0, "AE08", nothing, vk::Digit8,            "8"},
    KeyCase{"il", 0, "AE12", nothing, vk::Plus,              "="},
    KeyCase{"il", 0, "KPAD", nothing, vk::KeypadAdd,         "keypad +"},

    // Two layouts: a key of another script takes the letter of the Latin one.
    KeyCase{"us,ru", 1, "AC04", nothing, vk::F,                 "F types а"},
    KeyCase{"us,ru", 0, "AC04", nothing, vk::F,                 "F types f"},
    KeyCase{"de,ru", 1, "AB01", nothing, vk::letter('Y'),       "я is on the German Y key"},
    KeyCase{"de,ru", 1, "AD06", nothing, vk::letter('Z'),       "н is on the German Z key"},
    KeyCase{"fr,ru", 1, "AD01", nothing, vk::letter('A'),       "й is on the AZERTY A key"},
    KeyCase{"ru,fr", 0, "AC01", nothing, vk::letter('Q'),       "ф is on the AZERTY Q key"},
    KeyCase{"ru,us", 1, "AC04", nothing, vk::F,                 "back on the Latin layout"},
    KeyCase{"ru,gr", 0, "AC04", nothing, vk::F,                 "no Latin layout: the US place"}
));
// clang-format on

TEST(KeyByUsPosition, NamesTheLetterDigitAndSymbolKeys)
{
    // The numbers are X11 keycodes, the Linux key code plus 8: F is 33 + 8, P is 25 + 8 and C is
    // 46 + 8. No keyboard map takes part.
    EXPECT_EQ(qtui::virtualKeyByUsPosition(41), vk::F);
    EXPECT_EQ(qtui::virtualKeyByUsPosition(33), vk::P);
    EXPECT_EQ(qtui::virtualKeyByUsPosition(54), vk::C);
    EXPECT_EQ(qtui::virtualKeyByUsPosition(10), vk::digit(1));
    // The digit row runs from 10 for 1 to 19 for 0, so 0 comes after 9 and cannot be found by
    // counting up from the key of 1.
    EXPECT_EQ(qtui::virtualKeyByUsPosition(19), vk::digit(0));
    EXPECT_EQ(qtui::virtualKeyByUsPosition(20), vk::Minus); // -
    EXPECT_EQ(qtui::virtualKeyByUsPosition(21), vk::Plus); // =
    EXPECT_EQ(qtui::virtualKeyByUsPosition(58), vk::letter('M'));
    // These check that the optional is empty, not that the code is 0. The comma is the key right
    // after M, 58, so it also marks the end of that run of letters.
    EXPECT_FALSE(qtui::virtualKeyByUsPosition(59)); // the comma
    EXPECT_FALSE(qtui::virtualKeyByUsPosition(34)); // [
    EXPECT_FALSE(qtui::virtualKeyByUsPosition(0));
    // One below the key of 1, so it catches a digit range that starts too early.
    EXPECT_FALSE(qtui::virtualKeyByUsPosition(9)); // Escape
}

// The keyboard map of the display as the presenter asks it, for a key event
// with its scan code: from a map when the display gives one, else by the
// key's place for a letter of another script.
class OneLayout : public qtui::KeyboardSource {
public:
    // Keeps null when the layouts do not compile; stateFor then answers with an empty state.
    explicit OneLayout(const char *layouts)
        : keymap_(keymapFor(layouts))
    {
    }
    qtui::XkbState stateFor(const QKeyEvent &) override
    {
        // Each event gets a new state, which starts with no modifiers and the first layout active.
        // xkb_state_new needs a real keymap, so a missing one is turned into a null state before
        // the call.
        return qtui::XkbState(keymap_ ? xkb_state_new(keymap_) : nullptr);
    }

private:
    // Borrowed from the table in keymapFor, which outlives the tests; nothing here may unref it.
    xkb_keymap *keymap_;
};

struct EventCase {
    const char *what;
    const char *layouts; // the display's map, or none
    // Whether scan codes may be read as X11 keycodes. When false, 41 says nothing about the key's
    // place, so even а gives no code.
    bool evdevKeycodes;
    // Passed as the event's native scan code: 17 is the 8 key, 41 is F, 54 is C and 47 is the US
    // semicolon key. With 0 there is no key to look up, even when a map is present.
    quint32 scanCode;
    const char *text; // UTF-8
    int virtualKey; // -1: none (the key Qt reports decides)
};

std::ostream &operator<<(std::ostream &out, const EventCase &c)
{
    return out << c.what;
}

class KeyOfEvent : public ::testing::TestWithParam<EventCase> { };

// With a map the key decides, whatever the text. Without one the text matters too: scan code 41
// gives F when it types а but nothing when it types f, because Qt already reports a Latin letter
// correctly.
TEST_P(KeyOfEvent, ComesFromTheMapOrTheKeysPlace)
{
    const EventCase &c = GetParam();
    // A null source stands for a display that gives no map.
    qtui::KeyboardMap map(
        c.layouts ? std::make_unique<OneLayout>(c.layouts) : nullptr, c.evdevKeycodes);
    const QString text = QString::fromUtf8(c.text);
    // Qt's key codes for Latin letters are their upper-case characters, so "f" becomes Qt::Key_F
    // and а becomes the code of А. Empty text is tested first because at(0) needs a character.
    const QKeyEvent event(QEvent::KeyPress, text.isEmpty() ? 0 : text.at(0).toUpper().unicode(),
        Qt::NoModifier, c.scanCode, 0, 0, text);
    const auto code = map.virtualKeyFor(event);
    if (c.virtualKey < 0) {
        EXPECT_FALSE(code.has_value()) << "gave " << code.value_or(0);
    } else {
        // Stops a missing code here, before the next line would read an empty optional.
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, c.virtualKey);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Events, KeyOfEvent, ::testing::Values(
    EventCase{"AZERTY map: the 8 key types _",       "fr",    true,  17, "_", vk::Digit8},
    EventCase{"Russian map: the F key types а",      "ru",    true,  41, "а", vk::F},
    EventCase{"no map: а names its key's place",     nullptr, true,  41, "а", vk::F},
    EventCase{"no map: ψ names its key's place",     nullptr, true,  54, "ψ", vk::C},
    EventCase{"no map: a Latin f is Qt's key",       nullptr, true,  41, "f", -1},
    EventCase{"no map: ж is no letter key in the US", nullptr, true, 47, "ж", -1},
    EventCase{"scan codes that are no X11 keycodes", nullptr, false, 41, "а", -1},
    EventCase{"no scan code",                        "ru",    true,  0,  "а", -1}
));
// clang-format on

} // namespace
