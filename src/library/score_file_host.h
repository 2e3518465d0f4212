#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// The main window as the score files see it: the score edit box "曲谱编辑框", the speed box
// "速度", the window caption, the library tabs "选择夹1", the auto-play toggle, the file dialogs,
// the save window "作者昵称及难度分类设置" and message boxes. Text is GBK; paths are file-system
// paths. The Qt window implements it; the tests implement it with a recording fake.
//
// Thread safety: called on the GUI thread only. The dialogs and message boxes are modal and
// return when the user has closed them.
class ScoreFileHost {
public:
    enum class MessageIcon { None, Warning };

    virtual ~ScoreFileHost() = default;

    virtual std::string editorText() const = 0;
    virtual void setEditorText(std::string text) = 0;
    // Puts the box into read-only input mode, as auto-play does.
    virtual void lockEditor() = 0;

    virtual std::string speedText() const = 0;
    virtual void setSpeedText(std::string text) = 0;

    virtual void setCaption(std::string caption) = 0;

    // True while the auto-play item reads "&P.停止演奏"; stopAutoPlay runs its toggle.
    virtual bool isAutoPlaying() const = 0;
    virtual void stopAutoPlay() = 0;

    // Hides the library tabs, so that the score box shows.
    virtual void collapseLibrary() = 0;

    // The open dialog "载入曲谱文件" and the save dialog "曲谱存档", both for "曲谱文件|*.vkb"
    // with the extension ".vkb" added to a name without one. Nothing when cancelled.
    virtual std::optional<std::string> chooseFileToOpen() = 0;
    virtual std::optional<std::string> chooseFileToSave() = 0;

    // The save window, modal. It shows nickname in its edit box and copies every change of the
    // box into nickname; its four category buttons start with "普通单音" checked, and a click on
    // one, or confirming, sets category to the caption of the checked one. "确认" then calls
    // confirm (which may show a message box over the window) and closes the window; "取消" only
    // closes it.
    virtual void runSaveWindow(std::string& nickname, std::string& category,
                               const std::function<void()>& confirm) = 0;

    // A message box with an OK button; detail, when not empty, is offered behind the box's
    // details button.
    virtual void showMessage(std::string_view text, std::string_view title, MessageIcon icon,
                             std::string_view detail) = 0;
};

} // namespace tastoria
