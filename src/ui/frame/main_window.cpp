/*
 * Builds the main window by hand in a fixed 600 × 458 client area: the score box with the library
 * tabs laid over it, the row of performance values, the piano strip and keyboard picture, the
 * sound deck, the readout line with its link banner, plus the menus, the menu-bar emblem and the
 * tray icon. Widgets carry their design names as object names, and other code finds them by those
 * names (MainProgram looks up "曲谱编辑框", "速度", "托盘图标" and "soundDeck"), so renaming one breaks that
 * lookup. The constructor builds the menus before anything that attaches a menu, and places the
 * window only once every part exists. changeEvent turns activation changes into the activated and
 * deactivated signals, and a FirstActivation helper relays the first one.
 */
#include "ui/frame/main_window.h"

#include "ui/frame/decorative_pictures.h"
#include "ui/frame/first_activation.h"
#include "ui/frame/link_label.h"
#include "ui/frame/plain_text_box.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"
#include "ui/score/score_box_lock.h"
#include "ui/skin/interface_look.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tastoria {
namespace {

// Places in the client area (600 × 458). The keyboard picture and the strip stand where the
// design puts them; the rest is arranged around them: the library and the score box above,
// the row of performance values between them and the strip, the sound controls beside the
// keyboard picture, and the readout line at the bottom, whose middle part (136, 441, 352 × 16)
// is the design's place of the users-online label and the link banner.
const QRect upperArea(3, 3, 594, 222);
// Each band leaves a 3 px gap: the upper area ends at y 225, this row runs from 228 to 249, and
// the strip starts at 252.
const QRect valueRow(3, 228, 594, 21);
const QRect stripPlace(3, 252, PianoStripView::Width, PianoStripView::Height);
const QRect picturePlace(2, 323, KeyboardPicture::Width, KeyboardPicture::Height);
// The deck runs from x 467 to 597 and from y 323 to 439, just above the readout line at 441.
const QRect soundDeck(467, 323, 130, 116);
// The three readout places share the line at y 441, with 4 px between them: 4–132, 136–488 and
// 492–596.
const QRect clockPlace(4, 441, 128, 16);
const QRect counterPlace(136, 441, 352, 16);
const QRect cpuPlace(492, 441, 104, 16);

const QColor valueColour(150, 68, 0);
const QColor readoutColour(84, 100, 112);

// Plain text makes captions show exactly as written, never read as rich text.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A value label keeps the width of its widest text, so the row does not shift as it changes.
QLabel* makeValueLabel(QWidget* parent, const QString& name, const QString& caption,
                       const QStringList& texts, const QFont& font) {
    QLabel* label = makeLabel(parent, name, caption);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, valueColour);
    label->setPalette(palette);
    // Only the given texts are measured, plus 2 px. With an empty list the minimum width is just
    // 2, and the label sizes by its own text.
    int widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
    }
    label->setMinimumWidth(widest + 2);
    return label;
}

QSlider* makeSlider(QWidget* parent, const QString& name, int minimum, int maximum, int start) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    // A click on the groove moves the slider by a single step.
    slider->setPageStep(1);
    slider->setValue(start);
    return slider;
}

QTreeWidget* makeReportList(QWidget* parent, const QString& name,
                            const QList<std::pair<QString, int>>& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The column count and the widths come from the same list of (caption, width) pairs, in order.
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (const auto& column : columns) {
        headers.append(column.first);
    }
    list->setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        list->setColumnWidth(i, columns[i].second);
    }
    // Whatever width is left goes to the last column, so its given width works only as a minimum
    // look.
    list->header()->setStretchLastSection(true);
    return list;
}

QFrame* makePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // Palette colours, so that the panels follow the skin.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(alternate-base); border: "
                                        "1px solid palette(mid); border-radius: 3px; }")
                             .arg(name));
    return panel;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: palette(mid);"));
    return line;
}

} // namespace

