#pragma once

#include <QBitmap>
#include <QImage>

class QWidget;

namespace tastoria {

// The pixel at (3, 3) of a decorative picture is its background colour.
constexpr int kKeyColourX = 3;
constexpr int kKeyColourY = 3;

// The shape of a picture: every pixel of its key colour (the pixel at (3, 3)) is left out, also
// inside the picture; every other pixel is in. A picture too small to have that pixel keeps its
// whole rectangle (a null bitmap).
QBitmap pictureShape(const QImage& picture);

// Draws picture as it stands and makes the pixels of its key colour see-through: the widget's
// mask becomes pictureShape of its drawing. Run again after every change of the look.
void shapePictureBox(QWidget* picture);

} // namespace tastoria
