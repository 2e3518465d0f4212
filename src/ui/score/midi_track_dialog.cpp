/*
 * Shows each part of a MIDI file as a table row with its name, instrument, note count and lowest
 * and highest notes, and lets the user tick which parts to take; drum parts start unticked. OK is
 * enabled only while at least one row is ticked, rechecked on every item change. choose runs the
 * dialog modally and returns the ticked row numbers, which are indices into notes.parts, or
 * nullopt on cancel.
 */
#include "ui/score/midi_track_dialog.h"

#include "text/gbk.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tastoria {
namespace {

// A track name as the file spells it: UTF-8 when it is, else GBK (the system's code page).
QString trackName(const MidiPart& part, int number) {
    // An unnamed part is shown by its 1-based number, e.g. the first part as "音轨1".
    if (part.name.empty()) {
        return QCoreApplication::translate("tastoria::MidiTrackDialog", "音轨%1").arg(number);
    }
    // Names that are valid UTF-8 are kept as they are; any other bytes are read as GBK and
    // converted.
    if (isValidUtf8(part.name)) {
        return QString::fromStdString(part.name);
    }
    return QString::fromStdString(gbkToUtf8(part.name));
}

// "C4" for 60.
QString noteName(int note) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The octave is note / 12 - 1 and the name comes from note % 12, so 60 gives "C4" and 69 gives
    // "A4".
    return QStringLiteral("%1%2").arg(QLatin1String(names[note % 12])).arg(note / 12 - 1);
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // With only ItemIsEnabled the cell can be neither edited, selected nor checked.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

MidiTrackDialog::MidiTrackDialog(QWidget* parent, const MidiFileNotes& notes,
                                 const QStringList& instrumentNames)
    : QDialog(parent), m_table(new QTableWidget(this)) {
    setObjectName(QStringLiteral("选择音轨"));
    setWindowTitle(tr("选择音轨"));
    m_table->setObjectName(QStringLiteral("音轨列表"));
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels(
        {tr("音轨"), tr("乐器"), tr("音符数"), tr("最低音"), tr("最高音")});
    m_table->setRowCount(static_cast<int>(notes.parts.size()));
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const MidiPart& part = notes.parts[static_cast<std::size_t>(row)];
        auto* name = new QTableWidgetItem(trackName(part, row + 1));
        // The name cell can be ticked but not edited; its check state is what checkedParts reads.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        name->setCheckState(part.isDrums() ? Qt::Unchecked : Qt::Checked);
        m_table->setItem(row, 0, name);
        // A part with no program change is shown as program 0; a program with no entry in
        // instrumentNames is shown as its number.
        const int program = part.firstProgram.value_or(0);
        m_table->setItem(row, 1,
                         cell(part.isDrums()
                                  ? tr("打击乐")
                                  : instrumentNames.value(program, QString::number(program))));
        m_table->setItem(row, 2, cell(QString::number(part.noteCount)));
        m_table->setItem(row, 3, cell(noteName(part.lowest)));
        m_table->setItem(row, 4, cell(noteName(part.highest)));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Toggling a tick changes its item and emits itemChanged, which keeps OK in step with the
    // ticks.
    connect(m_table, &QTableWidget::itemChanged, this, &MidiTrackDialog::updateOkButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    // The height grows by 24 pixels per row up to twelve rows: 3 parts give 480 × 192, and 20
    // parts give 480 × 408.
    resize(480, 120 + 24 * std::min(m_table->rowCount(), 12));
    // Called once directly because no item has changed yet, so a file with only drum parts, or
    // with no parts at all, opens with OK disabled.
    updateOkButton();
}

std::vector<int> MidiTrackDialog::checkedParts() const {
    std::vector<int> parts;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Row numbers equal indices into notes.parts because the rows were filled in that order.
        if (m_table->item(row, 0)->checkState() == Qt::Checked) {
            parts.push_back(row);
        }
    }
    return parts;
}

void MidiTrackDialog::updateOkButton() {
    m_ok->setEnabled(!checkedParts().empty());
}

std::optional<std::vector<int>> MidiTrackDialog::choose(QWidget* parent, const MidiFileNotes& notes,
                                                        const QStringList& instrumentNames) {
    MidiTrackDialog dialog(parent, notes, instrumentNames);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.checkedParts();
}

} // namespace tastoria
