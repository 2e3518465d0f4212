/*
 * Draws the on-screen keyboard and turns mouse actions on it into signals that name keys. The
 * constructor lays out every label once into m_keys through RowCursor and indexes the named ones
 * in m_indexByName; a label with an empty name is a decoration, drawn but never found by name. Lit
 * state (m_lit) and practice marks (m_guides) are indexed like m_keys, and each setter repaints
 * only a changed key's rectangle grown by one pixel, while paintEvent draws only the keys touching
 * the dirty region. Flashes are ended by a single-shot timer that is rearmed for the nearest
 * remaining expiry.
 */
#include "ui/keyboard/keyboard_picture.h"

#include "ui/frame/caption_fit.h"
#include "ui/skin/interface_look.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tastoria {
namespace {

// Geometry of the picture: keys on a pitch of 20 pixels per key unit with 2-pixel gaps, rows
// on a pitch of 18 pixels; the function row stands apart from the five main rows, and the
// editing block and the numeric keypad stand apart from the main block, as on a real keyboard.
constexpr int UnitPitch = 20;
constexpr int KeyGap = 2;
constexpr int KeyHeight = 16;
constexpr int RowPitch = 18;
constexpr int FunctionRowTop = 3;
constexpr int MainRowsTop = 25;
constexpr int MainBlockLeft = 3;
// Each block is 15 units wide: 3 + 15 × 20 = 303, so the editing block starts 8 pixels to the
// right of the main block; 311 + 3 × 20 = 371 leaves the same 8 pixels before the keypad.
constexpr int EditingBlockLeft = 311;
constexpr int KeypadLeft = 379;

constexpr int rowTop(int row) {
    // Row 0 is at 3 and row 1 at 25, leaving 6 pixels below the function row where the main rows
    // have 2; row 5 is at 25 + 4 × 18 = 97.
    return row == 0 ? FunctionRowTop : MainRowsTop + (row - 1) * RowPitch;
}

// Places labels left to right along one row of one block, in key units.
class RowCursor {
public:
    RowCursor(std::vector<PictureKey>& keys, int blockLeft, int row)
        : m_keys(keys), m_blockLeft(blockLeft), m_top(rowTop(row)) {}

    RowCursor& key(int vk, const QString& caption, double units = 1.0) {
        // Names come from keyName, the same form that indexOf looks up and that the key-map editor
        // parses.
        return add(KeyboardPicture::keyName(vk), caption, units, KeyHeight);
    }
    RowCursor& decoration(const QString& caption, double units = 1.0) {
        return add(QString(), caption, units, KeyHeight);
    }
    // A decoration two rows tall ("+" and "Ent" of the keypad).
    RowCursor& tallDecoration(const QString& caption) {
        return add(QString(), caption, 1.0, KeyHeight + RowPitch);
    }
    RowCursor& gap(double units) {
        m_units += units;
        return *this;
    }
    // Left edge, in pixels, of the key that would come next.
    int nextLeft() const { return pixel(m_units); }

private:
    int pixel(double units) const {
        // Fractional widths are rounded to whole pixels: a 1.75-unit Caps key ends at lround(35) =
        // 35 pixels from the block's left.
        return m_blockLeft + static_cast<int>(std::lround(units * UnitPitch));
    }
    RowCursor& add(const QString& name, const QString& caption, double units, int height) {
        const int left = pixel(m_units);
        // Each right edge is taken from where the next key starts, less the gap, so rounding never
        // adds up along a row: the first 1-unit key spans 3 to 21, 18 pixels wide.
        const int right = pixel(m_units + units) - KeyGap;
        m_keys.push_back({name, caption, QRect(left, m_top, right - left, height)});
        m_units += units;
        return *this;
    }

