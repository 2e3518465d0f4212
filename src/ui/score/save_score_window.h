#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>

class QLineEdit;
class QRadioButton;

namespace tastoria {

// The save window "作者昵称及难度分类设置": the author's nickname in "编辑框1" and the
// difficulty category as four radio buttons "单选框1" … "单选框4" in the group "难度分类",
// confirmed with "按钮1" "确认" or dismissed with "按钮2" "取消". Its client area is 277 × 127.
//
// It works on the caller's nickname and category (GBK) while it is open: every change of the
// edit box goes into nickname, and a click on a category button, or confirming, runs the category
// update (the first checked button, in order, gives category its caption). "确认" then calls
// confirm and closes the window. GUI thread.
class SaveScoreWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 277;
    static constexpr int ClientHeight = 127;

    SaveScoreWindow(QWidget* parent, std::string& nickname, std::string& category,
                    std::function<void()> confirm);

private:
    void updateCategory();
    void confirmSave();

    std::string& m_nickname;
    std::string& m_category;
    std::function<void()> m_confirm;
    QLineEdit* m_nicknameBox = nullptr;
    std::array<QRadioButton*, 4> m_categoryButtons{};
};

} // namespace tastoria
