#pragma once

#include "app/skin_settings.h"

#include <QDialog>
#include <QSlider>
#include <array>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tastoria {

class SkinEngineCalls;

// A slider that says when the left mouse button is released on it: the look is applied then,
// not at every position the drag passes.
class SkinSlider : public QSlider {
    Q_OBJECT

public:
    using QSlider::QSlider;

signals:
    void releasedByMouse();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The window "界面参数调整" (client area 333 × 506): three groups of sliders, "滑块条1" to
// "滑块条11", one per look value (skin_settings.h), and the button "更换程序皮肤".
//
// Every position change (mouse or keyboard) is written to its settings key at once. When the
// left mouse button is released on a slider, its group is applied to the engine with the
// positions read from the sliders: hue, saturation and brightness; the seven glass values; or
// the menu opacity. Keyboard changes are applied at the next release or the next application
// of all values.
//
// "界面语言" offers Chinese and every shipped translation, each named in its own language; a
// choice is saved at once ("初始化" / "界面语言") and takes effect at the next start, which a
// note says. Every text of the open windows keeps one language until then.
//
// "更换程序皮肤" asks for a skin file; a path without ".she" (any case, anywhere) is refused with
// a warning and changes nothing; otherwise it becomes "风格" and applySkin runs. GUI thread.
class InterfaceSettingsWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 333;
    static constexpr int ClientHeight = 506;

    // The skin-file question: the chosen file-system path, or none when cancelled.
    using ChooseSkinFile = std::function<std::optional<QString>(QWidget* parent)>;

    InterfaceSettingsWindow(SkinSettings settings, SkinEngineCalls& engine,
                            std::function<void()> applySkin, ChooseSkinFile chooseSkinFile,
                            QWidget* parent = nullptr);

    SkinSlider* slider(SkinValue which) const { return m_sliders[static_cast<std::size_t>(which)]; }

    // The program's question: an open dialog "请选择皮肤文件" in the program's skin folder, with
    // the user's own skin folder in its side bar, for "皮肤文件 (*.she)".
    static std::optional<QString> askForSkinFile(QWidget* parent);

private:
    void buildGroup(QVBoxLayout* layout, const QString& title,
                    std::initializer_list<std::pair<SkinValue, const char*>> rows);
    void buildLanguageRow(QVBoxLayout* layout);
    void chooseLanguage(const QString& code);
    void applyGroupOf(SkinValue which);
    void changeSkin();
    int position(SkinValue which) const { return slider(which)->value(); }

    SkinSettings m_settings;
    SkinEngineCalls& m_engine;
    std::function<void()> m_applySkin;
    ChooseSkinFile m_chooseSkinFile;
    std::array<SkinSlider*, kSkinValueCount> m_sliders{};
};

} // namespace tastoria
