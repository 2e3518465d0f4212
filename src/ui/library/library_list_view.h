#pragma once

#include "library/score_library_host.h"

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace tastoria {

class MainWindow;

// The score list "曲谱列表框" with its status strip "画板5" (caption "标签118") and the menu item
// "&L.刷新列表", drawn from what the library engine tells it. Every change is queued for the GUI
// thread and applied there in the order it was made, so the list always shows the engine's rows
// in the engine's order; a batch of rows is one change. Changes are applied in slices of
// kSliceMs with the event loop running between them, so the window stays responsive while a
// long listing fills the list. Each item keeps its row's id.
//
// The strip shows over the list's column titles, so the rows stay where they are as it comes
// and goes: a double-click aimed at a row as the strip hides still finds that row.
class LibraryListView : public QObject, public ScoreLibraryHost {
    Q_OBJECT

public:
    explicit LibraryListView(MainWindow& window);

    void rowsCleared() override;
    void rowsPlaced(std::vector<PlacedRow> rows) override;
    void rowRemoved(std::uint64_t id) override;
    void rowChanged(LibraryRow row) override;
    void rowSelected(std::uint64_t id) override;
    void afterChanges(std::function<void()> work) override;
    void setRefreshEnabled(bool enabled) override;
    void showStatus(std::string caption) override;
    void hideStatus() override;

    // The id of the selected row, GUI thread; none when no row is selected.
    std::optional<std::uint64_t> selectedId() const;
    QTreeWidget& list() { return m_list; }

signals:
    // A batch of rows has been drawn (GUI thread); for figures and tests.
    void rowsDrawn(int rowCount);

private:
    static constexpr qint64 kSliceMs = 8;

    void placeStrip();
    void enqueue(std::function<void()> change);
    void drain();
    QTreeWidgetItem* itemOf(std::uint64_t id) const;

    QTreeWidget& m_list;
    QFrame& m_strip;
    QLabel& m_caption;
    QAction& m_refreshItem;

    std::mutex m_mutex; // guards the queue; changes are applied on the GUI thread
    std::deque<std::function<void()>> m_changes;
    bool m_drainPosted = false;
};

} // namespace tastoria
