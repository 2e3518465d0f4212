/*
 * Sets up the base look the windows share. applyInterfaceLook installs the Fusion style when the
 * style factory has it, then a fixed light palette and the interface font, on the application. The
 * two key colours are handed out as plain values for the painting code.
 */
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace tastoria {

QFont interfaceFont(qreal pointSize) {
    QFont font;
    // Families are tried in list order. The style hint lets the font matcher fall back to some
    // sans serif when none of them is installed.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("Droid Sans Fallback"),
                      QStringLiteral("sans-serif")});
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QColor keyIdleColour() {
    return QColor(185, 208, 219);
}
QColor keyLitColour() {
    return QColor(192, 96, 0);
}

void applyInterfaceLook(QApplication& app) {
    // A null result leaves the platform's default style in place.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    QPalette palette;
    const QColor window(232, 238, 242);
    const QColor text(30, 42, 52);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(242, 246, 248));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(240, 244, 247));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(58, 110, 140));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 240));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, QColor(30, 96, 160));
    palette.setColor(QPalette::PlaceholderText, QColor(120, 134, 144));
    // The two-argument setColor calls above set every colour group. These three override only the
    // disabled group, so greyed-out text stands apart.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 150, 158));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 150, 158));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 150, 158));
    app.setPalette(palette);
    app.setFont(interfaceFont());
}

} // namespace tastoria
