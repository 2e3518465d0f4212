/*
 * Runs the main window's update check and download. The constructor finds the controls by object
 * name, wires the timers, the menu command and the tab click, and builds the check and download
 * engines only when an update server is configured. The engines report from their workers; every
 * callback reposts itself to this object's thread, where showResult leads to offerUpdate and the
 * download, then to showProgress and downloadEnded, and finally to handOver or refuse.
 * m_commandBusy and m_downloading carry state between these steps, and each posted handler first
 * checks m_state.quitting.
 */
#include "ui/update/update_controls.h"

#include "app/app_state.h"
#include "base/notifier.h"
#include "base/paths.h"
#include "net/service_addresses.h"
#include "net/update_note.h"
#include "ui/frame/data_folder.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/frame/message_box.h"
#include "ui/update/signature_texts.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

namespace tastoria {
namespace {

// The captions used to look the command up; checkCommand asserts the lookup succeeds, so they must
// match the texts of the window's menu.
const QString kFunctionMenu = QStringLiteral("V&.功能");
const QString kCheckItem = QStringLiteral("&F.检测更新");

// The design's texts break lines with CR LF; the widgets want LF alone.
QString shownText(const std::string& gbkText) {
    QString text = engineText(gbkText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QAction& checkCommand(const MainWindow& window) {
    QAction* action = window.menus().action(kFunctionMenu, kCheckItem);
    Q_ASSERT(action != nullptr);
    return *action;
}

// Empty when no update address is configured, and the constructor then builds neither engine.
std::string updateServer(const AppState& state) {
    return serviceAddress(NetworkService::Updates, state.userIni,
                          resourcesDirectory() + "/services.ini");
}

} // namespace

UpdateControls::UpdateControls(MainWindow& window, AppState& state, std::function<void()> shutdown,
                               std::function<void(BannerLinks)> bannerLinks)
    : m_window(window), m_state(state),
      m_status(window.builtControl<QLabel>(QStringLiteral("标签19"))),
      m_progressText(window.builtControl<QLabel>(QStringLiteral("标签20"))),
      m_progress(window.builtControl<QProgressBar>(QStringLiteral("进度条2"))),
      m_tabs(window.builtControl<QTabWidget>(QStringLiteral("选择夹1"))),
      m_command(checkCommand(window)), m_animation(new QTimer(this)), m_exitDelay(new QTimer(this)),
      m_shutdown(std::move(shutdown)), m_bannerLinks(std::move(bannerLinks)),
      m_dataFolder(dataFolderOf(state)),
      m_keysFolder(releaseKeysFolder(state.programFolder + "/resources")) {
    m_animation->setObjectName(QStringLiteral("时钟1"));
    m_animation->setInterval(kAnimationMs);
    connect(m_animation, &QTimer::timeout, this, &UpdateControls::animate);
    m_exitDelay->setObjectName(QStringLiteral("升级"));
    m_exitDelay->setInterval(kExitDelayMs);
    m_exitDelay->setSingleShot(true);
    // The exit timer is single-shot, so the shutdown runs at most once per start, and only if a
    // shutdown function was given.
    connect(m_exitDelay, &QTimer::timeout, this, [this] {
        if (m_shutdown) {
            m_shutdown();
        }
    });
    // The item is hidden, and Qt keeps a hidden item disabled: the command keeps its own state.
    connect(&m_command, &QAction::triggered, this, [this] {
        if (!m_commandBusy) {
            checkForUpdate();
        }
    });
    // A tab click starts a check only while the progress caption is hidden; once a download has
    // shown its progress, clicking the tab leaves that progress on screen.
    connect(&m_tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == kUpdateTab && m_progressText.isHidden()) {
            checkForUpdate();
        }
    });
    if (const std::string server = updateServer(state); !server.empty()) {
        // Both engines are built together, so wherever m_check exists, m_download exists too.
        m_check = std::make_unique<UpdateCheck>(state.http, server, m_dataFolder + "/Update.ini");
        m_download = std::make_unique<UpdateDownload>(state.http, m_dataFolder, m_keysFolder);
    }
}

UpdateControls::~UpdateControls() {
    stop();
}

// No check starts while the archive is being downloaded or the program is handing over.
void UpdateControls::checkForUpdate() {
    if (!m_check || m_state.quitting || m_downloading) {
        return;
    }
    setCommandEnabled(false);
    m_animation->start();
    // The callback runs on the check's worker; posting it queued makes showResult run on this
    // object's thread, with the result moved into the posted call.
    m_check->start([this](UpdateCheckResult result) {
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { showResult(result); }, Qt::QueuedConnection);
    });
}

