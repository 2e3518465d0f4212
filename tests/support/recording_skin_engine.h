/*
 * A test implementation of SkinEngineCalls that records each call as one line of text in calls, in
 * the order the calls arrive, so a test can compare the whole sequence at once. Its attachEx
 * reports success only for paths listed in accepted.
 */
#pragma once

#include "app/skin_engine_calls.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tastoria::test {

// Every call the engine gets, as one line of text; attachEx accepts only the paths in accepted.
class RecordingSkinEngine : public SkinEngineCalls {
public:
    // The attempt is recorded either way, with the password in brackets. The result is 0 for a
    // path in accepted and 1 for any other path.
    int attachEx(const std::string& path, const std::string& password) override {
        calls.push_back("attach " + path + " [" + password + "]");
        for (const std::string& good : accepted) {
            if (good == path) {
                return 0;
            }
        }
        return 1;
    }
    void setAero(int on) override { calls.push_back("aero " + std::to_string(on)); }
    void adjustHsv(int hue, int saturation, int brightness) override {
        // For example, adjustHsv(10, -5, 0) records "hsv 10,-5,0".
        calls.push_back("hsv " + join({hue, saturation, brightness}));
    }
    void setMenuAlpha(int alpha) override { calls.push_back("menu " + std::to_string(alpha)); }
    void adjustAero(int transparency, int shadowBrightness, int shadowSharpness, int shadowSize,
                    int reserved1, int reserved2, int red, int green, int blue) override {
        calls.push_back("glass " + join({transparency, shadowBrightness, shadowSharpness,
                                         shadowSize, reserved1, reserved2, red, green, blue}));
    }

    // Joins the values with commas and no spaces; an empty list gives an empty string.
    static std::string join(std::initializer_list<int> values) {
        std::string text;
        for (int value : values) {
            text += (text.empty() ? "" : ",") + std::to_string(value);
        }
        return text;
    }

    // The test fills this before the calls; attachEx reads it on every call.
    std::vector<std::string> accepted;
    std::vector<std::string> calls;
};

} // namespace tastoria::test