QString MainWindow::baseCaptionText() {
    return QStringLiteral("Tastoria") + QStringLiteral(" 4.0 Deluxe 3");
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    // The caption is kept apart from the window title, which may change. MainProgram reads it at
    // start to set the state's base caption.
    m_baseCaption = baseCaptionText();
    setWindowTitle(m_baseCaption);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    // The menus must exist before buildUpperArea, buildTrayIcon and popUpOnRightClick run, since
    // all of them look menus up by title through m_menus.
    m_menus = std::make_unique<MainMenus>(this);
    // The decorative emblem sits in the free end of the menu bar.
    QLabel* emblem = makeLabel(menuBar(), QStringLiteral("图片框4"), QString());
    emblem->setPixmap(pianoEmblemPicture());
    emblem->setFixedSize(emblem->pixmap().size());
    menuBar()->setCornerWidget(emblem, Qt::TopRightCorner);
    // With a fixed size constraint the window takes its size hint and cannot be resized, so the
    // client area stays 600 × 458.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Siblings created later stack above earlier ones, so the order of these calls also decides
    // what covers what where places meet.
    buildUpperArea(client);
    buildValueRow(client);

    m_pianoStrip = new PianoStripView(client);
    m_pianoStrip->setGeometry(stripPlace);
    m_keyboardPicture = new KeyboardPicture(client);
    m_keyboardPicture->setGeometry(picturePlace);

    buildSoundDeck(client);
    buildReadoutLine(client);
    buildTrayIcon();
    // Placement comes last so that the size hint covers the menu bar and every part built above.
    placeOnScreen();
    connect(new FirstActivation(*this), &FirstActivation::firstActivated, this,
            &MainWindow::firstActivated);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildUpperArea(QWidget* client) {
    // The score box and the library share one place; the library lies on top, and hiding it
    // uncovers the score box.
    auto* scoreBox = new PlainTextBox(client);
    scoreBox->setObjectName(QStringLiteral("曲谱编辑框"));
    scoreBox->setGeometry(upperArea);
    // The score box starts locked.
    setScoreBoxLocked(*scoreBox, true);
    scoreBox->setFont(interfaceFont(10.5));
    popUpOnRightClick(scoreBox, QStringLiteral("曲谱框"));

    auto* tabs = new QTabWidget(client);
    tabs->setObjectName(QStringLiteral("选择夹1"));
    tabs->setGeometry(upperArea);
    tabs->setDocumentMode(false);
    tabs->addTab(buildLibraryPage(), tr("曲谱库"));
    tabs->addTab(buildFavouritesPage(), tr("我的收藏"));
    tabs->addTab(buildUploadPage(), tr("曲谱上传"));
    tabs->addTab(buildUpdatePage(), tr("软件升级"));
    // The reload of all local scores, beside the tabs.
    auto* reload = new QToolButton(tabs);
    reload->setObjectName(QStringLiteral("按钮2"));
    reload->setText(tr("重载本地曲谱"));
    reload->setToolTip(tr("把本地曲谱库的曲谱逐一载入，旧格式的曲谱文件改写为当前格式"));
    reload->setAutoRaise(true);
    reload->setFocusPolicy(Qt::NoFocus);
    tabs->setCornerWidget(reload, Qt::TopRightCorner);
    // Raising the tabs keeps the library over the score box whatever is created later. Hiding
    // "选择夹1" uncovers the box.
    tabs->raise();
}

QWidget* MainWindow::buildLibraryPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    // The status strip shows only while a listing runs, over the list's column titles (see
    // LibraryListView), so no row moves as it comes and goes.
    QFrame* strip = makePanel(page, QStringLiteral("画板5"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 0, 6, 0);
    stripLayout->setSpacing(6);
    auto* busyPicture = makeLabel(strip, QStringLiteral("图片框1"), QString());
    busyPicture->setPixmap(busyNotePicture());
    busyPicture->setFixedSize(16, 16);
    stripLayout->addWidget(busyPicture);
    stripLayout->addWidget(makeLabel(strip, QStringLiteral("标签118"), QString()), 1);
    // Ends the listing (or the reload) that the strip shows; Esc keeps its own meaning.
    auto* cancel = new QToolButton(strip);
    cancel->setObjectName(QStringLiteral("取消列表"));
    cancel->setText(QStringLiteral("取消"));
    cancel->setAutoRaise(true);
    cancel->setFocusPolicy(Qt::NoFocus);
    stripLayout->addWidget(cancel);
    strip->hide();

    // The MD5 column is kept narrow at 38 px, and the name column gets the most room.
    QTreeWidget* list = makeReportList(page, QStringLiteral("曲谱列表框"),
                                       {{QStringLiteral("MD5"), 38},
                                        {tr("曲谱名称"), 250},
                                        {tr("编辑制作"), 120},
                                        {tr("状态"), 80},
                                        {tr("难度分类"), 80}});
    popUpOnRightClick(list, QStringLiteral("曲谱库列表"));
    layout->addWidget(list, 1);
    return page;
}

QWidget* MainWindow::buildFavouritesPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* categories = new QListWidget(page);
    categories->setObjectName(QStringLiteral("收藏分类"));
    // The category list keeps a fixed width, and the score list takes the rest through its stretch
    // factor of 1.
    categories->setFixedWidth(100);
    popUpOnRightClick(categories, QStringLiteral("收藏"));
    layout->addWidget(categories);

    QTreeWidget* scores =
        makeReportList(page, QStringLiteral("曲谱列表框1"),
                       {{tr("曲谱名称"), 250}, {tr("编辑制作"), 120}, {tr("难度分类"), 100}});
    popUpOnRightClick(scores, QStringLiteral("收藏曲谱"));
    layout->addWidget(scores, 1);
    return page;
}

