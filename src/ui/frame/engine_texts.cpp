/*
 * Shows the engine's texts in the interface's language. kEngineTexts lists every engine text as a
 * source in the "EngineTexts" context. engineText first looks a text up whole. A text with no
 * translation of its own is tried against patterns built from the sources that hold %1, %2 and so
 * on. A matching template's translation is then filled with the captured parts, each translated in
 * turn. The patterns are built on first use and only read after that.
 */
#include "ui/frame/engine_texts.h"

#include "ui/frame/gbk_qstring.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <vector>

namespace tastoria {
namespace {

// Every lookup uses this context, and it must equal the one named in each QT_TRANSLATE_NOOP below,
// or no translation is found.
constexpr const char* kContext = "EngineTexts";

// Every text the engine shows through the window, word for word as the engine writes it
// (trailing blanks included); %1, %2 ... stand for what it fills in.
const char* const kEngineTexts[] = {
    // Message titles.
    QT_TRANSLATE_NOOP("EngineTexts", "警告"),
    QT_TRANSLATE_NOOP("EngineTexts", "提示"),
    QT_TRANSLATE_NOOP("EngineTexts", "错误"),
    QT_TRANSLATE_NOOP("EngineTexts", "成功"),
    // The performance values and the key map's source.
    QT_TRANSLATE_NOOP("EngineTexts", "无操作"),
    QT_TRANSLATE_NOOP("EngineTexts", "加8度"),
    QT_TRANSLATE_NOOP("EngineTexts", "减8度"),
    QT_TRANSLATE_NOOP("EngineTexts", "左踏板"),
    QT_TRANSLATE_NOOP("EngineTexts", "右踏板"),
    QT_TRANSLATE_NOOP("EngineTexts", "开启"),
    QT_TRANSLATE_NOOP("EngineTexts", "关闭"),
    QT_TRANSLATE_NOOP("EngineTexts", "软件定义"),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱定义模式 - 按Esc使用软件定义"),
    // Key-map files.
    QT_TRANSLATE_NOOP("EngineTexts",
                      "加载定义文件完毕,并已成功记录定义文件路径,以便下次启动自动加载！  "),
    QT_TRANSLATE_NOOP("EngineTexts", "检测到定义文件存在超范围定义,加载定义已被终止！   "),
    QT_TRANSLATE_NOOP("EngineTexts", "保存定义文件完毕！  "),
    QT_TRANSLATE_NOOP("EngineTexts", "定义文件保存失败,请检查该位置是否可写！  "),
    QT_TRANSLATE_NOOP("EngineTexts",
                      " 这是软件初始默认的按键定义，您可按自己的需要进行相应的修改。"),
    QT_TRANSLATE_NOOP("EngineTexts", "修改已写入您自己的定义文件 dat/%1，以后启动自动加载；"
                                     "软件定义 dat/vkb.vmi 保持不变。"),
    // Auto-play.
    QT_TRANSLATE_NOOP("EngineTexts", "演奏速度小于100，自动演奏实时显示已关闭！"),
    QT_TRANSLATE_NOOP("EngineTexts",
                      "自动演奏实时显示已被关闭，您可以\r\n在选项菜单中手动启用本功能！"),
    QT_TRANSLATE_NOOP("EngineTexts",
                      "开启此功能在演奏速度比较快的时候，\r\n由于程序界面刷频率过高，会提高CPU\r\n"
                      "占用及增加程序响应延迟。"),
    // Score files.
    QT_TRANSLATE_NOOP("EngineTexts", "普通单音"),
    QT_TRANSLATE_NOOP("EngineTexts", "普通和弦"),
    QT_TRANSLATE_NOOP("EngineTexts", "复杂和弦"),
    QT_TRANSLATE_NOOP("EngineTexts", "高难欣赏"),
    QT_TRANSLATE_NOOP("EngineTexts", "本曲谱由 %1 编辑制作"),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱存档失败!   "),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱存档完毕!   "),
    QT_TRANSLATE_NOOP("EngineTexts", "无法写入文件：%1"),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱或作者昵称中含有曲谱文件的分隔符“||”或“m&#&m”，或含有"
                                     "无法存入曲谱文件的字符，请修改后再存档。"),
    QT_TRANSLATE_NOOP("EngineTexts", "此文件不是Tastoria曲谱文件!  "),
    QT_TRANSLATE_NOOP("EngineTexts", "所选文件数据不完整!  "),
    QT_TRANSLATE_NOOP("EngineTexts", "所选文件数据不完整!   "),
    // The score library.
    QT_TRANSLATE_NOOP("EngineTexts", "无"),
    QT_TRANSLATE_NOOP("EngineTexts", "本地"),
    QT_TRANSLATE_NOOP("EngineTexts", "网络"),
    QT_TRANSLATE_NOOP("EngineTexts", "下载中"),
    QT_TRANSLATE_NOOP("EngineTexts", "下载失败"),
    QT_TRANSLATE_NOOP("EngineTexts", "正在刷新本地曲谱库...."),
    QT_TRANSLATE_NOOP("EngineTexts", "正在查找本地曲谱库...."),
    QT_TRANSLATE_NOOP("EngineTexts", "正在读取服务器曲谱库列表...."),
    QT_TRANSLATE_NOOP("EngineTexts", "正在从服务器曲谱库中查找...."),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱库中共有 %1 个曲谱"),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱库中共有 %1 个符合查找条件的曲谱"),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱文件下载中，请稍候进行操作！"),
    QT_TRANSLATE_NOOP("EngineTexts", "新建分类"),
    // The upload.
    QT_TRANSLATE_NOOP("EngineTexts",
                      "还没有设置曲谱服务器，曲谱没有上传。请在 User.ini 的 [服务器] "
                      "一节写上 曲谱=服务器地址 再试。   "),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱编辑框内容不能为空！   "),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱名称和作者昵称不能为空！   "),
    QT_TRANSLATE_NOOP("EngineTexts", "请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！   "),
    QT_TRANSLATE_NOOP("EngineTexts", "正在生成欲上传曲谱数据..."),
    QT_TRANSLATE_NOOP("EngineTexts", "正在判断服务器中是否存在相同曲谱数据..."),
    QT_TRANSLATE_NOOP("EngineTexts", "服务器曲谱库中已经存在相同内容的曲谱！   "),
    QT_TRANSLATE_NOOP("EngineTexts", "正在判断是否为数据重复提交..."),
    QT_TRANSLATE_NOOP("EngineTexts", "已经有用户向服务器提交了相同内容的曲谱，请等待审核！   "),
    QT_TRANSLATE_NOOP("EngineTexts", "正在准备提交数据..."),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱上传成功，请等待管理员审核转正！    "),
    QT_TRANSLATE_NOOP("EngineTexts", "本次上传成功，请等待管理员审核转正！"),
    QT_TRANSLATE_NOOP("EngineTexts", "曲谱上传失败，请重新尝试本操作！    "),
    // Updates and the users online.
    QT_TRANSLATE_NOOP("EngineTexts", "文件大小： %1 KB\r\n已下载： %2 KB\r\n已完成百分比： %3 "
                                     "%\r\n下载速度： %4 KB/s"),
    QT_TRANSLATE_NOOP("EngineTexts", "当前有 %1 位VKB用户与您同在"),
    QT_TRANSLATE_NOOP("EngineTexts", "按键定义信息已完成初始化刷新操作！"),
    // The start.
    QT_TRANSLATE_NOOP("EngineTexts", "Tastoria初始化完毕！"),
};

