#pragma once

#include <array>
#include <string>

namespace tastoria {

// The eleven look values of section "皮肤" of User.ini, in the order of the sliders "滑块条1" to
// "滑块条11" of the interface settings window.
enum class SkinValue {
    Hue,
    Saturation,
    Brightness,
    GlassTransparency,
    ShadowSize,
    ShadowSharpness,
    ShadowBrightness,
    GlassRed,
    GlassGreen,
    GlassBlue,
    MenuOpacity,
};

constexpr std::size_t kSkinValueCount = 11;

struct SkinValueKey {
    const char* key;  // UTF-8; stored as GBK
    int defaultValue; // when the key is missing or empty
    int maximum;      // the slider's range is 0..maximum
};

// Indexed by SkinValue.
constexpr std::array<SkinValueKey, kSkinValueCount> kSkinValueKeys = {{
    {"色调", 0, 180},
    {"饱和度", 0, 100},
    {"色度", 0, 100},
    {"Aero透明度", 120, 255},
    {"Aero阴影大小", 10, 18},
    {"Aero阴影锐度", 8, 12},
    {"Aero阴影亮度", 0, 255},
    {"Aero红", 0, 255},
    {"Aero绿", 0, 255},
    {"Aero蓝", 0, 255},
    {"菜单透明度", 255, 255},
}};

constexpr const SkinValueKey& skinValueKey(SkinValue value) {
    return kSkinValueKeys[static_cast<std::size_t>(value)];
}

// The skin settings in User.ini: read at the moment they are needed, written one key at once
// (no cache), so the file always holds the last values chosen.
class SkinSettings {
public:
    explicit SkinSettings(std::string userIni) : m_userIni(std::move(userIni)) {}

    // The stored value as a whole number (as C's atoi reads it), or its default.
    int value(SkinValue which) const;
    void setValue(SkinValue which, int value) const;

    // "风格": the chosen skin file (a file-system path); empty for the default skin.
    std::string style() const;
    void setStyle(const std::string& path) const;
    // Empties "风格"; a file that holds no skin name is left untouched (none is created).
    void clearStyle() const;

    const std::string& userIni() const { return m_userIni; }

private:
    std::string m_userIni;
};

// The skin folders, searched in this order: the shipped skins of the program directory, then the
// user's own in the data directory.
std::string programSkinFolder(); // resourcesDirectory() + "/skins"
std::string userSkinFolder();    // dataPath("skins")

// The default skin "aero.she": the program's, or the user's when only that one exists.
std::string defaultSkinFile();

} // namespace tastoria