QWidget* MainWindow::buildUploadPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(5);
    auto* name = new QLineEdit(page);
    name->setObjectName(QStringLiteral("编辑框1"));
    auto* nickname = new QLineEdit(page);
    nickname->setObjectName(QStringLiteral("编辑框2"));
    form->addWidget(new QLabel(tr("曲谱名称:"), page), 0, 0);
    form->addWidget(name, 0, 1);
    form->addWidget(new QLabel(tr("作者昵称:"), page), 1, 0);
    form->addWidget(nickname, 1, 1);

    auto* category = new QGroupBox(tr("难度分类"), page);
    auto* categoryLayout = new QGridLayout(category);
    categoryLayout->setContentsMargins(8, 2, 8, 4);
    categoryLayout->setVerticalSpacing(2);
    const QStringList categories = {tr("普通单音"), tr("普通和弦"), tr("复杂和弦"), tr("高难欣赏")};
    // Four radio buttons sit in a 2 × 2 grid: row i / 2, column i % 2. So i = 3 goes to row 1,
    // column 1, named "单选框4". They share the group box as parent, which makes them exclusive, and
    // the first one starts checked.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(categories[i], category);
        radio->setObjectName(QStringLiteral("单选框") + QString::number(i + 1));
        radio->setChecked(i == 0);
        categoryLayout->addWidget(radio, i / 2, i % 2);
    }
    form->addWidget(category, 2, 0, 1, 2);

    auto* upload = new QPushButton(tr("开始上传"), page);
    upload->setObjectName(QStringLiteral("按钮1"));
    auto* progress = new QProgressBar(page);
    progress->setObjectName(QStringLiteral("进度条1"));
    // The progress bar runs from 0 to 100 and starts empty, without a text. Its height is fixed at
    // 12 so that it sits beside the button.
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setFixedHeight(12);
    auto* action = new QHBoxLayout;
    action->addWidget(upload);
    action->addWidget(progress, 1);
    form->addLayout(action, 3, 0, 1, 2);
    form->addWidget(makeLabel(page, QStringLiteral("标签17"), QString()), 4, 0, 1, 2);
    // The stretch on the empty row 5 pushes the form rows up to the top of the page.
    form->setRowStretch(5, 1);
    layout->addLayout(form, 1);

    QFrame* notesPanel = makePanel(page, QStringLiteral("uploadNotes"));
    auto* notesLayout = new QVBoxLayout(notesPanel);
    notesLayout->setContentsMargins(10, 6, 10, 6);
    QLabel* notes =
        makeLabel(notesPanel, QStringLiteral("标签18"),
                  tr("※专用服务器保存曲谱数据\r\n\r\n※采用更加合理的曲谱重复性效验算法\r\n\r\n"
                     "※曲谱框中欲上传的数据不能为空\r\n\r\n"
                     "※曲谱名称及作者昵称中不能包含不能为文件名的字符\r\n\r\n"
                     "※曲谱名称及作者昵称字符有长度限制\r\n\r\n"));
    notes->setWordWrap(true);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notesLayout->addWidget(notes);
    // The notes panel keeps 262 px, and the form takes the remaining width through its stretch of
    // 1.
    notesPanel->setFixedWidth(262);
    layout->addWidget(notesPanel);
    return page;
}

