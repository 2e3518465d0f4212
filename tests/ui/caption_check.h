#pragma once

// Whether the captions of a window can be read whole: the text of every shown button, label,
// check box, radio button, group box, list box and column title measured with its font against
// the room its style gives it, and the text neither cut by an ancestor's edge nor partly covered
// by a widget drawn above it (a widget covered whole is one the window hides that way).
// Header-only: the UI test program globs *_test.cpp files.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

namespace tastoria::test {

struct ClippedCaption {
    QString where; // the window's title, then the widget's path in it
    QString text;
    QString problem;
};

inline void PrintTo(const ClippedCaption& clipped, std::ostream* out) {
    *out << "\n  " << clipped.where.toStdString() << " \"" << clipped.text.toStdString()
         << "\": " << clipped.problem.toStdString();
}

class CaptionCheck {
public:
    // Checks every shown captioned widget of window as it stands now.
    void check(QWidget* window) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->window() != window) {
                continue;
            }
            if (auto* header = qobject_cast<QHeaderView*>(widget)) {
                checkColumnTitles(header);
            } else {
                checkWidget(widget);
            }
        }
    }

    const std::vector<ClippedCaption>& clipped() const { return m_clipped; }
    // How many different widgets (by window, path and text) have been checked.
    int checkedCount() const { return static_cast<int>(m_checked.size()); }

