#include "xkb_keys.h"

#include "forms/virtual_keys.h"

#include <QChar>

#include <iterator>
#include <string_view>

namespace qtui {

namespace {

struct SymbolKey {
    xkb_keysym_t symbol;
    int16_t virtualKey;
};

// clang-format off
constexpr SymbolKey keypadKeys[] = {
    {XKB_KEY_KP_Multiply,  vk::KeypadMultiply},
    {XKB_KEY_KP_Add,       vk::KeypadAdd},
    {XKB_KEY_KP_Subtract,  vk::KeypadSubtract},
    {XKB_KEY_KP_Decimal,   vk::KeypadDecimal},
    {XKB_KEY_KP_Separator, vk::KeypadDecimal},  // the same key where it types a comma
    {XKB_KEY_KP_Divide,    vk::KeypadDivide},
    {XKB_KEY_KP_Enter,     vk::Enter},
    {XKB_KEY_KP_Left,      vk::Left},           // NumLock off: the arrows and the block above them
    {XKB_KEY_KP_Up,        vk::Up},
    {XKB_KEY_KP_Right,     vk::Right},
    {XKB_KEY_KP_Down,      vk::Down},
    {XKB_KEY_KP_Prior,     vk::PageUp},
    {XKB_KEY_KP_Next,      vk::PageDown},
    {XKB_KEY_KP_End,       vk::End},
    {XKB_KEY_KP_Home,      vk::Home},
    {XKB_KEY_KP_Insert,    vk::Insert},
    {XKB_KEY_KP_Delete,    vk::Delete},
    {XKB_KEY_KP_Begin,     vk::Clear},
};

// The symbols whose key the table names by the key: the =/+ key is
// VK_OEM_PLUS, the -/_ key VK_OEM_MINUS, and * stands for the 8 key it
// shares on a US keyboard.
constexpr SymbolKey foldedSymbols[] = {
    {XKB_KEY_equal,      vk::Plus},
    {XKB_KEY_plus,       vk::Plus},
    {XKB_KEY_minus,      vk::Minus},
    {XKB_KEY_underscore, vk::Minus},
    {XKB_KEY_asterisk,   vk::Digit8},
};

struct PositionRow {
    uint32_t firstKeycode;
    const char *keys; // the virtual-key codes of consecutive keycodes, as characters
};

// A US keyboard by X11 keycode (evdev scan code + 8).
constexpr PositionRow usRows[] = {
    {10, "1234567890"},   // 10..19, then 20 the -/_ key and 21 the =/+ key below
    {24, "QWERTYUIOP"},
    {38, "ASDFGHJKL"},
    {52, "ZXCVBNM"},
};
// clang-format on

std::optional<int16_t> inTable(const SymbolKey *begin, const SymbolKey *end, xkb_keysym_t symbol)
{
    for (const SymbolKey *row = begin; row != end; ++row) {
        if (row->symbol == symbol)
            return row->virtualKey;
    }
    return std::nullopt;
}

std::optional<int16_t> letterOrDigit(xkb_keysym_t symbol)
{
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z)
        return vk::letter(char('A' + (symbol - XKB_KEY_a)));
    if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z)
        return vk::letter(char('A' + (symbol - XKB_KEY_A)));
    if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9)
        return vk::digit(int(symbol - XKB_KEY_0));
    return std::nullopt;
}

std::optional<int16_t> foldedSymbol(xkb_keysym_t symbol)
{
    return inTable(std::begin(foldedSymbols), std::end(foldedSymbols), symbol);
}

// The one symbol of a key at a level of a layout; NoSymbol when it has none
// or several.
xkb_keysym_t symbolAt(
    xkb_keymap *keymap, xkb_keycode_t keycode, xkb_layout_index_t layout, xkb_level_index_t level)
{
    const xkb_keysym_t *symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &symbols) != 1)
        return XKB_KEY_NoSymbol;
    return symbols[0];
}

// The first match of `pick` on the unshifted and then the shifted level of a
// key in a layout. Higher levels (AltGr) are extras the key's name does not
// come from.
template <typename Pick>
std::optional<int16_t> firstOnBaseLevels(
    xkb_keymap *keymap, xkb_keycode_t keycode, xkb_layout_index_t layout, Pick pick)
{
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, layout);
    for (xkb_level_index_t level = 0; level < levels && level < 2; ++level) {
        if (auto code = pick(symbolAt(keymap, keycode, layout, level)))
            return code;
    }
    return std::nullopt;
}

bool isLatinScript(char32_t c)
{
    return c < 0x250 // Basic Latin to Latin Extended-B
        || (c >= 0x1E00 && c < 0x1F00) // Latin Extended Additional
        || (c >= 0x2C60 && c < 0x2C80) // Latin Extended-C
        || (c >= 0xA720 && c < 0xA800); // Latin Extended-D
}

// Whether the key's unshifted symbol in the layout is a letter or digit of
// a script other than Latin.
bool typesOtherScript(xkb_keymap *keymap, xkb_keycode_t keycode, xkb_layout_index_t layout)
{
    return isOtherScriptCharacter(xkb_keysym_to_utf32(symbolAt(keymap, keycode, layout, 0)));
}

} // namespace

bool isOtherScriptCharacter(char32_t c)
{
    return c != 0 && !isLatinScript(c) && QChar::isLetterOrNumber(c);
}

std::optional<int16_t> virtualKeyOfKey(xkb_state *state, xkb_keycode_t keycode)
{
    xkb_keymap *keymap = xkb_state_get_keymap(state);
    const xkb_layout_index_t active = xkb_state_key_get_layout(state, keycode);
    if (active == XKB_LAYOUT_INVALID)
        return std::nullopt;

    const xkb_keysym_t typed = xkb_state_key_get_one_sym(state, keycode);
    if (typed >= XKB_KEY_KP_0 && typed <= XKB_KEY_KP_9)
        return vk::keypadDigit(int(typed - XKB_KEY_KP_0));
    if (auto code = inTable(std::begin(keypadKeys), std::end(keypadKeys), typed))
        return code;
    if (auto code = firstOnBaseLevels(keymap, keycode, active, letterOrDigit))
        return code;
    if (auto code = firstOnBaseLevels(keymap, keycode, active, foldedSymbol))
        return code;
    if (!typesOtherScript(keymap, keycode, active))
        return std::nullopt;

    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        if (layout == active)
            continue;
        if (auto code = firstOnBaseLevels(keymap, keycode, layout, letterOrDigit))
            return code;
    }
    return virtualKeyByUsPosition(keycode);
}

std::optional<int16_t> virtualKeyByUsPosition(uint32_t keycode)
{
    if (keycode == 20)
        return vk::Minus;
    if (keycode == 21)
        return vk::Plus;
    for (const PositionRow &row : usRows) {
        const std::string_view keys(row.keys);
        if (keycode >= row.firstKeycode && keycode - row.firstKeycode < keys.size())
            return int16_t(keys[keycode - row.firstKeycode]);
    }
    return std::nullopt;
}

} // namespace qtui
