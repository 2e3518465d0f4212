#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tastoria {

class MainWindow;

// What the main window shows of the live keyboard, written as text to a file, for end-to-end
// tests and scripts that have no screenshots to look at. Off unless TASTORIA_STATE_FILE names the
// file. The file is replaced whole (never seen half-written) after first activation and after
// every repaint of the keyboard; it holds UTF-8 lines "name: value":
//
//   first-activation: done
//   lit-labels: 按键65 标签68        (lit labels of the keyboard picture, by design name)
//   lit-strip: 36 48                 (lit piano-strip keys, by note)
//   延音: 关闭   八度: 无操作   踏板: 无操作   标签6: C   标签8: 80   定义: 软件定义
//   设备列表: 0   乐器列表: 0          (selected positions)
//
// The values are read from the widgets, so the file shows what a user would see.
class StateReport : public QObject {
    Q_OBJECT

public:
    static std::unique_ptr<StateReport> fromEnvironment(const MainWindow& window);

    StateReport(const MainWindow& window, QString path);

    void firstActivationDone();
    void write();

    // The report's text as write() puts it in the file.
    QString text() const;

private:
    const MainWindow& m_window;
    QString m_path;
    bool m_firstActivationDone = false;
};

} // namespace tastoria
