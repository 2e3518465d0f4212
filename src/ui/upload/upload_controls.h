#pragma once

#include "ui/upload/upload_page.h"

#include <QObject>
#include <string>
#include <thread>
#include <vector>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tastoria {

struct AppState;
class MainWindow;
class QtPlayerHost;
class ScoreFile;

// The upload page ("曲谱上传" of "选择夹1"): the score's name "编辑框1" and the author's nickname
// "编辑框2", each held to its byte limit in GBK as it is typed (10 Chinese characters fill the
// name box); the four category buttons "单选框1" … "单选框4", the first checked one giving the
// category; and the button "按钮1", which uploads the score of the score box: the page's checks
// and the file's building on the GUI thread, the server's checks and the upload on a worker,
// the button disabled until it ends. The score server is the one User.ini names at that moment;
// without one the button says so and sends nothing.
//
// GUI thread. stop() waits for a running upload (shutdown ends its requests first).
class UploadControls : public QObject {
    Q_OBJECT

public:
    UploadControls(MainWindow& window, AppState& state, QtPlayerHost& playerHost,
                   ScoreFile& scoreFile);
    ~UploadControls() override;

    void stop();

private:
    void upload();
    void uploadEnded();
    std::string checkedCategory();

    AppState& m_state;
    QtPlayerHost& m_playerHost;
    ScoreFile& m_scoreFile;
    QLineEdit& m_name;
    QLineEdit& m_author;
    QPushButton& m_button;
    std::vector<QRadioButton*> m_categories;
    UploadPage m_page;
    std::thread m_worker;
};

} // namespace tastoria
