#include "ui/upload/upload_controls.h"

#include "app/app_state.h"
#include "library/score_file.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/library/library_controls.h"
#include "ui/score/qt_player_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace tastoria {
namespace {

// Keeps a line edit within limit bytes of GBK: what was just typed or pasted is cut back from
// its end, at the cursor, until the text fits.
void holdToGbkBytes(QLineEdit& edit, std::size_t limit) {
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit, limit](QString text) {
        int cursor = edit.cursorPosition();
        if (toGbk(text).size() <= limit) {
            return;
        }
        while (toGbk(text).size() > limit && !text.isEmpty()) {
            const int at = cursor > 0 ? cursor - 1 : static_cast<int>(text.size()) - 1;
            const int length = at > 0 && text.at(at).isLowSurrogate() ? 2 : 1;
            text.remove(at - length + 1, length);
            cursor = std::max(0, at - length + 1);
        }
        edit.setText(text);
        edit.setCursorPosition(cursor);
    });
}

} // namespace

UploadControls::UploadControls(MainWindow& window, AppState& state, QtPlayerHost& playerHost,
                               ScoreFile& scoreFile)
    : m_state(state), m_playerHost(playerHost), m_scoreFile(scoreFile),
      m_name(window.builtControl<QLineEdit>(QStringLiteral("编辑框1"))),
      m_author(window.builtControl<QLineEdit>(QStringLiteral("编辑框2"))),
      m_button(window.builtControl<QPushButton>(QStringLiteral("按钮1"))), m_page(window) {
    holdToGbkBytes(m_name, ScoreUpload::kNameLimit);
    holdToGbkBytes(m_author, ScoreUpload::kAuthorLimit);
    for (int i = 1; i <= 4; ++i) {
        m_categories.push_back(
            &window.builtControl<QRadioButton>(QStringLiteral("单选框") + QString::number(i)));
    }
    connect(&m_button, &QPushButton::clicked, this, &UploadControls::upload);
}

UploadControls::~UploadControls() {
    stop();
}

void UploadControls::stop() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

// The buttons are examined in order; the first checked one is the category and the others are
// unchecked (the group keeps one checked already). The category goes to the server in the score
// file's own words, whatever language the buttons speak.
std::string UploadControls::checkedCategory() {
    std::string category;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        QRadioButton* button = m_categories[i];
        if (category.empty() && button->isChecked()) {
            category = i < ScoreFile::categories().size() ? ScoreFile::categories()[i]
                                                          : toGbk(button->text());
        } else {
            button->setChecked(false);
        }
    }
    return category;
}

void UploadControls::upload() {
    m_button.setEnabled(false);
    UploadRequest request{m_playerHost.editorText(), toGbk(m_name.text()), toGbk(m_author.text()),
                          checkedCategory()};
    auto upload = std::make_shared<ScoreUpload>(
        m_page, LibraryControls::scoreServerAccess(m_state).connect());
    if (!upload->check(request)) {
        m_button.setEnabled(true);
        return;
    }
    upload->startBuilding();
    BuiltScoreFile file = m_scoreFile.build(request.author, request.category);
    stop();
    m_worker = std::thread([this, upload, request = std::move(request), file = std::move(file)] {
        upload->send(request, file);
        QMetaObject::invokeMethod(this, &UploadControls::uploadEnded, Qt::QueuedConnection);
    });
}

void UploadControls::uploadEnded() {
    m_button.setEnabled(true);
}

} // namespace tastoria
