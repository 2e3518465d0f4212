#pragma once

#include <QPixmap>

namespace tastoria {

// The decorative pictures of the main window, drawn on a white background that their shape
// (shapePictureBox) leaves out, so the skin's colours show around them. White inside a picture
// would be left out as well: the drawings use off-white where they mean white.

// "图片框4": a small piano emblem at the end of the row of performance values.
QPixmap pianoEmblemPicture();
// "图片框1": the note beside the status text of the library's listing strip.
QPixmap busyNotePicture();

} // namespace tastoria
