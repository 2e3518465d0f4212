#pragma once

#include <QLabel>
#include <QUrl>

namespace tastoria {

// A hyperlink box: a caption drawn as a link and a target opened in the system's browser when
// the caption is clicked. An empty target makes the caption inert.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    void setLink(const QString& caption, const QUrl& target);
    QString caption() const { return text(); }
    QUrl target() const { return m_target; }

signals:
    // The caption was clicked; emitted before the target is opened.
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_target;
};

} // namespace tastoria
