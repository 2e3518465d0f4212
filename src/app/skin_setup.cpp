/*
 * Attaches the stored skin and applies the stored look values through the SkinEngineCalls
 * interface. SkinSettings supplies the skin path and the eleven values, read afresh on each call.
 * applySkin ends by calling applySkinAdjustments, so the values are applied to whichever skin got
 * attached. The optional callback reshapes pictures last, after the engine has the new colours.
 */
#include "app/skin_setup.h"

#include "text/file_bytes.h"

namespace tastoria {

SkinSetup::SkinSetup(SkinEngineCalls& engine, SkinSettings settings, std::string defaultSkin,
                     std::function<void()> reshapePictures)
    : m_engine(engine), m_settings(std::move(settings)), m_defaultSkin(std::move(defaultSkin)),
      m_reshapePictures(std::move(reshapePictures)) {}

void SkinSetup::applySkin() {
    const std::string path = m_settings.style();
    // An empty or missing style path fails fileExists, so the engine is never asked for it. A file
    // the engine refuses (a result other than 0) takes the same fallback path.
    if (!(fileExists(path) && m_engine.attachEx(path, {}) == 0)) {
        m_settings.clearStyle();
        // The default skin's own result is not looked at: without it the program keeps the look
        // it had, which is still usable.
        m_engine.attachEx(m_defaultSkin, {});
    }
    // The glass is turned on whichever skin was attached, and before the adjustments that tune it.
    m_engine.setAero(1);
    applySkinAdjustments();
}

void SkinSetup::applySkinAdjustments() {
    // Each value is read from the ini at call time, so a value just written by a slider takes
    // effect on the next call without any reload.
    auto value = [this](SkinValue which) {
        return m_settings.value(which);
    };
    m_engine.adjustHsv(value(SkinValue::Hue), value(SkinValue::Saturation),
                       value(SkinValue::Brightness));
    m_engine.setMenuAlpha(value(SkinValue::MenuOpacity));
    // The argument order follows adjustAero and not SkinValue order: transparency, then shadow
    // brightness, then sharpness, then size. The two reserved arguments are fixed at 0.
    m_engine.adjustAero(value(SkinValue::GlassTransparency), value(SkinValue::ShadowBrightness),
                        value(SkinValue::ShadowSharpness), value(SkinValue::ShadowSize), 0, 0,
                        value(SkinValue::GlassRed), value(SkinValue::GlassGreen),
                        value(SkinValue::GlassBlue));
    if (m_reshapePictures) {
        m_reshapePictures();
    }
}

} // namespace tastoria
