/*
 * Mirrors the library engine's rows into the score list tree. Each host callback posts a queued
 * lambda to this object's thread, so calls from any thread touch the widgets on the GUI thread, in
 * the order they were posted. Each item carries its row id in column 0 under Qt::UserRole, and
 * removal and selection read the id back from there.
 */
#include "ui/library_list_view.h"

#include "ui/gbk_qstring.h"
#include "ui/main_window.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QTreeWidget>

namespace tastoria {
namespace {

constexpr int kIdRole = Qt::UserRole;

QTreeWidgetItem* makeItem(const LibraryRow& row) {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(row.checksum),
                                                 fromGbk(row.name), fromGbk(row.author),
                                                 fromGbk(row.state), fromGbk(row.category)});
    // Stored as qulonglong so the QVariant holds the full 64-bit id; idOf reads it back with
    // toULongLong.
    item->setData(0, kIdRole, QVariant::fromValue<qulonglong>(row.id));
    return item;
}

std::uint64_t idOf(const QTreeWidgetItem* item) {
    return item->data(0, kIdRole).toULongLong();
}

} // namespace

LibraryListView::LibraryListView(MainWindow& window)
    : m_list(window.builtControl<QTreeWidget>(QStringLiteral("曲谱列表框"))),
      m_strip(window.builtControl<QFrame>(QStringLiteral("画板5"))),
      m_caption(window.builtControl<QLabel>(QStringLiteral("标签118"))),
      m_refreshItem(
          *window.menus().action(QStringLiteral("曲谱库列表"), QStringLiteral("&L.刷新列表"))) {}

void LibraryListView::rowsCleared() {
    QMetaObject::invokeMethod(
        this, [this] { m_list.clear(); }, Qt::QueuedConnection);
}

// Rows that go at the end are added together, which keeps a long listing cheap to draw.
void LibraryListView::rowsPlaced(std::vector<PlacedRow> rows) {
    QMetaObject::invokeMethod(
        this,
        [this, rows = std::move(rows)] {
            QList<QTreeWidgetItem*> atEnd;
            auto addAtEnd = [&] {
                m_list.addTopLevelItems(atEnd);
                atEnd.clear();
            };
            for (const PlacedRow& placed : rows) {
                const auto index = static_cast<int>(placed.index);
                // A row joins the pending batch when its index equals the items already in the
                // list plus those pending. For example, with 3 items and 2 pending, index 5 is
                // appended, while index 1 flushes the batch first so the insert lands among real
                // items.
                if (index == m_list.topLevelItemCount() + static_cast<int>(atEnd.size())) {
                    atEnd.append(makeItem(placed.row));
                    continue;
                }
                addAtEnd();
                m_list.insertTopLevelItem(index, makeItem(placed.row));
            }
            // Flushes the tail so the emitted count includes every row of this batch.
            addAtEnd();
            emit rowsDrawn(m_list.topLevelItemCount());
        },
        Qt::QueuedConnection);
}

void LibraryListView::rowRemoved(std::uint64_t id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // A linear search: only the first item with the id is removed, and an unknown id
            // changes nothing.
            for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
                if (idOf(m_list.topLevelItem(i)) == id) {
                    delete m_list.takeTopLevelItem(i);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

void LibraryListView::setRefreshEnabled(bool enabled) {
    QMetaObject::invokeMethod(
        this, [this, enabled] { m_refreshItem.setEnabled(enabled); }, Qt::QueuedConnection);
}

void LibraryListView::showStatus(std::string caption) {
    QMetaObject::invokeMethod(
        this,
        [this, caption = fromGbk(caption)] {
            m_caption.setText(caption);
            m_strip.show();
        },
        Qt::QueuedConnection);
}

void LibraryListView::hideStatus() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_caption.clear();
            m_strip.hide();
        },
        Qt::QueuedConnection);
}

std::optional<std::uint64_t> LibraryListView::selectedId() const {
    const QList<QTreeWidgetItem*> selected = m_list.selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // With several rows selected, the first item selectedItems returns gives the id.
    return idOf(selected.front());
}

} // namespace tastoria