// Stops both timers first, so that neither the animation nor a pending shutdown fires while the
// engines are being stopped.
void UpdateControls::stop() {
    m_animation->stop();
    m_exitDelay->stop();
    if (m_check) {
        m_check->stop();
    }
    if (m_download) {
        m_download->stop();
    }
}

void UpdateControls::setCommandEnabled(bool enabled) {
    m_commandBusy = !enabled;
    m_command.setEnabled(enabled);
}

void UpdateControls::animate() {
    // The text switches between two frames on each tick, so with kAnimationMs at 80 one full cycle
    // takes 160 ms.
    m_status.setText(m_phase ? tr("卐 程序正在检测更新，请稍候......")
                             : tr("卍 程序正在检测更新，请稍候..."));
    m_phase = !m_phase;
}

void UpdateControls::showResult(const UpdateCheckResult& result) {
    if (m_state.quitting) {
        return;
    }
    m_animation->stop();
    // Banner links are passed on for every outcome, a failed check included, and before any box is
    // shown.
    if (result.bannerLinks && m_bannerLinks) {
        m_bannerLinks(*result.bannerLinks);
    }
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::Failed:
        tellUser(&m_window, QMessageBox::Warning, tr("警告"),
                 tr("联接服务器失败，请检查网络或与软件作者联系！    "));
        break;
    case UpdateCheckResult::Outcome::Newer:
        offerUpdate(result);
        break;
    case UpdateCheckResult::Outcome::NotNewer:
        m_status.setText(tr("感谢您使用检测更新功能，您目前使用的已经是最新版本程序！"));
        if (result.showNotNewerBox) {
            tellUser(&m_window, QMessageBox::Information, tr("提示"),
                     tr("感谢您使用检测更新功能，您目前使用的已经是最新版本程序！    "));
        }
        break;
    }
    // The command is enabled again before checkShown is emitted, so whatever handles that signal
    // already finds the command usable.
    setCommandEnabled(true);
    emit checkShown();
}

void UpdateControls::offerUpdate(const UpdateCheckResult& result) {
    const QString offered = tr("发现本程序已作了更新，最新版本号:") + fromGbk(result.version);
    m_status.setText(offered);
    // A program folder that trusts no key would refuse every archive: it asks nothing. (An
    // installed program is told below that its package manager updates it.)
    const bool portable = isWritablePortableLayout(m_state.programFolder);
    // The keys are read again on each offer. When none are found, the user is told the version and
    // the refusal, and nothing is downloaded.
    if (portable && TrustedReleaseKeys::load(m_keysFolder).empty()) {
        tellUser(&m_window, QMessageBox::Information, tr("提示"),
                 offered + QStringLiteral("\n") +
                     signatureRefusalText(SignatureCheck(SignatureVerdict::NoTrustedKeys)));
        return;
    }
    const auto answer =
        askUser(&m_window, QMessageBox::Information, tr("询问"),
                offered + tr("\n请问是否立即更新？    "), QMessageBox::Yes | QMessageBox::No);
    // Any answer other than Yes, including closing the box, ends the offer with the version left
    // in the caption.
    if (answer != QMessageBox::Yes) {
        return;
    }
    if (!portable) {
        tellUser(&m_window, QMessageBox::Information, tr("提示"),
                 tr("本程序是由系统的软件包安装的，不能在这里直接更新；"
                    "请用系统的软件包管理器（如 apt）更新到最新版本。"));
        return;
    }
    if (m_downloading) {
        return; // an earlier Yes is downloading the archive already
    }
    // An empty address is refused without a download.
    if (result.archiveUrl.empty()) {
        refuse(tr("更新页给出的下载地址既不在更新服务器上，也不是 https:// 地址，没有下载。"));
        return;
    }
    m_status.setText(tr("正在更新数据，请稍候... ..."));
    // The flag is set before the download starts, so a second Yes or a new check arriving
    // meanwhile is turned away.
    m_downloading = true;
    // m_download exists here because this offer comes from a check result, and the check exists
    // only alongside the download.
    m_download->start(
        result.archiveUrl,
        [this](std::int64_t total, std::int64_t received, int percent, int speed) {
            QMetaObject::invokeMethod(
                this,
                [this, total, received, percent, speed] {
                    showProgress(total, received, percent, speed);
                },
                Qt::QueuedConnection);
        },
        [this](UpdateDownloadResult downloaded) {
            QMetaObject::invokeMethod(
                this, [this, downloaded = std::move(downloaded)] { downloadEnded(downloaded); },
                Qt::QueuedConnection);
        });
}

