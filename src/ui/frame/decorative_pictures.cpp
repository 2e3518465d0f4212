/*
 * Draws the window's two small decorative pixmaps on a white canvas from whiteCanvas. Both use one
 * palette of off-white, outline, black-key and accent colours.
 */
#include "ui/frame/decorative_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace tastoria {
namespace {

const QColor kOffWhite(246, 249, 251);
const QColor kOutline(58, 86, 104);
const QColor kBlackKey(30, 42, 52);
const QColor kAccent(192, 96, 0); // the lit key's colour

QPixmap whiteCanvas(int width, int height) {
    QPixmap canvas(width, height);
    canvas.fill(Qt::white);
    return canvas;
}

} // namespace

QPixmap pianoEmblemPicture() {
    constexpr int kWhiteKeys = 5;
    constexpr int kKeyWidth = 7;
    constexpr int kLeft = 5;
    constexpr int kTop = 4;
    constexpr int kHeight = 13;
    // The canvas is 5 + 5 × 7 + 5 = 45 pixels wide and 4 + 13 + 1 = 18 high, leaving a margin
    // around the keys.
    QPixmap picture = whiteCanvas(kLeft + kWhiteKeys * kKeyWidth + 5, kTop + kHeight + 1);
    QPainter painter(&picture);
    for (int i = 0; i < kWhiteKeys; ++i) {
        const QRect key(kLeft + i * kKeyWidth, kTop, kKeyWidth, kHeight);
        // The middle white key, index 2, is the lit one.
        painter.fillRect(key, i == 2 ? kAccent : kOffWhite);
        painter.setPen(kOutline);
        // Shrunk by one pixel so the outline stays within the key's own 7 by 13 pixels.
        painter.drawRect(key.adjusted(0, 0, -1, -1));
    }
    // Each black key is 4 pixels wide and 8 tall. It straddles the boundary in front of white key
    // 1, 2 or 4, running from 2 pixels left of it to 2 right.
    for (int i : {1, 2, 4}) {
        painter.fillRect(QRect(kLeft + i * kKeyWidth - 2, kTop, 4, 8), kBlackKey);
    }
    return picture;
}

QPixmap busyNotePicture() {
    QPixmap picture = whiteCanvas(16, 16);
    QPainter painter(&picture);
    // Without antialiasing the note's edges take only the outline colour against the white, with
    // no blended pixels between.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOutline);
    painter.drawEllipse(QRect(4, 10, 5, 4));
    painter.fillRect(QRect(8, 4, 1, 8), kOutline);
    QPainterPath flag;
    flag.moveTo(9, 4);
    flag.lineTo(13, 6);
    flag.lineTo(13, 8);
    flag.lineTo(9, 6);
    flag.closeSubpath();
    painter.fillPath(flag, kAccent);
    return picture;
}

} // namespace tastoria