QWidget* MainWindow::buildUpdatePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 24, 40, 16);
    layout->setSpacing(10);
    // Status, progress and details stack in the middle of the page. The progress bar and the
    // details start hidden.
    QLabel* status = makeLabel(page, QStringLiteral("标签19"), QString());
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    layout->addWidget(status);
    auto* progress = new QProgressBar(page);
    progress->setObjectName(QStringLiteral("进度条2"));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->hide();
    layout->addWidget(progress);
    QLabel* details = makeLabel(page, QStringLiteral("标签20"), QString());
    details->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    details->hide();
    layout->addWidget(details);
    layout->addStretch(1);
    return page;
}

void MainWindow::buildValueRow(QWidget* client) {
    QFrame* row = makePanel(client, QStringLiteral("valueRow"));
    row->setGeometry(valueRow);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);

    // Both texts of a pair are measured by makeValueLabel, so the label never changes width when
    // the state flips.
    const QStringList offOn = {tr("开启"), tr("关闭")};
    const QStringList octave = {tr("加8度"), tr("减8度"), tr("无操作")};
    const QStringList pedal = {tr("左踏板"), tr("右踏板"), tr("无操作")};
    // The pedals are the two Shift keys (the Ctrl keys step the transposition), so the pedal
    // caption names Shift.
    // Auto sustain starts off, so its value label starts with the text that means off; from
    // the first toggle on it follows the menu's check mark.
    const struct {
        const char* staticName;
        QString staticCaption;
        const char* valueName;
        QString start;
        QStringList texts;
    } pairs[] = {
        {"标签7", tr("延音(F9): "), "延音", tr("关闭"), offOn},
        {"标签9", tr("八度(F11 F12): "), "八度", tr("无操作"), octave},
        {"标签13", tr("踏板(左右Shift): "), "踏板", tr("无操作"), pedal},
        {"标签3", tr("按键定义: "), "定义", tr("软件定义"), {}},
    };
    // A size smaller than the rest of the window keeps the longest state of the row, the score
    // definition's "曲谱定义模式 - 按Esc使用软件定义", inside the row.
    const QFont rowFont = interfaceFont(8.5);
    // Dividers go only between pairs, so the four pairs get three dividers, each with 6 px on
    // either side.
    bool first = true;
    for (const auto& pair : pairs) {
        if (!first) {
            layout->addSpacing(6);
            layout->addWidget(makeDivider(row));
            layout->addSpacing(6);
        }
        first = false;
        QLabel* caption = makeLabel(row, QString::fromUtf8(pair.staticName), pair.staticCaption);
        caption->setFont(rowFont);
        layout->addWidget(caption);
        layout->addWidget(makeValueLabel(row, QString::fromUtf8(pair.valueName), pair.start,
                                         pair.texts, rowFont));
    }
    // The trailing stretch keeps the pairs packed to the left end of the row.
    layout->addStretch(1);
}