    std::vector<PictureKey>& m_keys;
    int m_blockLeft;
    int m_top;
    // Position of the next key in key units from the block's left edge.
    double m_units = 0.0;
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void layMainBlock(std::vector<PictureKey>& keys) {
    RowCursor(keys, MainBlockLeft, 0)
        .decoration(text("Esc"))
        .gap(1)
        .key(112, text("F1"))
        .key(113, text("F2"))
        .key(114, text("F3"))
        .key(115, text("F4"))
        .gap(0.5)
        .key(116, text("F5"))
        .key(117, text("F6"))
        .key(118, text("F7"))
        .key(119, text("F8"))
        .gap(0.5)
        .decoration(text("F9"))
        .decoration(text("F10"))
        .decoration(text("F11"))
        .decoration(text("F12"));

    RowCursor(keys, MainBlockLeft, 1)
        .key(192, text("`"))
        .key(49, text("1"))
        .key(50, text("2"))
        .key(51, text("3"))
        .key(52, text("4"))
        .key(53, text("5"))
        .key(54, text("6"))
        .key(55, text("7"))
        .key(56, text("8"))
        .key(57, text("9"))
        .key(48, text("0"))
        .key(189, text("-"))
        .key(187, text("="))
        .key(8, text("back"), 2);

    RowCursor(keys, MainBlockLeft, 2)
        .key(9, text("Tab"), 1.5)
        .key(81, text("Q"))
        .key(87, text("W"))
        .key(69, text("E"))
        .key(82, text("R"))
        .key(84, text("T"))
        .key(89, text("Y"))
        .key(85, text("U"))
        .key(73, text("I"))
        .key(79, text("O"))
        .key(80, text("P"))
        .key(219, text("["))
        .key(221, text("]"))
        .key(13, text("Ent"), 1.5);

    RowCursor caps(keys, MainBlockLeft, 3);
    caps.key(20, text("Caps"), 1.75)
        .key(65, text("A"))
        .key(83, text("S"))
        .key(68, text("D"))
        .key(70, text("F"))
        .key(71, text("G"))
        .key(72, text("H"))
        .key(74, text("J"))
        .key(75, text("K"))
        .key(76, text("L"))
        .key(186, text(";"))
        .key(222, text("'"))
        .key(220, text("\\"));
    // Enter's lower part hangs from the upper part ("按键13") down to the bottom of this row:
    // one row plus the gap above it, so the two labels join into one L-shaped key.
    const int enterLowerLeft = caps.nextLeft();
    // Worked for this layout: the lower part starts at 3 + lround(13.75 × 20) = 278 and ends at
    // 301, with top 43 + 16 = 59 and height 61 + 16 − 59 = 18, so it covers the gap below row 2 as
    // well as row 3; the upper part spans 273 to 301.
    const int enterRight = MainBlockLeft + 15 * UnitPitch - KeyGap;
    const int enterLowerTop = rowTop(2) + KeyHeight;
    // The last field marks the label as joining the one above, which paintEvent draws without a
    // visible seam.
    keys.push_back({text("标签68"), QString(),
                    QRect(enterLowerLeft, enterLowerTop, enterRight - enterLowerLeft,
                          rowTop(3) + KeyHeight - enterLowerTop),
                    true});

    RowCursor(keys, MainBlockLeft, 4)
        .decoration(text("Shift"), 2.25)
        .key(90, text("Z"))
        .key(88, text("X"))
        .key(67, text("C"))
        .key(86, text("V"))
        .key(66, text("B"))
        .key(78, text("N"))
        .key(77, text("M"))
        .key(188, text(","))
        .key(190, text("."))
        .key(191, text("/"))
        .decoration(text("Shift"), 2.75);

    RowCursor(keys, MainBlockLeft, 5)
        .decoration(text("Ctrl"), 1.5)
        .decoration(text("Win"), 1.25)
        .decoration(text("Alt"), 1.25)
        .key(32, QCoreApplication::translate("tastoria::KeyboardPicture", "空格"), 7)
        .decoration(text("Alt"), 1.25)
        .decoration(text("Win"), 1.25)
        .decoration(text("Ctrl"), 1.5);
}

void layEditingBlock(std::vector<PictureKey>& keys) {
    RowCursor(keys, EditingBlockLeft, 0)
        .decoration(text("Psc"))
        .decoration(text("Slk"))
        .decoration(text("Brk"));
    RowCursor(keys, EditingBlockLeft, 1)
        .decoration(text("Ins"))
        .decoration(text("Hom"))
        .decoration(text("PgU"));
    RowCursor(keys, EditingBlockLeft, 2)
        .decoration(text("Del"))
        .decoration(text("End"))
        .decoration(text("PgD"));
    // The editing block has nothing on row 3, and the up arrow sits one unit in, above the middle
    // of the three arrows of row 5.
    RowCursor(keys, EditingBlockLeft, 4).gap(1).decoration(text("↑"));
    RowCursor(keys, EditingBlockLeft, 5)
        .decoration(text("←"))
        .decoration(text("↓"))
        .decoration(text("→"));
}

void layKeypad(std::vector<PictureKey>& keys) {
    // The keypad starts at row 1; the space above it on row 0 carries the maker's mark.
    RowCursor(keys, KeypadLeft, 1)
        .decoration(text("Num"))
        .decoration(text("/"))
        .decoration(text("*"))
        .decoration(text("-"));
    RowCursor(keys, KeypadLeft, 2)
        .decoration(text("7"))
        .decoration(text("8"))
        .decoration(text("9"))
        .tallDecoration(text("+"));
    RowCursor(keys, KeypadLeft, 3)
        .decoration(text("4"))
        .decoration(text("5"))
        .decoration(text("6"));
    RowCursor(keys, KeypadLeft, 4)
        .decoration(text("1"))
        .decoration(text("2"))
        .decoration(text("3"))
        .tallDecoration(text("Ent"));
    RowCursor(keys, KeypadLeft, 5).decoration(text("0"), 2).decoration(text("."));
}

const QColor captionColour(26, 44, 58);
const QColor litCaptionColour(255, 255, 255);

} // namespace

KeyboardPicture::KeyboardPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("画板3"));
    setFixedSize(Width, Height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    layMainBlock(m_keys);
    layEditingBlock(m_keys);
    layKeypad(m_keys);
    // Sized only after the layout, so every index of m_keys has a lit flag and a mark.
    m_lit.assign(m_keys.size(), false);
    m_guides.resize(m_keys.size());
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, &KeyboardPicture::expireFlashes);
    for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
        // Decorations stay out of the index, so indexOf gives -1 for them and for the empty name.
        if (!m_keys[i].name.isEmpty()) {
            m_indexByName.insert(m_keys[i].name, i);
        }
    }
}

