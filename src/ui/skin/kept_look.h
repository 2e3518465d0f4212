#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <optional>

class QWidget;

namespace tastoria {

// A font and text colour of a widget's own, chosen after the widget was first drawn (a score
// box's font chosen by the user, a list box's font fitted to its items), that survive skin
// changes. The skin's style sheet puts every widget's font and palette back to what they were
// when it first styled the widget each time the skin or its colours change; this sets them again
// after every such change (QEvent::StyleChange). One per widget, owned by it. GUI thread.
class KeptLook : public QObject {
    Q_OBJECT

public:
    // Gives widget the font from now on, across skin changes.
    static void keepFont(QWidget& widget, const QFont& font);
    // Gives widget the text colour (QPalette::Text) from now on, across skin changes.
    static void keepTextColour(QWidget& widget, const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeptLook(QWidget& widget);
    static KeptLook& of(QWidget& widget);
    void apply();

    QWidget& m_widget;
    std::optional<QFont> m_font;
    std::optional<QColor> m_textColour;
};

} // namespace tastoria
