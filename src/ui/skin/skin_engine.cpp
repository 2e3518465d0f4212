#include "ui/skin/skin_engine.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace tastoria {
namespace {

constexpr int kMaximumAlpha = 255;

// The widget classes a style sheet names in its selectors ("QMenu::item", "QLabel#时间").
QList<QByteArray> typesNamedIn(const QString& styleSheet) {
    static const QRegularExpression typeName(QStringLiteral("\\b(Q[A-Za-z]+)\\b"));
    QList<QByteArray> types;
    for (auto it = typeName.globalMatch(styleSheet); it.hasNext();) {
        const QByteArray name = it.next().captured(1).toLatin1();
        if (!types.contains(name)) {
            types.append(name);
        }
    }
    return types;
}

} // namespace

SkinEngine::SkinEngine(QApplication& app)
    : m_app(app), m_basePalette(QApplication::palette()), m_baseStyleSheet(app.styleSheet()),
      m_appliedStyleSheet(m_baseStyleSheet) {
    m_app.installEventFilter(this);
}

SkinEngine::~SkinEngine() {
    m_app.removeEventFilter(this);
    if (m_skin) {
        m_app.setStyleSheet(m_baseStyleSheet);
        QApplication::setPalette(m_basePalette);
    }
    m_menuAlpha = kMaximumAlpha;
    applyMenuOpacity();
    if (m_glassWindow) {
        m_glassWindow->setWindowOpacity(1.0);
    }
}

void SkinEngine::setGlassWindow(QWidget* window) {
    m_glassWindow = window;
    applyGlass();
}

// Our skin files are plain text: there is no password to check.
int SkinEngine::attachEx(const std::string& path, const std::string& /*password*/) {
    SkinFileReading reading = readSkinFile(QString::fromStdString(path));
    if (!reading.skin) {
        return reading.problem == SkinFileProblem::Unreadable ? kUnreadable : kNotASkin;
    }
    m_skin = std::move(reading.skin);
    applyColours();
    applyGlass();
    return kAttached;
}

void SkinEngine::setAero(int on) {
    m_aero = on != 0;
    applyGlass();
}

void SkinEngine::adjustHsv(int hue, int saturation, int brightness) {
    const HsvShift shift{hue, saturation, brightness};
    if (shift.hue == m_hsv.hue && shift.saturation == m_hsv.saturation &&
        shift.brightness == m_hsv.brightness) {
        return;
    }
    m_hsv = shift;
    applyColours();
}

void SkinEngine::setMenuAlpha(int alpha) {
    m_menuAlpha = std::clamp(alpha, 0, kMaximumAlpha);
    applyMenuOpacity();
}

void SkinEngine::adjustAero(int transparency, int shadowBrightness, int shadowSharpness,
                            int shadowSize, int /*reserved1*/, int /*reserved2*/, int red,
                            int green, int blue) {
    m_glass.transparency = std::clamp(transparency, 0, kMaximumAlpha);
    m_glass.shadowBrightness = std::clamp(shadowBrightness, 0, kMaximumAlpha);
    m_glass.shadowSharpness = std::clamp(shadowSharpness, 0, 12);
    m_glass.shadowSize = std::clamp(shadowSize, 0, 18);
    m_glass.tint =
        QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    applyGlass();
}

double SkinEngine::glassWindowOpacity() const {
    if (!m_aero || !m_skin) {
        return 1.0;
    }
    return 1.0 - (1.0 - m_skin->glassOpacity) * m_glass.transparency / kMaximumAlpha;
}

// Setting a style sheet polishes every widget again, the costly part, so it is set only when a
// skin is attached. A shift of the colours changes the palette alone; the style sheet's
// palette(role) colours are resolved when a widget is polished, so the widgets of the types the
// sheet names are polished again, and only those.
void SkinEngine::applyColours() {
    if (!m_skin) {
        return;
    }
    QApplication::setPalette(shiftedPalette(m_skin->paletteOver(m_basePalette), m_hsv));
    const QString styleSheet = m_baseStyleSheet + m_skin->styleSheet;
    if (styleSheet != m_appliedStyleSheet) {
        m_appliedStyleSheet = styleSheet;
        m_styledTypes = typesNamedIn(styleSheet);
        m_app.setStyleSheet(styleSheet);
        return;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        if (isOfStyledType(widget)) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
            // As a new style sheet does: the widget hears that its look was set anew.
            QEvent changed(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget, &changed);
            widget->update();
        }
    }
}

bool SkinEngine::isOfStyledType(const QWidget* widget) const {
    for (const QByteArray& type : m_styledTypes) {
        if (widget->inherits(type.constData())) {
            return true;
        }
    }
    return false;
}

void SkinEngine::applyMenuOpacity() {
    const double opacity = static_cast<double>(m_menuAlpha) / kMaximumAlpha;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            menu->setWindowOpacity(opacity);
        }
    }
}

void SkinEngine::applyGlass() {
    if (m_glassWindow) {
        m_glassWindow->setWindowOpacity(glassWindowOpacity());
    }
}

// Menus made after the opacity was set (context menus of edit boxes, for one) get it as they
// show.
bool SkinEngine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && m_menuAlpha != kMaximumAlpha) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            menu->setWindowOpacity(static_cast<double>(m_menuAlpha) / kMaximumAlpha);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tastoria