void MainWindow::buildSoundDeck(QWidget* client) {
    auto* deck = new QWidget(client);
    deck->setObjectName(QStringLiteral("soundDeck"));
    deck->setGeometry(soundDeck);
    auto* grid = new QGridLayout(deck);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);

    auto* devices = new QComboBox(deck);
    devices->setObjectName(QStringLiteral("设备列表"));
    devices->setPlaceholderText(tr("MIDI 输出设备"));
    devices->setToolTip(tr("MIDI 输出设备"));
    auto* instruments = new QComboBox(deck);
    instruments->setObjectName(QStringLiteral("乐器列表"));
    instruments->setPlaceholderText(tr("乐器"));
    instruments->setToolTip(tr("乐器"));
    instruments->setMaxVisibleItems(20);
    for (QComboBox* combo : {devices, instruments}) {
        // Both combos are sized for about 8 characters, so they fit in the 130 px deck, while
        // their drop-down lists open at least 220 px wide so that long names stay readable.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        combo->view()->setMinimumWidth(220);
    }
    // Beside the device list: how the built-in synth reaches the sound system (its menu is
    // filled by SoundControls).
    // A narrow button: the device list keeps the room its longest name needs.
    auto* audioOutput = new QToolButton(deck);
    audioOutput->setObjectName(QStringLiteral("音频输出"));
    audioOutput->setText(QStringLiteral("…"));
    audioOutput->setToolTip(tr("音频输出与缓冲"));
    audioOutput->setPopupMode(QToolButton::InstantPopup);
    audioOutput->setAutoRaise(true);
    audioOutput->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"
                                              "QToolButton::menu-indicator { image: none; }"));
    QFont small = audioOutput->font();
    small.setPointSizeF(7.0);
    audioOutput->setFont(small);
    // At 12 px the button takes almost nothing from the device list, which has stretch 1 in its
    // row.
    audioOutput->setFixedWidth(12);
    auto* deviceRow = new QHBoxLayout();
    deviceRow->setSpacing(0);
    deviceRow->addWidget(devices, 1);
    deviceRow->addWidget(audioOutput);
    // Device and instrument rows span all three columns of the grid; the rows below use label,
    // control and value columns.
    grid->addLayout(deviceRow, 0, 0, 1, 3);
    grid->addWidget(instruments, 1, 0, 1, 3);

    grid->addWidget(makeLabel(deck, QStringLiteral("标签11"), tr("力度:")), 2, 0);
    // The velocity slider runs from 1 to 10 and starts at 8. Its value label starts at "80" and
    // reserves the width of "100".
    QSlider* velocitySlider = makeSlider(deck, QStringLiteral("音量"), 1, 10, 8);
    grid->addWidget(velocitySlider, 2, 1);
    QLabel* velocity = makeValueLabel(deck, QStringLiteral("标签8"), QStringLiteral("80"),
                                      {QStringLiteral("100")}, deck->font());
    velocity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(velocity, 2, 2);

    grid->addWidget(makeLabel(deck, QStringLiteral("标签4"), tr("移调:")), 3, 0);
    // The transposition slider runs from 1 to 12 and starts at 4. Its label starts at "C" and
    // reserves the width of the wider of "G#" and "100".
    QSlider* transpositionSlider = makeSlider(deck, QStringLiteral("移调"), 1, 12, 4);
    grid->addWidget(transpositionSlider, 3, 1);
    QLabel* key = makeValueLabel(deck, QStringLiteral("标签6"), QStringLiteral("C"),
                                 {QStringLiteral("G#"), QStringLiteral("100")}, deck->font());
    key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(key, 3, 2);

    auto* speed = new QComboBox(deck);
    speed->setObjectName(QStringLiteral("速度"));
    // The speed box is editable but uses NoInsert, so a typed value is used without being added to
    // the list. The first item, 150, is the one selected at start.
    speed->setEditable(true);
    speed->setInsertPolicy(QComboBox::NoInsert);
    speed->addItems(
        {QStringLiteral("150"), QStringLiteral("70"), QStringLiteral("80"), QStringLiteral("90")});
    speed->setCurrentIndex(0);
    speed->setToolTip(tr("自动演奏每一步的时间（毫秒）"));
    grid->addWidget(makeLabel(deck, QStringLiteral("speedCaption"), tr("速度:")), 4, 0);
    grid->addWidget(speed, 4, 1, 1, 2);
    // Column 1, the sliders and the speed box, takes all the spare width of the deck.
    grid->setColumnStretch(1, 1);

    // Every key of the keyboard plays a note, and a list or slider holding the keyboard focus
    // would follow the notes played (a digit picks an instrument, a letter a device). They are
    // worked with the mouse and never take the focus; the speed box, which is typed into, does.
    for (QWidget* control : std::initializer_list<QWidget*>{devices, audioOutput, instruments,
                                                            velocitySlider, transpositionSlider}) {
        control->setFocusPolicy(Qt::NoFocus);
    }
}

