/*
 * Builds each caption and notice once, on first call, by converting its literal to GBK into a
 * function-local static, and returns a reference to it. Callers on any thread then share one
 * string whose address stays fixed for the rest of the program.
 */
#include "score/player_texts.h"

#include "text/gbk.h"

namespace tastoria::player_text {

const std::string& playCaptionStart() {
    static const std::string text = gbk("&P.自动演奏");
    return text;
}

const std::string& playCaptionStop() {
    static const std::string text = gbk("&P.停止演奏");
    return text;
}

const std::string& quickSwitchCaptionStart() {
    static const std::string text = gbk("     自动演奏");
    return text;
}

const std::string& quickSwitchCaptionStop() {
    static const std::string text = gbk("     停止演奏");
    return text;
}

const std::string& slowSpeedNotice() {
    static const std::string text = gbk("演奏速度小于100，自动演奏实时显示已关闭！");
    return text;
}

const std::string& liveDisplayOffNotice() {
    static const std::string text =
        gbk("自动演奏实时显示已被关闭，您可以\r\n在选项菜单中手动启用本功能！");
    return text;
}

const std::string& liveDisplayCostNotice() {
    // Adjacent literals join into one string before conversion, so the CR LF pairs sit inside a
    // single notice.
    static const std::string text = gbk("开启此功能在演奏速度比较快的时候，\r\n"
                                        "由于程序界面刷频率过高，会提高CPU\r\n"
                                        "占用及增加程序响应延迟。");
    return text;
}

} // namespace tastoria::player_text
