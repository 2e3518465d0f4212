#include "ui/score/score_box_text.h"

#include "text/gbk.h"

#include <QList>
#include <algorithm>
#include <unordered_map>

namespace tastoria {
namespace {

constexpr QChar kReplacement(0xFFFD);

// A stretch of GBK text that is one unit of the widget's text before decoding.
struct Piece {
    enum class Kind { Ascii, LineBreak, Wide };
    Kind kind;
    std::size_t start;
    std::size_t length;
};

std::vector<Piece> piecesOf(const std::string& text) {
    std::vector<Piece> pieces;
    pieces.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            pieces.push_back({Piece::Kind::LineBreak, i, 2});
        } else if (byte == '\r' || byte == '\n') {
            pieces.push_back({Piece::Kind::LineBreak, i, 1});
        } else if (byte < 0x80) {
            pieces.push_back({Piece::Kind::Ascii, i, 1});
        } else {
            pieces.push_back({Piece::Kind::Wide, i, characterLength(text, i)});
        }
        i += pieces.back().length;
    }
    return pieces;
}

// Each piece decoded on its own, so that a bad byte cannot shift the characters after it. A
// piece is one or two bytes and a text holds few different bad ones: each is converted once.
class PieceDecoder {
public:
    const QString& decode(std::string_view piece) {
        auto [entry, added] = m_decoded.try_emplace(std::string(piece));
        if (added) {
            entry->second = QString::fromStdString(gbkToUtf8(piece));
        }
        return entry->second;
    }

private:
    std::unordered_map<std::string, QString> m_decoded;
};

// The decoded form of every wide piece, in order.
std::vector<QString> decodeWidePieces(const std::string& text, const std::vector<Piece>& pieces) {
    PieceDecoder decoder;
    std::vector<QString> decoded;
    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::Kind::Wide) {
            decoded.push_back(
                decoder.decode(std::string_view(text).substr(piece.start, piece.length)));
        }
    }
    return decoded;
}

// A lead byte and a byte that may follow it in GBK. Such pairs can be decoded in one run: each
// gives one character when it is assigned. Anything else (a lone lead byte, a lead byte before
// a line break) is decoded on its own.
bool isGbkPair(std::string_view piece) {
    if (piece.size() != 2) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(piece[0]);
    const auto trail = static_cast<unsigned char>(piece[1]);
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

bool isAscii(char32_t codePoint) {
    return codePoint < 0x80;
}

// The GBK bytes of every non-ASCII code point, in order: one conversion when every one of them
// becomes a two-byte character, otherwise one by one (a character GBK cannot hold becomes "?").
std::vector<std::string> encodeWideCodePoints(const QList<uint>& codePoints) {
    std::u32string wide;
    for (uint codePoint : codePoints) {
        if (codePoint != '\n' && !isAscii(codePoint)) {
            wide.push_back(codePoint);
        }
    }
    std::vector<std::string> encoded;
    encoded.reserve(wide.size());
    const std::string all = utf8ToGbk(QString::fromUcs4(wide.data(), wide.size()).toStdString());
    if (all.size() == 2 * wide.size()) {
        for (std::size_t i = 0; i < wide.size(); ++i) {
            encoded.push_back(all.substr(2 * i, 2));
        }
        return encoded;
    }
    for (char32_t codePoint : wide) {
        encoded.push_back(utf8ToGbk(QString::fromUcs4(&codePoint, 1).toStdString()));
    }
    return encoded;
}

} // namespace

ScoreBoxText ScoreBoxText::fromGbk(std::string gbkText) {
    ScoreBoxText result;
    result.m_gbk = std::move(gbkText);
    if (!result.mapWholeCharacters()) {
        result.mapPieceByPiece();
    }
    return result;
}

ScoreBoxText ScoreBoxText::fromGbkPieceByPiece(std::string gbkText) {
    ScoreBoxText result;
    result.m_gbk = std::move(gbkText);
    result.mapPieceByPiece();
    return result;
}