// A source text with places to fill, paired with its anchored pattern, which has one capture group
// per place.
struct Template {
    QString source;
    QRegularExpression pattern;
};

// The texts with places to fill, each as a pattern that matches what the engine composes.
const std::vector<Template>& templates() {
    // Built on the first call. A function-local static is initialised only once, even when several
    // threads call at the same time.
    static const std::vector<Template> all = [] {
        std::vector<Template> result;
        // Only %1 to %9 count as places; a lone % or %0 stays literal text.
        static const QRegularExpression place(QStringLiteral("%[1-9]"));
        for (const char* text : kEngineTexts) {
            const QString source = QString::fromUtf8(text);
            if (!source.contains(place)) {
                continue;
            }
            // The pattern is each stretch of literal text escaped, then one lazy group (.*?) for
            // each place, then the escaped rest. "本曲谱由 %1 编辑制作" thus becomes the escaped "本曲谱由 ",
            // a group, and the escaped " 编辑制作".
            QString pattern = QStringLiteral("^");
            qsizetype from = 0;
            for (auto it = place.globalMatch(source); it.hasNext();) {
                const auto match = it.next();
                pattern +=
                    QRegularExpression::escape(source.mid(from, match.capturedStart() - from));
                pattern += QStringLiteral("(.*?)");
                from = match.capturedEnd();
            }
            // Anchored at both ends, so a pattern matches only a whole composed text, not one that
            // merely contains it.
            pattern += QRegularExpression::escape(source.mid(from)) + QStringLiteral("$");
            // DotMatchesEverything lets a filled-in part span line breaks.
            result.push_back(
                {source,
                 QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)});
            // Compiled here, once: from then on every thread only reads the patterns.
            result.back().pattern.optimize();
        }
        return result;
    }();
    return all;
}

} // namespace

QString engineText(const QString& text) {
    const QByteArray source = text.toUtf8();
    const QString whole = QCoreApplication::translate(kContext, source.constData());
    // A text found whole, or an empty one, is done. A text that comes back unchanged may still
    // have been composed from a template.
    if (whole != text || text.isEmpty()) {
        return whole;
    }
    // The first matching template wins, in the order of kEngineTexts.
    for (const Template& composed : templates()) {
        const auto match = composed.pattern.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        QString shown = QCoreApplication::translate(kContext, composed.source.toUtf8().constData());
        // translate hands the source back when it has no translation, so an equal result means the
        // template has none.
        if (shown == composed.source) {
            return text; // not translated: the engine's words stand
        }
        // Each captured part goes through engineText itself, so a filled-in engine text is
        // translated too. arg fills the lowest place number left, so a translation that reorders
        // %1 and %2 still gets the right parts.
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
            shown = shown.arg(engineText(match.captured(i)));
        }
        return shown;
    }
    return text;
}

// The GBK text is decoded to a QString first, then takes the same path.
QString engineText(std::string_view gbkText) {
    return engineText(fromGbk(gbkText));
}

} // namespace tastoria