void MainWindow::buildReadoutLine(QWidget* client) {
    QFont small = interfaceFont(8.5);
    // Every readout label shares the 8.5 pt font, the readout colour and vertical centring, and
    // sits at a fixed place without a layout.
    auto readout = [&](const QString& name, const QString& caption, const QRect& place,
                       Qt::Alignment alignment) {
        QLabel* label = makeLabel(client, name, caption);
        label->setGeometry(place);
        label->setFont(small);
        label->setAlignment(alignment | Qt::AlignVCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, readoutColour);
        label->setPalette(palette);
        return label;
    };
    readout(QStringLiteral("时间"), QStringLiteral("time:-:-:-"), clockPlace, Qt::AlignLeft);
    readout(QStringLiteral("CPU"), QStringLiteral("CPU:---%"), cpuPlace, Qt::AlignRight);
    // This label is the users-online counter. The banner below is placed over the same rectangle.
    readout(QStringLiteral("键盘处理"), tr("当前有 * 位VKB用户与您同在"), counterPlace,
            Qt::AlignHCenter);

    // The link banner covers the users-online label while it is visible. Its first target is
    // a setting of the installation; until one is given the caption is inert.
    auto* banner = new LinkLabel(client);
    banner->setObjectName(QStringLiteral("超级链接框"));
    banner->setGeometry(counterPlace);
    QFont underlined = small;
    underlined.setUnderline(true);
    banner->setFont(underlined);
    banner->setAlignment(Qt::AlignCenter);
    // A filled background keeps the counter label from showing through while the banner is
    // visible, and raise() puts it above that label.
    banner->setAutoFillBackground(true);
    // An empty QUrl leaves the caption without a target until one is set.
    banner->setLink(tr("点击加入键盘钢琴学院，与万级学员一起交流探讨"), QUrl());
    banner->raise();
}

void MainWindow::buildTrayIcon() {
    // The tray icon takes the window's icon and is found later by its object name.
    auto* tray = new QSystemTrayIcon(windowIcon(), this);
    tray->setObjectName(QStringLiteral("托盘图标"));
    tray->setToolTip(QStringLiteral("Tastoria"));
    tray->setContextMenu(m_menus->menu(QStringLiteral("托盘")));
}

void MainWindow::popUpOnRightClick(QWidget* widget, const QString& menuTitle) {
    QMenu* menu = m_menus->menu(menuTitle);
    // With a custom policy the widget emits customContextMenuRequested instead of showing its own
    // menu.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the position in their viewport's coordinates.
    auto* scrollArea = qobject_cast<QAbstractScrollArea*>(widget);
    // For scroll areas the position is mapped from the viewport, so the menu opens at the cursor
    // and not shifted by the frame or the header.
    QWidget* origin = scrollArea != nullptr ? scrollArea->viewport() : widget;
    // The menu is the connection's context, so the connection ends if the menu is destroyed.
    connect(widget, &QWidget::customContextMenuRequested, menu,
            [menu, origin](const QPoint& pos) { menu->popup(origin->mapToGlobal(pos)); });
}

void MainWindow::placeOnScreen() {
    // Without a primary screen the window keeps whatever position Qt gives it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize size = sizeHint();
    // This centres the window in the available area. For example, a 610 × 520 hint on a 1920 ×
    // 1040 area at (0, 0) moves to (655, 260). std::max keeps a window larger than the area at its
    // top-left corner, never off it.
    move(available.left() + std::max(0, (available.width() - size.width()) / 2),
         available.top() + std::max(0, (available.height() - size.height()) / 2));
}

void MainWindow::changeEvent(QEvent* event) {
    // The base class handles the event first. Only activation changes go on to the signals.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) {
        return;
    }
    // isActiveWindow() already reflects the change here, so each change emits exactly one of the
    // two signals.
    if (isActiveWindow()) {
        emit activated();
    } else {
        emit deactivated();
    }
}

} // namespace tastoria
