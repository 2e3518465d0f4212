/*
 * Builds the skin settings dialog and turns its controls into skin engine calls. Each slider
 * writes one SkinValue of the settings copy as it moves. The engine is called only on a
 * left-button release, and then with the whole group the slider belongs to. The language box saves
 * a choice for the next start. The skin button checks the chosen file's name, stores it as the
 * style and calls applySkin.
 */
#include "ui/skin/interface_settings_window.h"

#include "app/interface_language_setting.h"
#include "app/skin_engine_calls.h"
#include "base/paths.h"
#include "ui/frame/interface_language.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tastoria {
namespace {

// These are the slider's single step and page step, in slider units.
constexpr int kArrowStep = 1;
constexpr int kPageStep = 5;

// Hue, saturation and brightness reach the engine in one call, so a change to any of them sends
// all three.
bool isGroupOfColours(SkinValue which) {
    return which == SkinValue::Hue || which == SkinValue::Saturation ||
           which == SkinValue::Brightness;
}

} // namespace

// The base class runs first, so the slider already holds its final position. Only a left release
// signals; key and wheel changes update the setting and the label without an engine call.
void SkinSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit releasedByMouse();
    }
}

InterfaceSettingsWindow::InterfaceSettingsWindow(SkinSettings settings, SkinEngineCalls& engine,
                                                 std::function<void()> applySkin,
                                                 ChooseSkinFile chooseSkinFile, QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)), m_engine(engine),
      m_applySkin(std::move(applySkin)), m_chooseSkinFile(std::move(chooseSkinFile)) {
    setWindowTitle(tr("界面参数调整"));
    setObjectName(QStringLiteral("界面参数调整"));
    setFixedSize(ClientWidth, ClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(8);
    // QT_TR_NOOP only marks the captions; buildGroup translates them with tr when it makes the
    // labels.
    buildGroup(layout, tr("色调,饱和度,亮度"),
               {{SkinValue::Hue, QT_TR_NOOP("色调:")},
                {SkinValue::Saturation, QT_TR_NOOP("饱和度:")},
                {SkinValue::Brightness, QT_TR_NOOP("亮度:")}});
    buildGroup(layout, tr("Aero特效"),
               {{SkinValue::GlassTransparency, QT_TR_NOOP("透明度:")},
                {SkinValue::ShadowSize, QT_TR_NOOP("阴影大小:")},
                {SkinValue::ShadowSharpness, QT_TR_NOOP("阴影锐度:")},
                {SkinValue::ShadowBrightness, QT_TR_NOOP("阴影亮度:")},
                {SkinValue::GlassRed, QT_TR_NOOP("红色分量:")},
                {SkinValue::GlassGreen, QT_TR_NOOP("绿色分量:")},
                {SkinValue::GlassBlue, QT_TR_NOOP("蓝色分量:")}});
    buildGroup(layout, tr("菜单"), {{SkinValue::MenuOpacity, QT_TR_NOOP("透明度:")}});
    buildLanguageRow(layout);
    layout->addStretch(1);

    auto* change = new QPushButton(tr("更换程序皮肤"), this);
    change->setObjectName(QStringLiteral("更换程序皮肤"));
    change->setAutoDefault(false);
    layout->addWidget(change);
    connect(change, &QPushButton::clicked, this, &InterfaceSettingsWindow::changeSkin);
}

void InterfaceSettingsWindow::buildGroup(
    QVBoxLayout* layout, const QString& title,
    std::initializer_list<std::pair<SkinValue, const char*>> rows) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (const auto& entry : rows) {
        const auto which = entry.first; // a plain variable: lambdas capture it on every compiler
        const auto& caption = entry.second;
        // The enum's numeric value indexes both kSkinValueKeys and m_sliders, so the enum's order
        // must match those tables.
        const auto index = static_cast<std::size_t>(which);
        auto* slider = new SkinSlider(Qt::Horizontal, group);
        slider->setObjectName(QStringLiteral("滑块条") + QString::number(index + 1));
        slider->setRange(0, kSkinValueKeys[index].maximum);
        slider->setSingleStep(kArrowStep);
        slider->setPageStep(kPageStep);
        // This is set after the range, so a saved value outside 0..maximum is clamped by the
        // slider. It is also set before valueChanged is connected, so it does not write back into
        // the settings.
        slider->setValue(m_settings.value(which));
        m_sliders[index] = slider;

        auto* value = new QLabel(QString::number(slider->value()), group);
        // The label is wide enough for three digits plus a margin, so the column keeps its width
        // as the number changes.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 2);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(new QLabel(tr(caption), group), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(value, row, 2);
        ++row;

        // Every move, by mouse, key or wheel, updates the settings copy and the number shown.
        connect(slider, &QSlider::valueChanged, this, [this, which, value](int position) {
            m_settings.setValue(which, position);
            value->setNum(position);
        });
        connect(slider, &SkinSlider::releasedByMouse, this, [this, which] { applyGroupOf(which); });
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
}

void InterfaceSettingsWindow::buildLanguageRow(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(8, 0, 8, 0);
    auto* languages = new QComboBox(this);
    languages->setObjectName(QStringLiteral("界面语言"));
    for (const QString& code : InterfaceLanguage::offered()) {
        languages->addItem(InterfaceLanguage::nativeName(code), code);
    }
    // An empty saved value means no language has been chosen yet, and the language in force is
    // shown instead.
    const std::string saved = savedInterfaceLanguage(m_settings.userIni());
    const QString current =
        saved.empty() ? InterfaceLanguage::code() : QString::fromStdString(saved);
    // findData gives -1 for a code that is not offered; max turns that into the first entry.
    languages->setCurrentIndex(std::max(0, languages->findData(current)));
    auto* caption = new QLabel(tr("界面语言:"), this);
    caption->setBuddy(languages);
    row->addWidget(caption);
    row->addWidget(languages, 1);
    layout->addLayout(row);
    // activated fires only on a user's pick, so setting the index above saves nothing.
    connect(languages, &QComboBox::activated, this, [this, languages](int index) {
        chooseLanguage(languages->itemData(index).toString());
    });
}

void InterfaceSettingsWindow::chooseLanguage(const QString& code) {
    const std::string before = savedInterfaceLanguage(m_settings.userIni());
    // Nothing is saved when the pick equals the saved language, or when none is saved and the pick
    // is the language in force.
    if (before == code.toStdString() || (before.empty() && code == InterfaceLanguage::code())) {
        return;
    }
    // A failed save ends with an error message and shows no notice of a change.
    if (!saveInterfaceLanguage(m_settings.userIni(), code.toStdString())) {
        QMessageBox::warning(this, tr("错误"), tr("无法保存设置文件 User.ini。"));
        return;
    }
    // The windows are built in one language; a new one is taken up by the next start.
    QMessageBox::information(this, tr("提示"),
                             code == InterfaceLanguage::code()
                                 ? tr("界面语言保持不变。")
                                 : tr("界面语言将在下次启动 Tastoria 时更换为“%1”。")
                                       .arg(InterfaceLanguage::nativeName(code)));
}

void InterfaceSettingsWindow::applyGroupOf(SkinValue which) {
    if (isGroupOfColours(which)) {
        m_engine.adjustHsv(position(SkinValue::Hue), position(SkinValue::Saturation),
                           position(SkinValue::Brightness));
    } else if (which == SkinValue::MenuOpacity) {
        m_engine.setMenuAlpha(position(SkinValue::MenuOpacity));
    } else {
        // The two zeros are fixed arguments that the dialog has no slider for.
        m_engine.adjustAero(position(SkinValue::GlassTransparency),
                            position(SkinValue::ShadowBrightness),
                            position(SkinValue::ShadowSharpness), position(SkinValue::ShadowSize),
                            0, 0, position(SkinValue::GlassRed), position(SkinValue::GlassGreen),
                            position(SkinValue::GlassBlue));
    }
}

void InterfaceSettingsWindow::changeSkin() {
    const std::optional<QString> chosen = m_chooseSkinFile(this);
    if (!chosen) {
        return;
    }
    // The test looks for ".she" anywhere in the name, ignoring case, so "A.SHE" passes.
    if (!chosen->contains(QStringLiteral(".she"), Qt::CaseInsensitive)) {
        QMessageBox::warning(this, tr("警告"), tr("此文件不是有效的皮肤文件。   "));
        return;
    }
    // QFile::encodeName turns the path into the local 8-bit file-name encoding before it is
    // stored. The skin is then applied at once.
    m_settings.setStyle(QFile::encodeName(*chosen).toStdString());
    m_applySkin();
}

std::optional<QString> InterfaceSettingsWindow::askForSkinFile(QWidget* parent) {
    QFileDialog dialog(parent, tr("请选择皮肤文件"), QString::fromStdString(programSkinFolder()),
                       tr("皮肤文件 (*.she)"));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("she"));
    const QString ownFolder = QString::fromStdString(userSkinFolder());
    // The user's own skin folder is added to the sidebar only when it exists or could be created.
    if (ensureDirectory(userSkinFolder())) {
        QList<QUrl> places = dialog.sidebarUrls();
        places.append(QUrl::fromLocalFile(ownFolder));
        dialog.setSidebarUrls(places);
    }
    // Cancel, or an accept with no file, gives nullopt, which changeSkin treats as nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace tastoria