QString KeyboardPicture::keyName(int vk) {
    return QStringLiteral("按键") + QString::number(vk);
}

int KeyboardPicture::indexOf(const QString& name) const {
    return m_indexByName.value(name, -1);
}

bool KeyboardPicture::hasKey(const QString& name) const {
    return indexOf(name) >= 0;
}

QString KeyboardPicture::caption(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? QString() : m_keys[i].caption;
}

QRect KeyboardPicture::keyRect(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? QRect() : m_keys[i].rect;
}

QString KeyboardPicture::keyAt(const QPoint& pos) const {
    // Searched from the last label laid, so a later label wins where rectangles overlap; a gap or
    // a decoration gives an empty name.
    for (auto it = m_keys.rbegin(); it != m_keys.rend(); ++it) {
        if (it->rect.contains(pos)) {
            return it->name;
        }
    }
    return {};
}

void KeyboardPicture::setLit(const QString& name, bool lit) {
    const int i = indexOf(name);
    // Unknown names and unchanged states cause no repaint.
    if (i < 0 || m_lit[i] == lit) {
        return;
    }
    m_lit[i] = lit;
    repaintKey(i);
}

bool KeyboardPicture::isLit(const QString& name) const {
    const int i = indexOf(name);
    return i >= 0 && m_lit[i];
}

void KeyboardPicture::clearLit() {
    for (int i = 0; i < static_cast<int>(m_lit.size()); ++i) {
        if (m_lit[i]) {
            m_lit[i] = false;
            repaintKey(i);
        }
    }
}

void KeyboardPicture::setGuide(const QString& name, KeyGuide guide) {
    const int i = indexOf(name);
    if (i >= 0 && m_guides.setGuide(static_cast<std::size_t>(i), guide)) {
        repaintKey(i);
    }
}

KeyGuide KeyboardPicture::guide(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? KeyGuide::None : m_guides.guide(static_cast<std::size_t>(i));
}

void KeyboardPicture::clearGuides() {
    for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
        if (m_guides.setGuide(static_cast<std::size_t>(i), KeyGuide::None)) {
            repaintKey(i);
        }
    }
}

void KeyboardPicture::flash(const QString& name, KeyFlash flash) {
    const int i = indexOf(name);
    if (i >= 0 && m_guides.setFlash(static_cast<std::size_t>(i), flash)) {
        repaintKey(i);
        // The timer is restarted for the nearest expiry: with one key flashed at 0 ms and another
        // at 100 ms, the second call arms it for the first flash's remaining 120 ms.
        const int due = m_guides.msToNextExpiry();
        if (due >= 0) {
            m_flashTimer.start(due);
        }
    }
}

KeyFlash KeyboardPicture::flashOf(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? KeyFlash::None : m_guides.flash(static_cast<std::size_t>(i));
}

void KeyboardPicture::expireFlashes() {
    for (std::size_t i : m_guides.expire()) {
        repaintKey(static_cast<int>(i));
    }
    // Rearmed only while some flash is still on; otherwise the timer stays stopped.
    const int due = m_guides.msToNextExpiry();
    if (due >= 0) {
        m_flashTimer.start(due);
    }
}

