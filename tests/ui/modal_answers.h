#pragma once

// Answers the modal windows the program opens while a test runs: message boxes with the buttons
// the test gives, file dialogs with its paths, the font dialog with its font and colour.
// Header-only: the UI test program globs *_test.cpp files.

#include "program_fixture.h"
#include "ui/score/box_font_dialog.h"
#include "ui/score/midi_track_dialog.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontDialog>
#include <deque>
#include <ostream>

namespace tastoria::test {

struct AnsweredMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

    bool operator==(const AnsweredMessage& other) const {
        return title == other.title && text == other.text && icon == other.icon &&
               buttons == other.buttons;
    }
};

inline void PrintTo(const AnsweredMessage& message, std::ostream* out) {
    *out << "{" << message.title.toStdString() << ", \"" << message.text.toStdString()
         << "\", icon " << message.icon << ", buttons 0x" << std::hex << message.buttons.toInt()
         << std::dec << "}";
}

class ModalAnswers : public QObject {
public:
    // Answers on the GUI thread from now on, every few milliseconds, until destroyed.
    ModalAnswers() {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::answer);
        m_timer.start(5);
    }

    // The button to press in each of the next message boxes; with none left, Cancel, No or OK,
    // the first the box has.
    std::deque<QMessageBox::StandardButton> buttons;
    // The path to choose in each of the next file dialogs; with none left, the dialog is cancelled.
    std::deque<QString> paths;
    // What the next font dialog takes before OK; none cancels it.
    std::optional<std::pair<QFont, QColor>> font;

    // The parts checked when each track dialog ("选择音轨") was accepted as it opened.
    std::vector<std::vector<int>> trackChoices;

    std::vector<AnsweredMessage> messages;
    std::vector<QString> dialogTitles;
    QFont fontShown;
    QColor colourShown;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(
                {box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            QAbstractButton* button = nullptr;
            if (!buttons.empty()) {
                button = box->button(buttons.front());
                buttons.pop_front();
            }
            for (auto escape : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
                if (button == nullptr) {
                    button = box->button(escape);
                }
            }
            button->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialogTitles.push_back(dialog->windowTitle());
            if (paths.empty()) {
                dialog->reject();
                return;
            }
            const QString path = paths.front();
            paths.pop_front();
            acceptFileDialog(dialog, path);
        } else if (auto* tracks = qobject_cast<MidiTrackDialog*>(modal)) {
            trackChoices.push_back(tracks->checkedParts());
            tracks->accept();
        } else if (auto* fontDialog = qobject_cast<BoxFontDialog*>(modal)) {
            fontShown = fontDialog->chosenFont();
            colourShown = fontDialog->chosenColour();
            if (!font) {
                fontDialog->reject();
                return;
            }
            fontDialog->findChild<QFontDialog*>()->setCurrentFont(font->first);
            fontDialog->setChosenColour(font->second);
            fontDialog->accept();
        }
    }

    QTimer m_timer;
};

} // namespace tastoria::test
