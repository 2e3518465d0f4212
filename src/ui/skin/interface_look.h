#pragma once

#include <QColor>
#include <QFont>

class QApplication;

// The look every window of the program shares: the Fusion style, a light palette in the
// blue-grey of the keyboard picture, and a font that carries the Chinese captions. The skin
// engine later replaces the palette and adds its style sheet on top of this base.
namespace tastoria {

// WenQuanYi Micro Hei first (it is what the packages install and it holds every character the
// captions use), then the usual CJK families, then the generic sans serif.
QFont interfaceFont(qreal pointSize = 9);

// Sets style, palette and font on the application. Call once, before any window is built.
void applyInterfaceLook(QApplication& app);

// Colours of the design shared by the keyboard picture and the piano strip.
QColor keyIdleColour(); // RGB(185, 208, 219)
QColor keyLitColour();  // RGB(192, 96, 0)

} // namespace tastoria