void KeyboardPicture::setGuideColours(const GuideColours& colours) {
    // GuideColours compares member by member; any key may use these colours, so the whole picture
    // is repainted.
    if (!(m_guideColours == colours)) {
        m_guideColours = colours;
        update();
    }
}

void KeyboardPicture::repaintKey(int index) {
    // Grown by one pixel so the antialiased border and a joined key's one-pixel reach above its
    // rectangle are redrawn too.
    update(m_keys[index].rect.adjusted(-1, -1, 1, 1));
}

QFont KeyboardPicture::captionFont(const QString& caption, const QRect& keyRect) {
    // Starts from the interface font at 7.5 and lets fontFitting fit the caption to the key's
    // width less two pixels.
    return fontFitting(interfaceFont(7.5), caption, keyRect.width() - 2, 4.5);
}

std::pair<QColor, QColor> KeyboardPicture::ownDeck() {
    return {QColor(52, 72, 88), QColor(34, 48, 60)};
}

void KeyboardPicture::setDeck(const QColor& top, const QColor& bottom) {
    if (m_deck != std::pair{top, bottom}) {
        m_deck = {top, bottom};
        update();
    }
}

void KeyboardPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());

    QLinearGradient deck(0, 0, 0, height());
    deck.setColorAt(0.0, m_deck.first);
    deck.setColorAt(1.0, m_deck.second);
    // The widget is declared opaque, so the deck gradient must fill the whole clip before any key
    // is drawn.
    painter.fillRect(rect(), deck);

    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const PictureKey& key = m_keys[i];
        // Keys outside the dirty region are skipped, using the same one-pixel margin as
        // repaintKey.
        if (!event->region().intersects(key.rect.adjusted(-1, -1, 1, 1))) {
            continue;
        }
        const QColor guideFace = m_guides.face(i, m_lit[i], m_guideColours);
        const QColor face =
            guideFace.isValid() ? guideFace : (m_lit[i] ? keyLitColour() : keyIdleColour());
        // Inset by half a pixel so the one-pixel border falls on whole pixels.
        QRectF box = QRectF(key.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.save();
        if (key.joinsAbove) {
            // Reach up behind the lower edge of the key above and cover that edge only.
            box.setTop(box.top() - 6);
            // With the top raised 6 pixels the rounded corners fall outside the clip, which lets
            // through only one pixel above the rectangle: for Enter's lower part, from 58,
            // painting over the upper part's bottom border.
            painter.setClipRect(key.rect.adjusted(0, -1, 0, 0), Qt::IntersectClip);
        }
        painter.setPen(QPen(face.darker(135), 1.0));
        painter.setBrush(face);
        painter.drawRoundedRect(box, 2.0, 2.0);
        painter.restore();
        if (!key.caption.isEmpty()) {
            painter.setFont(captionFont(key.caption, key.rect));
            // Dark captions on light faces (idle, the faint guide), white ones on the rest.
            painter.setPen(face.lightness() > 150 ? captionColour : litCaptionColour);
            painter.drawText(key.rect, Qt::AlignCenter, key.caption);
        }
    }

    // The maker's mark where a real keyboard has its lights, above the keypad.
    const QRect mark(KeypadLeft, FunctionRowTop, 4 * UnitPitch - KeyGap, KeyHeight);
    if (event->region().intersects(mark)) {
        QFont markFont = interfaceFont(8);
        markFont.setItalic(true);
        markFont.setLetterSpacing(QFont::PercentageSpacing, 110);
        painter.setFont(markFont);
        painter.setPen(keyIdleColour().darker(150));
        painter.drawText(mark, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Tastoria"));
    }
}

void KeyboardPicture::startPress(const QPoint& pos) {
    // Remembered so mouseMoveEvent reports only a change of key.
    m_keyUnderPress = keyAt(pos);
    emit pressed(m_keyUnderPress);
}

void KeyboardPicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        startPress(event->position().toPoint());
    }
}

void KeyboardPicture::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button held (hovering) report nothing.
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QString key = keyAt(event->position().toPoint());
    // Crossing into a gap or a decoration also reports, with an empty name.
    if (key != m_keyUnderPress) {
        m_keyUnderPress = key;
        emit draggedOver(key);
    }
}

void KeyboardPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_keyUnderPress.clear();
        // Reports the key under the pointer at release, which need not be the one pressed.
        emit released(keyAt(event->position().toPoint()));
    }
}

void KeyboardPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Emits pressed again before doubleClicked, with the name that
        // KeyMapEditor::editKeyUnderMouse receives.
        startPress(event->position().toPoint());
        emit doubleClicked(m_keyUnderPress);
    }
}

} // namespace tastoria