void UpdateControls::showProgress(std::int64_t total, std::int64_t received, int percent,
                                  int speed) {
    if (m_state.quitting) {
        return;
    }
    m_progress.show();
    m_progressText.show();
    // The percent value drives the bar; the caption comes from updateProgressCaption, with its CR
    // LF line breaks turned into LF.
    m_progressText.setText(shownText(updateProgressCaption(total, received, percent, speed)));
    m_progress.setValue(percent);
}

// The archive is handed over only once it is whole and signed by a trusted key.
void UpdateControls::downloadEnded(const UpdateDownloadResult& result) {
    if (m_state.quitting) {
        return;
    }
    switch (result.outcome) {
    case UpdateDownloadResult::Outcome::Ready:
        // The completion box comes first; the updater is started only after tellUser returns.
        tellUser(&m_window, QMessageBox::Warning, tr("Tastoria软件"),
                 tr("文件更新完毕，程序需要退出进行数据替换！"));
        handOver();
        return;
    case UpdateDownloadResult::Outcome::Failed:
        refuse(tr("更新文件没有完整下载，程序没有任何改动。"));
        return;
    case UpdateDownloadResult::Outcome::Refused:
        // The refusal names the signature check's finding, through the same sentences the updater
        // uses.
        refuse(tr("更新被拒绝，程序没有任何改动：%1").arg(signatureRefusalText(result.signature)));
        return;
    }
}

void UpdateControls::refuse(const QString& text) {
    // Clearing the flag lets a later check, and a later Yes, start again.
    m_downloading = false;
    m_status.setText(text);
    tellUser(&m_window, QMessageBox::Warning, tr("提示"), text);
}

// The updater is started without waiting for it; the program then shuts down so that the
// updater may replace it. When it cannot be started the program stays and says so.
void UpdateControls::handOver() {
    QStringList arguments;
    // Each word of the base caption is converted from GBK and becomes one argument of the updater.
    for (const std::string& word : updaterArguments(m_state.baseCaption)) {
        arguments.append(fromGbk(word));
    }
    // decodeName turns the 8-bit program folder path into a QString file name.
    const QString program = QFile::decodeName((m_state.programFolder + "/tastoria-update").c_str());
    const bool started = QProcess::startDetached(program, arguments);
    if (started) {
        // The shutdown follows kExitDelayMs (100 ms) later, through the exit timer's handler.
        m_exitDelay->start();
    } else {
        refuse(tr("无法启动升级程序 %1，程序没有任何改动。").arg(program));
    }
    // Emitted whether or not the updater started; on failure, refuse has already shown its box.
    emit updaterStarted(started);
}

void UpdateControls::showUpdaterNote(Notifier& notifier) {
    const std::optional<UpdateNote> note = UpdateNote::take(m_dataFolder);
    // Without a note there is nothing to show.
    if (!note) {
        return;
    }
    if (note->updated) {
        // The notifier gets the message as it stands, while the box below shows it with CR LF line
        // breaks turned into LF.
        notifier.show(note->message, 1);
    } else {
        tellUser(&m_window, QMessageBox::Warning, tr("提示"), shownText(note->message));
    }
}

} // namespace tastoria
