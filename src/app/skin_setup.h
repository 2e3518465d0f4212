#pragma once

#include "app/skin_engine_calls.h"
#include "app/skin_settings.h"

#include <functional>
#include <string>

namespace tastoria {

// Attaches the stored skin and applies the stored look values to the skin engine.
//
// applySkin: the skin named by "风格" when that file exists and the engine takes it; otherwise
// the default skin, and "风格" is cleared without a message. Then the glass is turned on and
// applySkinAdjustments runs. Called at the main window's creation and after a skin is chosen.
//
// applySkinAdjustments: hue, saturation and brightness, the menu opacity and the glass values,
// each read from the settings with its default, then the decorative pictures are reshaped so
// their background stays see-through. Called by applySkin, at the first activation and after a
// score file has loaded.
//
// GUI thread only.
class SkinSetup {
public:
    // defaultSkin: the file attached when the stored one is missing or refused.
    // reshapePictures: runs after every application of the values.
    SkinSetup(SkinEngineCalls& engine, SkinSettings settings, std::string defaultSkin,
              std::function<void()> reshapePictures);

    void applySkin();
    void applySkinAdjustments();

    const SkinSettings& settings() const { return m_settings; }

private:
    SkinEngineCalls& m_engine;
    SkinSettings m_settings;
    std::string m_defaultSkin;
    std::function<void()> m_reshapePictures;
};

} // namespace tastoria
