#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace tastoria {

// The text of the score edit box in its two forms: the GBK bytes the engine reads, writes and
// counts positions in, and the QString the widget shows. Every mapping between GBK byte offsets
// and widget positions happens here.
//
// - A GBK character (one or two bytes) is one widget position.
// - Lines break with CR LF in the engine's text and with one '\n' in the widget's, so a CR LF
//   pair is one widget position; a lone CR or LF is one as well.
// - Bytes that do not decode show as U+FFFD, one position per replacement the converter makes;
//   characters GBK cannot hold become "?" (one byte).
class ScoreBoxText {
public:
    ScoreBoxText() : m_starts{0} {}

    // The engine's text, kept byte for byte; the widget text is derived from it.
    static ScoreBoxText fromGbk(std::string gbkText);
    // The widget's text (line breaks as '\n'); the GBK text is derived from it.
    static ScoreBoxText fromWidget(const QString& widgetText);
    // The same as fromGbk, every two-byte character decoded on its own: the way fromGbk takes
    // for text that does not decode cleanly, and the reference it is tested against.
    static ScoreBoxText fromGbkPieceByPiece(std::string gbkText);

    const std::string& gbk() const { return m_gbk; }
    const QString& widgetText() const { return m_widget; }

    // The widget position of a byte offset. An offset inside a character (or between CR and LF)
    // maps to that character's start, or with roundUp to its end; offsets past the end map to
    // the end.
    int widgetPosition(std::size_t byteOffset, bool roundUp = false) const;
    // The byte offset of a widget position; positions past the end map to the end.
    std::size_t byteOffset(int widgetPosition) const;

private:
    // Derive the widget text and the position map from m_gbk. The first fails (returns false)
    // when a two-byte character does not decode to exactly one character.
    bool mapWholeCharacters();
    void mapPieceByPiece();

    std::string m_gbk;
    QString m_widget;
    // The byte offset at which each widget position starts, then the text's byte length.
    std::vector<std::size_t> m_starts;
};

} // namespace tastoria
