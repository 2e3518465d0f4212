#pragma once

#include "library/score_upload.h"

#include <QObject>

class QLabel;
class QProgressBar;

namespace tastoria {

class MainWindow;

// The upload page's progress bar "进度条1", status label "标签17" and message boxes, as the
// upload tells them from its worker: every change is posted to the GUI thread and applied there
// in order.
class UploadPage : public QObject, public UploadHost {
    Q_OBJECT

public:
    explicit UploadPage(MainWindow& window);

    void setProgress(int value) override;
    void setStatus(std::string text) override;
    void showMessage(UploadMessage message) override;

private:
    MainWindow& m_window;
    QProgressBar& m_progress;
    QLabel& m_status;
};

} // namespace tastoria
