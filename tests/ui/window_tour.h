#pragma once

// A walk through every window a user can open in the running program: every item of every menu
// (the popup menus included) and every push or tool button of every window it reaches, on every
// page of its tab widgets, is used once, and each window and dialog that shows on the way is
// handed to a visitor, every page of its tab widgets in turn, before it is closed again. Message
// boxes are answered with Cancel, No or OK and other modal dialogs are cancelled, so nothing is
// chosen; Qt's own dialogs (files, fonts, colours, input, messages) are looked at, not used. An
// open-file dialog is answered with a file of the fixture folder that its filter takes, when
// there is one, so that the windows that follow a chosen file (a MIDI file's parts) are walked
// too; otherwise it is cancelled.
// Header-only: the UI test program globs *_test.cpp files.

#include "ui/frame/main_window.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace tastoria::test {

class WindowTour {
public:
    using Visitor = std::function<void(QWidget* window)>;

    // skippedItems: the design texts of menu items that are not to be used (those that end the
    // program). fixtures: the folder of the files open-file dialogs are answered with.
    WindowTour(MainWindow& window, QStringList skippedItems, QString fixtures, Visitor visit)
        : m_window(window), m_skippedItems(std::move(skippedItems)),
          m_fixtures(std::move(fixtures)), m_visit(std::move(visit)) {}

    void run() {
        visitPages(&m_window);
        exploreButtons(&m_window, {});
        m_visit(&m_window);
        for (const QString& title : m_window.menus().titles()) {
            exploreMenu(m_window.menus().menu(title));
        }
    }

    // The titles of the windows visited, once each.
    const QSet<QString>& windowsSeen() const { return m_windowsSeen; }

    // Shows each page of every tab widget of window in turn and visits it.
    void visitPages(QWidget* window) {
        m_windowsSeen.insert(window->windowTitle());
        settle();
        m_visit(window);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) {
                continue;
            }
            const int shown = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page) {
                if (page != shown && tabs->isTabEnabled(page) && tabs->isTabVisible(page)) {
                    tabs->setCurrentIndex(page);
                    settle();
                    m_visit(window);
                }
            }
            tabs->setCurrentIndex(shown);
        }
    }

