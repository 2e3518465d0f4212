#include "ui/frame/picture_shape.h"

#include <QWidget>

namespace tastoria {

QBitmap pictureShape(const QImage& picture) {
    if (picture.width() <= kKeyColourX || picture.height() <= kKeyColourY) {
        return {};
    }
    const QRgb key = picture.pixel(kKeyColourX, kKeyColourY);
    // The bits set by MaskInColor, the key-coloured pixels, are the ones the bitmap leaves out.
    return QBitmap::fromImage(picture.createMaskFromColor(key, Qt::MaskInColor));
}

void shapePictureBox(QWidget* picture) {
    if (picture == nullptr) {
        return;
    }
    // The drawing is taken without the old shape, so a new background colour is read anew.
    picture->clearMask();
    QImage drawing(picture->size(), QImage::Format_ARGB32_Premultiplied);
    drawing.fill(picture->palette().color(picture->backgroundRole()));
    picture->render(&drawing, QPoint(), QRegion(), QWidget::DrawChildren);
    const QBitmap shape = pictureShape(drawing.convertToFormat(QImage::Format_RGB32));
    if (!shape.isNull()) {
        picture->setMask(shape);
    }
}

} // namespace tastoria
