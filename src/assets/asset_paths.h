#pragma once

// Resource paths of the windows' pictures (packed by src/assets/CMakeLists.txt).
namespace assets {

inline constexpr const char *windowIcon = ":/assets/window.ico"; // Form1's icon, Ico
inline constexpr const char *applyZoom = ":/assets/command6.ico"; // Command6
inline constexpr const char *fitToggle = ":/assets/fit.gif"; // fit
inline constexpr const char *percentToggle = ":/assets/proc.gif"; // proc
inline constexpr const char *helpButton = ":/assets/spravka.gif"; // Spravka
inline constexpr const char *captionKeys = ":/assets/x11.gif"; // x11: maximize key
inline constexpr const char *captionKeysRestore = ":/assets/x12.gif"; // x12: restore key
inline constexpr const char *toolbarStripe = ":/assets/polosa.jpg"; // Polosa
inline constexpr const char *toolbarTab = ":/assets/image2.gif"; // Image2
inline constexpr const char *splash = ":/assets/x13.gif"; // X13
inline constexpr const char *helpFooter = ":/assets/help.gif"; // Form2's Image1

} // namespace assets