// One pass over the bytes; the two-byte characters are decoded in one conversion afterwards,
// other wide pieces on their own. A whole score of notation is mostly ASCII, and this is what
// makes a large score quick to show. Fails when one of the characters does not decode to exactly
// one widget character.
bool ScoreBoxText::mapWholeCharacters() {
    const std::string_view text = m_gbk;
    QString widget(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* const begin = widget.data();
    QChar* out = begin;
    m_starts.clear();
    m_starts.reserve(text.size() + 1);
    std::string pairs;
    std::vector<qsizetype> pairPositions;
    PieceDecoder decoder;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            m_starts.push_back(i);
            *out++ = QLatin1Char('\n');
            i += byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if (byte < 0x80) {
            m_starts.push_back(i);
            *out++ = QLatin1Char(static_cast<char>(byte));
            ++i;
        } else {
            const std::string_view piece = text.substr(i, characterLength(text, i));
            if (isGbkPair(piece)) {
                m_starts.push_back(i);
                pairs.append(piece);
                pairPositions.push_back(out - begin);
                *out++ = kReplacement;
            } else {
                // As many characters as it has bytes at most: the widget text fits its buffer.
                const QString& alone = decoder.decode(piece);
                if (alone.size() > static_cast<qsizetype>(piece.size())) {
                    return false;
                }
                for (qsizetype j = 0; j < alone.size(); ++j) {
                    m_starts.push_back(i + std::min<std::size_t>(j, piece.size() - 1));
                    *out++ = alone[j];
                }
            }
            i += piece.size();
        }
    }
    m_starts.push_back(text.size());
    widget.truncate(out - begin);

    const QString decoded = QString::fromStdString(gbkToUtf8(pairs));
    if (decoded.size() != static_cast<qsizetype>(pairPositions.size()) ||
        decoded.contains(kReplacement)) {
        return false;
    }
    for (std::size_t k = 0; k < pairPositions.size(); ++k) {
        widget[pairPositions[k]] = decoded[static_cast<qsizetype>(k)];
    }
    m_widget = std::move(widget);
    return true;
}

void ScoreBoxText::mapPieceByPiece() {
    const std::string& text = m_gbk;
    const std::vector<Piece> pieces = piecesOf(text);
    const std::vector<QString> decoded = decodeWidePieces(text, pieces);

    m_widget.clear();
    m_widget.reserve(static_cast<qsizetype>(pieces.size()));
    m_starts.clear();
    m_starts.reserve(pieces.size() + 1);
    std::size_t nextWide = 0;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case Piece::Kind::LineBreak:
            m_widget += QLatin1Char('\n');
            m_starts.push_back(piece.start);
            break;
        case Piece::Kind::Ascii:
            m_widget += QLatin1Char(text[piece.start]);
            m_starts.push_back(piece.start);
            break;
        case Piece::Kind::Wide: {
            const QString& characters = decoded[nextWide++];
            for (qsizetype j = 0; j < characters.size(); ++j) {
                m_widget += characters[j];
                m_starts.push_back(piece.start + std::min<std::size_t>(j, piece.length - 1));
            }
            break;
        }
        }
    }
    m_starts.push_back(text.size());
}

ScoreBoxText ScoreBoxText::fromWidget(const QString& widgetText) {
    ScoreBoxText result;
    result.m_widget = widgetText;
    const QList<uint> codePoints = widgetText.toUcs4();
    const std::vector<std::string> encoded = encodeWideCodePoints(codePoints);

    result.m_starts.clear();
    result.m_starts.reserve(static_cast<std::size_t>(widgetText.size()) + 1);
    std::string& text = result.m_gbk;
    text.reserve(static_cast<std::size_t>(widgetText.size()) * 2);
    std::size_t nextWide = 0;
    for (uint codePoint : codePoints) {
        const std::size_t start = text.size();
        if (codePoint == '\n') {
            text += "\r\n";
        } else if (isAscii(codePoint)) {
            text += static_cast<char>(codePoint);
        } else {
            text += encoded[nextWide++];
        }
        // A code point beyond the basic plane takes two widget positions.
        result.m_starts.push_back(start);
        if (codePoint > 0xFFFF) {
            result.m_starts.push_back(start);
        }
    }
    result.m_starts.push_back(text.size());
    return result;
}

int ScoreBoxText::widgetPosition(std::size_t byteOffset, bool roundUp) const {
    if (byteOffset >= m_gbk.size()) {
        return static_cast<int>(m_widget.size());
    }
    auto found = std::lower_bound(m_starts.begin(), m_starts.end(), byteOffset);
    auto position = static_cast<int>(found - m_starts.begin());
    if (*found != byteOffset && !roundUp) {
        --position;
    }
    return position;
}

std::size_t ScoreBoxText::byteOffset(int widgetPosition) const {
    const int last = static_cast<int>(m_starts.size()) - 1;
    return m_starts[static_cast<std::size_t>(std::clamp(widgetPosition, 0, last))];
}

} // namespace tastoria
