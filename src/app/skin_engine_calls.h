#pragma once

#include <string>

namespace tastoria {

// The five calls through which the program drives its skin engine. The engine draws every window
// with the attached skin; these calls choose the skin and tune it. Arguments are whole numbers in
// the ranges of the interface settings (see skin_settings.h); the engine clamps what lies
// outside. GUI thread only.
class SkinEngineCalls {
public:
    virtual ~SkinEngineCalls() = default;

    // Attaches the skin file at path (a file-system path). password is for enciphered skins and
    // is always empty here. Returns 0 when the skin is attached; any other value leaves the skin
    // attached before in place.
    virtual int attachEx(const std::string& path, const std::string& password) = 0;
    // 1 turns the glass look on, 0 off.
    virtual void setAero(int on) = 0;
    // Hue (0-180), saturation (0-100) and brightness (0-100) shifts of the skin's colours.
    virtual void adjustHsv(int hue, int saturation, int brightness) = 0;
    // Opacity of the menus, 0 (see-through) to 255 (opaque).
    virtual void setMenuAlpha(int alpha) = 0;
    // The glass: transparency (0-255), shadow brightness (0-255), sharpness (0-12) and size
    // (0-18), two reserved values (always 0) and the tint's red, green and blue (0-255).
    virtual void adjustAero(int transparency, int shadowBrightness, int shadowSharpness,
                            int shadowSize, int reserved1, int reserved2, int red, int green,
                            int blue) = 0;
};

} // namespace tastoria
