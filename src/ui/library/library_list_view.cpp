#include "ui/library/library_list_view.h"

#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

namespace tastoria {
namespace {

constexpr int kIdRole = Qt::UserRole;

// The one picture of every row: a score file.
const QIcon& scoreIcon() {
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

QStringList columnsOf(const LibraryRow& row) {
    return {fromGbk(row.checksum), fromGbk(row.name), fromGbk(row.author), engineText(row.state),
            engineText(row.category)};
}

QTreeWidgetItem* makeItem(const LibraryRow& row) {
    auto* item = new QTreeWidgetItem(columnsOf(row));
    item->setData(0, kIdRole, QVariant::fromValue<qulonglong>(row.id));
    item->setIcon(0, scoreIcon());
    item->setToolTip(3, fromGbk(row.failure));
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
    enqueue([this] { m_list.clear(); });
}

// Rows that go at the end are added together, which keeps a long listing cheap to draw.
void LibraryListView::rowsPlaced(std::vector<PlacedRow> rows) {
    enqueue([this, rows = std::move(rows)] {
        QList<QTreeWidgetItem*> atEnd;
        auto addAtEnd = [&] {
            m_list.addTopLevelItems(atEnd);
            atEnd.clear();
        };
        for (const PlacedRow& placed : rows) {
            const auto index = static_cast<int>(placed.index);
            if (index == m_list.topLevelItemCount() + static_cast<int>(atEnd.size())) {
                atEnd.append(makeItem(placed.row));
                continue;
            }
            addAtEnd();
            m_list.insertTopLevelItem(index, makeItem(placed.row));
        }
        addAtEnd();
        emit rowsDrawn(m_list.topLevelItemCount());
    });
}

void LibraryListView::rowRemoved(std::uint64_t id) {
    enqueue([this, id] { delete itemOf(id); });
}

void LibraryListView::rowChanged(LibraryRow row) {
    enqueue([this, row = std::move(row)] {
        if (QTreeWidgetItem* item = itemOf(row.id)) {
            const QStringList columns = columnsOf(row);
            for (int i = 0; i < columns.size(); ++i) {
                item->setText(i, columns[i]);
            }
            // A failed download's reason shows on its state.
            item->setToolTip(3, fromGbk(row.failure));
        }
    });
}

void LibraryListView::rowSelected(std::uint64_t id) {
    enqueue([this, id] {
        if (QTreeWidgetItem* item = itemOf(id)) {
            m_list.setCurrentItem(item);
            m_list.scrollToItem(item);
        }
    });
}

// The work runs as an event of its own once the changes before it are drawn, not inside the
// drain: it may open a dialog, and the list goes on drawing changes meanwhile.
void LibraryListView::afterChanges(std::function<void()> work) {
    enqueue([this, work = std::move(work)] {
        QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
    });
}

QTreeWidgetItem* LibraryListView::itemOf(std::uint64_t id) const {
    for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
        if (idOf(m_list.topLevelItem(i)) == id) {
            return m_list.topLevelItem(i);
        }
    }
    return nullptr;
}

void LibraryListView::setRefreshEnabled(bool enabled) {
    enqueue([this, enabled] { m_refreshItem.setEnabled(enabled); });
}

void LibraryListView::showStatus(std::string caption) {
    enqueue([this, caption = engineText(caption)] {
        m_caption.setText(caption);
        placeStrip();
        m_strip.show();
    });
}

// Where the column titles are: at the top of the list, inside its frame.
void LibraryListView::placeStrip() {
    const QHeaderView& titles = *m_list.header();
    QWidget* page = m_strip.parentWidget();
    const int frame = m_list.frameWidth();
    const QPoint topLeft = m_list.mapTo(page, QPoint(frame, frame));
    const int width = m_list.width() - 2 * frame;
    const int height = std::max(titles.height(), titles.sizeHint().height());
    m_strip.setGeometry(QRect(topLeft, QSize(width, height)));
    m_strip.raise();
}

void LibraryListView::hideStatus() {
    enqueue([this] {
        m_caption.clear();
        m_strip.hide();
    });
}

void LibraryListView::enqueue(std::function<void()> change) {
    std::lock_guard lock(m_mutex);
    m_changes.push_back(std::move(change));
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, &LibraryListView::drain, Qt::QueuedConnection);
    }
}

// Applies changes for one slice of time, then lets the event loop run (timers, input, painting)
// before the next slice: a listing that reports faster than the list draws never holds the
// window up for longer than a slice and one change.
void LibraryListView::drain() {
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        std::function<void()> change;
        {
            std::lock_guard lock(m_mutex);
            if (m_changes.empty()) {
                m_drainPosted = false;
                return;
            }
            if (slice.elapsed() >= kSliceMs) {
                QMetaObject::invokeMethod(this, &LibraryListView::drain, Qt::QueuedConnection);
                return;
            }
            change = std::move(m_changes.front());
            m_changes.pop_front();
        }
        change();
    }
}

std::optional<std::uint64_t> LibraryListView::selectedId() const {
    const QList<QTreeWidgetItem*> selected = m_list.selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return idOf(selected.front());
}

} // namespace tastoria