private:
    // The text a widget shows and the rectangle (widget coordinates) it is drawn in.
    struct Caption {
        QString text;
        QRect room;
        QSize needed;
        Qt::Alignment alignment = Qt::AlignCenter;

        // Where the text is drawn: its size placed in the room as the widget aligns it.
        QRect drawn() const {
            return QStyle::alignedRect(Qt::LeftToRight, alignment, needed, room);
        }
    };

    static QString pathOf(const QWidget* widget) {
        QStringList parts;
        for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
            parts.prepend(w->objectName().isEmpty()
                              ? QString::fromLatin1(w->metaObject()->className())
                              : w->objectName());
        }
        return widget->window()->windowTitle() + QStringLiteral(": ") + parts.join(u'/');
    }

    // The text as drawn: a single "&" marks a mnemonic and is not drawn, "&&" draws one "&".
    static QString withoutMnemonic(const QString& text) {
        QString shown;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) {
                ++i;
            }
            shown += text[i];
        }
        return shown;
    }

    // The size of the glyphs of text, lines broken at line ends (and, with wrapWidth, wherever
    // the text needs to break to stay within that width). Qt lays out a line one pixel taller
    // than its glyphs (height() + 1 from rounding); the last line's extra pixel holds no ink.
    static QSize inkSize(const QFontMetrics& metrics, QString text,
                         std::optional<int> wrapWidth = std::nullopt) {
        text.remove(u'\r');
        const int lineStep = metrics.size(0, QStringLiteral("x\nx")).height() -
                             metrics.size(0, QStringLiteral("x")).height();
        if (wrapWidth) {
            const QRect box = metrics.boundingRect(QRect(0, 0, *wrapWidth, 1 << 20),
                                                   Qt::TextWordWrap | Qt::TextExpandTabs, text);
            return QSize(box.width(), box.height() - (lineStep - metrics.height()));
        }
        const QStringList lines = text.split(u'\n');
        int width = 0;
        for (const QString& line : lines) {
            width = std::max(width, metrics.horizontalAdvance(line));
        }
        return QSize(width, static_cast<int>(lines.size() - 1) * lineStep + metrics.height());
    }

    static QSize captionInk(const QWidget* widget, const QString& text) {
        return inkSize(widget->fontMetrics(), withoutMnemonic(text));
    }

    static QSize iconRoom(const QIcon& icon, QSize iconSize) {
        return icon.isNull() ? QSize() : QSize(iconSize.width() + 4, iconSize.height());
    }

    static std::optional<Caption> labelCaption(const QLabel* label) {
        if (label->text().isEmpty()) {
            return std::nullopt;
        }
        QRect room = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        if (label->indent() > 0) {
            room.setWidth(room.width() - label->indent());
        }
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            if (label->wordWrap()) {
                document.setTextWidth(room.width());
            }
            const QSize needed(static_cast<int>(std::ceil(document.idealWidth())),
                               static_cast<int>(std::ceil(document.size().height())));
            return Caption{document.toPlainText(), room, needed, label->alignment()};
        }
        // With a buddy, "&" marks a mnemonic. Blank lines at the end of a top-aligned text draw
        // nothing and take no room that matters.
        QString text = label->buddy() != nullptr ? withoutMnemonic(label->text()) : label->text();
        if (label->alignment() & Qt::AlignTop) {
            while (text.endsWith(u'\n') || text.endsWith(u'\r') || text.endsWith(u' ')) {
                text.chop(1);
            }
        }
        const QSize needed =
            inkSize(label->fontMetrics(), text,
                    label->wordWrap() ? std::optional<int>(room.width()) : std::nullopt);
        return Caption{label->text(), room, needed, label->alignment()};
    }

    static std::optional<Caption> buttonCaption(const QAbstractButton* button) {
        if (button->text().isEmpty()) {
            return std::nullopt;
        }
        QSize needed = captionInk(button, button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        Qt::Alignment alignment = Qt::AlignCenter;
        if (qobject_cast<const QCheckBox*>(button) != nullptr) {
            contents = QStyle::SE_CheckBoxContents;
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (qobject_cast<const QRadioButton*>(button) != nullptr) {
            contents = QStyle::SE_RadioButtonContents;
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) {
                return std::nullopt;
            }
            QStyleOptionToolButton toolOption;
            toolOption.initFrom(tool);
            const int frame =
                tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &toolOption, tool);
            return Caption{button->text(), tool->rect().adjusted(frame, frame, -frame, -frame),
                           needed};
        } else if (auto* push = qobject_cast<const QPushButton*>(button)) {
            if (push->isFlat()) {
                option.features |= QStyleOptionButton::Flat;
            }
            if (push->autoDefault() || push->isDefault()) {
                option.features |= QStyleOptionButton::AutoDefaultButton;
            }
        }
        const QSize icon = iconRoom(option.icon, option.iconSize);
        needed = QSize(needed.width() + icon.width(), std::max(needed.height(), icon.height()));
        return Caption{button->text(), button->style()->subElementRect(contents, &option, button),
                       needed, alignment};
    }

    static std::optional<Caption> groupCaption(const QGroupBox* group) {
        if (group->title().isEmpty()) {
            return std::nullopt;
        }
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = Qt::Alignment(group->alignment());
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isFlat()) {
            option.features |= QStyleOptionFrame::Flat;
        }
        const QRect room = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, group);
        return Caption{group->title(), room & group->rect(), captionInk(group, group->title())};
    }

    static std::optional<Caption> comboCaption(const QComboBox* combo) {
        if (combo->currentText().isEmpty() || combo->isEditable()) {
            return std::nullopt;
        }
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, combo);
        return Caption{combo->currentText(), room,
                       inkSize(combo->fontMetrics(), combo->currentText()),
                       Qt::AlignLeft | Qt::AlignVCenter};
    }

    static std::optional<Caption> captionOf(const QWidget* widget) {
        if (auto* label = qobject_cast<const QLabel*>(widget)) {
            return labelCaption(label);
        }
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            return buttonCaption(button);
        }
        if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
            return groupCaption(group);
        }
        if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
            return comboCaption(combo);
        }
        return std::nullopt;
    }

    // A shown widget stacked above widget or above one of its ancestors. A passing notice, which
    // clicks go through (the notice overlay that fades after a few seconds), hides nothing for
    // good and is not one.
    template <typename Found> static void forEachWidgetAbove(const QWidget* widget, Found found) {
        for (const QWidget* child = widget; !child->isWindow(); child = child->parentWidget()) {
            const QObjectList& siblings = child->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(child)) + 1;
                 i < siblings.size(); ++i) {
                auto* above = qobject_cast<const QWidget*>(siblings[i]);
                if (above != nullptr && above->isVisible() && !above->isWindow() &&
                    !above->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                    found(above, above->parentWidget());
                }
            }
        }
    }

    // Whether a widget stacked above covers all of widget: the window hides it that way.
    static bool isCoveredWhole(const QWidget* widget) {
        bool whole = false;
        forEachWidgetAbove(widget, [&](const QWidget* above, const QWidget* parent) {
            const QRect mine(widget->mapTo(parent, QPoint(0, 0)), widget->size());
            whole = whole || above->geometry().contains(mine);
        });
        return whole;
    }

    // The first thing that hides part of the text at drawn (widget coordinates): an ancestor's
    // edge, or a shown widget stacked above the widget or above one of its ancestors.
    static std::optional<QString> coverOf(const QWidget* widget, const QRect& drawn) {
        for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            const QRect inParent(widget->mapTo(parent, drawn.topLeft()), drawn.size());
            if (!parent->rect().contains(inParent)) {
                return QStringLiteral("cut by the edge of ") + pathOf(parent);
            }
        }
        std::optional<QString> cover;
        forEachWidgetAbove(widget, [&](const QWidget* above, const QWidget* parent) {
            const QRect inParent(widget->mapTo(parent, drawn.topLeft()), drawn.size());
            if (!cover && above->geometry().intersects(inParent)) {
                cover = QStringLiteral("covered by ") + pathOf(above);
            }
        });
        return cover;
    }

    // Each shown column title against its section, less the room the style keeps for the sort
    // mark and the margins.
    void checkColumnTitles(const QHeaderView* header) {
        const QAbstractItemModel* model = header->model();
        if (model == nullptr || isCoveredWhole(header)) {
            return;
        }
        for (int section = 0; section < header->count(); ++section) {
            const QString title =
                model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
            if (header->isSectionHidden(section) || title.isEmpty()) {
                continue;
            }
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = section;
            option.text = title;
            option.orientation = header->orientation();
            option.rect = header->orientation() == Qt::Horizontal
                              ? QRect(header->sectionViewportPosition(section), 0,
                                      header->sectionSize(section), header->height())
                              : QRect(0, header->sectionViewportPosition(section), header->width(),
                                      header->sectionSize(section));
            const QRect room =
                header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            report(header, Caption{title, room, inkSize(header->fontMetrics(), title)});
        }
    }

    void checkWidget(const QWidget* widget) {
        if (std::optional<Caption> caption = captionOf(widget);
            caption && !isCoveredWhole(widget)) {
            report(widget, *caption);
        }
    }

    void report(const QWidget* widget, const Caption& caption) {
        const QString where = pathOf(widget);
        m_checked.insert(where + u'|' + caption.text);
        QString problem;
        if (caption.needed.width() > caption.room.width() ||
            caption.needed.height() > caption.room.height()) {
            problem = QStringLiteral("needs %1 x %2, has %3 x %4")
                          .arg(caption.needed.width())
                          .arg(caption.needed.height())
                          .arg(caption.room.width())
                          .arg(caption.room.height());
        } else if (std::optional<QString> cover = coverOf(widget, caption.drawn())) {
            problem = *cover;
        } else {
            return;
        }
        const QString key = where + u'|' + caption.text + u'|' + problem;
        if (!m_reported.contains(key)) {
            m_reported.insert(key);
            m_clipped.push_back({where, caption.text, problem});
        }
    }

    std::vector<ClippedCaption> m_clipped;
    QSet<QString> m_checked;
    QSet<QString> m_reported;
};

} // namespace tastoria::test