private:
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Menus fill and enable their items as they open; so does this walk.
    void exploreMenu(QMenu* menu) {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) {
                continue;
            }
            if (action->menu() != nullptr) {
                exploreMenu(action->menu());
            } else if (!m_skippedItems.contains(action->text())) {
                use([action] { action->trigger(); });
            }
        }
        emit menu->aboutToHide();
    }

    static QList<QWidget*> shownWindows() {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && qobject_cast<QMenu*>(widget) == nullptr &&
                widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup) {
                windows.append(widget);
            }
        }
        return windows;
    }

    static QString nameOf(const QAbstractButton* button) {
        return button->objectName() + u'|' + button->text();
    }

    // The push and tool buttons that are commands of ours: captioned or named by us (not Qt's
    // inner ones, such as a tab bar's arrows), shown, enabled, and not a dialog's answer.
    static QList<QAbstractButton*> buttonsOf(QWidget* window) {
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            const bool command = qobject_cast<QPushButton*>(button) != nullptr ||
                                 qobject_cast<QToolButton*>(button) != nullptr;
            const bool ours = !button->text().isEmpty() ||
                              (!button->objectName().isEmpty() &&
                               !button->objectName().startsWith(QStringLiteral("qt_")));
            if (command && ours && button->window() == window && button->isVisible() &&
                button->isEnabled() &&
                qobject_cast<QDialogButtonBox*>(button->parentWidget()) == nullptr) {
                buttons.append(button);
            }
        }
        return buttons;
    }

    // Clicks each button of window once, on every page of its tab widgets; when a click closes
    // the window, reopen() (if given) brings it back for the next button.
    void exploreButtons(QWidget* window, const std::function<QWidget*()>& reopen) {
        QStringList done;
        QPointer<QWidget> current(window);
        exploreShownButtons(current, reopen, done);
        if (current == nullptr) {
            return;
        }
        for (QTabWidget* found : current->findChildren<QTabWidget*>()) {
            QPointer<QTabWidget> tabs(found);
            for (int page = 0; tabs != nullptr && page < tabs->count(); ++page) {
                if (!tabs->isVisible() || !tabs->isTabEnabled(page)) {
                    continue;
                }
                const int shown = tabs->currentIndex();
                tabs->setCurrentIndex(page);
                settle();
                exploreShownButtons(current, reopen, done);
                if (tabs != nullptr) {
                    tabs->setCurrentIndex(shown);
                }
            }
        }
    }

    void exploreShownButtons(QPointer<QWidget>& current, const std::function<QWidget*()>& reopen,
                             QStringList& done) {
        for (;;) {
            if (current == nullptr || !current->isVisible()) {
                if (!reopen) {
                    return;
                }
                current = reopen();
                if (current == nullptr) {
                    return;
                }
            }
            QAbstractButton* next = nullptr;
            for (QAbstractButton* button : buttonsOf(current)) {
                if (!done.contains(nameOf(button))) {
                    next = button;
                    break;
                }
            }
            if (next == nullptr) {
                return;
            }
            done.append(nameOf(next));
            // A button that only opens its menu (which would wait in its own event loop) is
            // walked as a menu.
            auto* menuButton = qobject_cast<QToolButton*>(next);
            if (menuButton != nullptr && menuButton->menu() != nullptr &&
                menuButton->popupMode() == QToolButton::InstantPopup) {
                exploreMenu(menuButton->menu());
                continue;
            }
            QPointer<QAbstractButton> button(next);
            use([button] {
                if (button != nullptr && button->isVisible() && button->isEnabled()) {
                    button->click();
                }
            });
        }
    }

    // Runs a command of the program: every modal window it opens is visited and closed, every
    // other window it shows is visited, explored and closed, and the main window is visited
    // again in the state the command left it in.
    void use(const std::function<void()>& command) {
        if (m_depth > kMaximumDepth) {
            return;
        }
        ++m_depth;
        const QList<QWidget*> before = shownWindows();
        QWidget* const outerModal = QApplication::activeModalWidget();
        bool answering = false;
        QTimer watcher;
        watcher.callOnTimeout([&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (answering || modal == nullptr || modal == outerModal) {
                return;
            }
            answering = true;
            answerModal(modal);
            answering = false;
        });
        watcher.start(5);
        command();
        settle();
        // Work that a command hands to a worker (a MIDI file read and converted) goes on with
        // its windows once the worker is done: the walk waits for it, answering them.
        const bool workDone = QTest::qWaitFor(
            [this] {
                return m_window.findChild<QWidget*>(QStringLiteral("MIDI导入进度")) == nullptr;
            },
            60000);
        if (!workDone) {
            ADD_FAILURE() << "a command's work on its worker did not end within a minute";
        }
        watcher.stop();
        for (QWidget* opened : shownWindows()) {
            if (before.contains(opened)) {
                continue;
            }
            QPointer<QWidget> guard(opened);
            const QString name = opened->objectName();
            visitPages(opened);
            exploreButtons(opened, [command, name]() -> QWidget* {
                command();
                settle();
                for (QWidget* again : shownWindows()) {
                    if (again->objectName() == name) {
                        return again;
                    }
                }
                return nullptr;
            });
            if (guard != nullptr) {
                guard->close();
                settle();
            }
        }
        if (m_depth == 1) {
            m_visit(&m_window);
        }
        --m_depth;
    }

    // A modal window: visited, its own buttons used (not those that answer it, not those of
    // file and message boxes), then closed without a choice.
    void answerModal(QWidget* modal) {
        QPointer<QWidget> guard(modal);
        visitPages(modal);
        const bool qtDialog = qobject_cast<QFileDialog*>(modal) != nullptr ||
                              qobject_cast<QMessageBox*>(modal) != nullptr ||
                              qobject_cast<QColorDialog*>(modal) != nullptr ||
                              qobject_cast<QFontDialog*>(modal) != nullptr ||
                              qobject_cast<QInputDialog*>(modal) != nullptr;
        if (!qtDialog) {
            exploreButtons(modal, {});
        }
        if (guard == nullptr) {
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (const QString fixture = fixtureFor(*files); !fixture.isEmpty()) {
                // The name goes into the dialog's name box, as typed: selectFile() leaves the
                // box alone while it has the focus, and the dialog then takes no file.
                const QFileInfo file(fixture);
                files->setDirectory(file.absolutePath());
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setText(file.fileName());
                }
                static_cast<QDialog*>(files)->accept();
                if (guard == nullptr || !files->isVisible()) {
                    return;
                }
            }
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (auto answer : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
                if (QAbstractButton* button = box->button(answer)) {
                    button->click();
                    return;
                }
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    // A fixture the dialog's filter names by its ending ("*.mid"; not "*"), for an open dialog.
    QString fixtureFor(const QFileDialog& dialog) const {
        if (dialog.acceptMode() != QFileDialog::AcceptOpen) {
            return {};
        }
        static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
        QStringList endings;
        for (const QString& filter : dialog.nameFilters()) {
            const QString inside = patterns.match(filter).captured(1);
            for (const QString& pattern : inside.split(u' ', Qt::SkipEmptyParts)) {
                if (pattern.startsWith(QStringLiteral("*.")) && pattern != QStringLiteral("*.*")) {
                    endings.append(pattern);
                }
            }
        }
        const QDir folder(m_fixtures);
        const QStringList found =
            endings.isEmpty() ? QStringList() : folder.entryList(endings, QDir::Files);
        return found.isEmpty() ? QString() : folder.filePath(found.front());
    }

    static constexpr int kMaximumDepth = 3;

    MainWindow& m_window;
    QStringList m_skippedItems;
    QString m_fixtures;
    Visitor m_visit;
    int m_depth = 0;
    QSet<QString> m_windowsSeen;
};

} // namespace tastoria::test
