/*
 * Decodes 8-bit metafile text by mapping the font's character set number to a codec name and
 * running Qt's decoder for it. Symbol faces bypass that mapping, and Latin-1 is the fallback
 * whenever no codec can be used.
 */
#include "text_decoding.h"

#include "symbol_fonts.h"

#include <QStringDecoder>

namespace pictures::metafile {

namespace {

const char *codePageName(std::uint8_t charSet)
{
    switch (charSet) {
    case 0: // ANSI_CHARSET
    case 1: // DEFAULT_CHARSET
        return "windows-1252";
    case 77: // MAC_CHARSET
        return "macintosh";
    case 128: // SHIFTJIS_CHARSET
        return "Shift_JIS";
    case 129: // HANGUL_CHARSET
        return "windows-949";
    case 130: // JOHAB_CHARSET
        return "Johab";
    case 134: // GB2312_CHARSET
        return "GBK";
    case 136: // CHINESEBIG5_CHARSET
        return "Big5";
    case 161: // GREEK_CHARSET
        return "windows-1253";
    case 162: // TURKISH_CHARSET
        return "windows-1254";
    case 163: // VIETNAMESE_CHARSET
        return "windows-1258";
    case 177: // HEBREW_CHARSET
        return "windows-1255";
    case 178: // ARABIC_CHARSET
        return "windows-1256";
    case 186: // BALTIC_CHARSET
        return "windows-1257";
    case 204: // RUSSIAN_CHARSET
        return "windows-1251";
    case 222: // THAI_CHARSET
        return "windows-874";
    case 238: // EASTEUROPE_CHARSET
        return "windows-1250";
    case 255: // OEM_CHARSET
        return "IBM437";
    // Null sends the caller to its Latin-1 fallback.
    default:
        return nullptr;
    }
}

} // namespace

bool isMultiByteCharSet(std::uint8_t charSet)
{
    // These are the sets given double-byte code pages in codePageName(); keep the two lists in
    // step.
    return charSet == 128 || charSet == 129 || charSet == 130 || charSet == 134 || charSet == 136;
}

QString decodeCharSetText(const QByteArray &bytes, std::uint8_t charSet)
{
    if (const char *name = codePageName(charSet)) {
        QStringDecoder decoder(name);
        // Which codecs exist depends on the Qt build, so a known name may still give no decoder.
        // Byte 0xCF in set 204 becomes U+041F through windows-1251, but U+00CF through the
        // fallback.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

QString decodeFontText(const QByteArray &bytes, std::uint8_t charSet, const QString &face)
{
    // Tested before the character set, which a symbol face overrides. Latin-1 turns each byte into
    // the character of the same value, the 0x20 to 0xFF codes symbolText() takes.
    if (symbolFontNamed(face) != SymbolFont::None)
        return QString::fromLatin1(bytes);
    return decodeCharSetText(bytes, charSet);
}

} // namespace pictures::metafile
