#pragma once

#include "app/skin_engine_calls.h"
#include "ui/skin/skin_colours.h"
#include "ui/skin/skin_file.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <optional>

class QApplication;
class QWidget;

namespace tastoria {

// The skin engine: draws every window of the program with the attached skin file (see
// skin_file.h). It sets the skin's palette, shifted by hue, saturation and brightness, and its
// style sheet (whose palette(role) colours follow the shifted palette) on the application; it gives
// every menu the menu opacity, also menus made later; and, with the glass on, it gives the glass
// window (the main window) its translucency, which shows where the desktop composes windows and is
// ignored where it does not. The glass's shadow and tint values are kept (glass()) and have no
// visible effect: the window frame, where they would show, belongs to the desktop here.
//
// The application's own palette and style sheet at construction are the base a skin's missing
// parts fall back to, and are put back when the engine is destroyed. GUI thread only.
class SkinEngine : public QObject, public SkinEngineCalls {
    Q_OBJECT

public:
    // The returns of attachEx.
    static constexpr int kAttached = 0;
    static constexpr int kUnreadable = 1;
    static constexpr int kNotASkin = 2;

    struct Glass {
        int transparency = 0;
        int shadowBrightness = 0;
        int shadowSharpness = 0;
        int shadowSize = 0;
        QColor tint = Qt::black;
    };

    explicit SkinEngine(QApplication& app);
    ~SkinEngine() override;

    // The window that gets the glass (the main window); may be set once it exists.
    void setGlassWindow(QWidget* window);

    int attachEx(const std::string& path, const std::string& password) override;
    void setAero(int on) override;
    void adjustHsv(int hue, int saturation, int brightness) override;
    void setMenuAlpha(int alpha) override;
    void adjustAero(int transparency, int shadowBrightness, int shadowSharpness, int shadowSize,
                    int reserved1, int reserved2, int red, int green, int blue) override;

    // What is attached and set now.
    const std::optional<SkinFile>& skin() const { return m_skin; }
    HsvShift hsv() const { return m_hsv; }
    int menuAlpha() const { return m_menuAlpha; }
    bool aero() const { return m_aero; }
    const Glass& glass() const { return m_glass; }
    // The main window's opacity the glass asks for (1 when the glass is off or cannot show).
    double glassWindowOpacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColours();
    bool isOfStyledType(const QWidget* widget) const;
    void applyMenuOpacity();
    void applyGlass();

    QApplication& m_app;
    QPalette m_basePalette;
    QString m_baseStyleSheet;
    std::optional<SkinFile> m_skin;
    HsvShift m_hsv;
    QString m_appliedStyleSheet;
    QList<QByteArray> m_styledTypes;
    int m_menuAlpha = 255;
    bool m_aero = false;
    Glass m_glass;
    QPointer<QWidget> m_glassWindow;
};

} // namespace tastoria
