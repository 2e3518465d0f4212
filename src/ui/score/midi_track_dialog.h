#pragma once

#include "score/midi_file_notes.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace tastoria {

// "选择音轨": the parts of a MIDI file that has more than one, each a row with its name,
// instrument, note count and lowest and highest note, and a check box; every part but the drum
// channel is checked at first. OK takes the checked parts (at least one is needed).
class MidiTrackDialog : public QDialog {
    Q_OBJECT

public:
    // instrumentNames: the instrument list's entries, by program number.
    MidiTrackDialog(QWidget* parent, const MidiFileNotes& notes,
                    const QStringList& instrumentNames);

    // The checked parts (indexes into notes.parts), in list order.
    std::vector<int> checkedParts() const;

    // Shows the dialog and waits: the parts chosen, or nothing when it was cancelled.
    static std::optional<std::vector<int>> choose(QWidget* parent, const MidiFileNotes& notes,
                                                  const QStringList& instrumentNames);

private:
    void updateOkButton();

    QTableWidget* m_table;
    QPushButton* m_ok;
};

} // namespace tastoria
