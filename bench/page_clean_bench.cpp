// Speed of the page cleanup: a 1 MB forum page (posts of note lines, each line carrying hidden
// interference, with links, fonts, bold text and images) to its plain text, as the clipboard
// holds it (UTF-8) and as a saved GBK page that is decoded first.

#include "score/page_cleanup.h"
#include "text/gbk.h"
#include "text/page_encoding.h"

#include <benchmark/benchmark.h>

namespace tastoria {
namespace {

const std::string& forumPage() {
    static const std::string page = [] {
        const std::string post =
            "<div class=\"postbody\"><div class=\"t_msgfont\"><font size=\"4\" color=\"#0000FF\">"
            "<b>【小星星】</b></font> 作者：<a href=\"http://bbs.example/space-uid-88.html\">琴友"
            "</a><br />\n"
            "<span style=\"display:none\">k3Xq</span>qqtt yyt<br />\n"
            "<font style=\"font-size:0px;color:#FFFFFF\">x9f</font>rree wwq<br />\n"
            "<span style=\"font-size: 0pt\">8fZ<span>0</span></span>ttrr eew&nbsp;-&nbsp;(qe)"
            "<br />\n<SPAN Style=\"DISPLAY: none\">Qz</SPAN>{tyu} 八加 qwer 八减<br />\n"
            "<img src=\"http://bbs.example/images/smilies/smile.gif\" border=\"0\" /><br />\n"
            "<p>歌词：一闪一闪亮晶晶，满天都是小星星</p></div></div>\n";
        std::string all = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=utf-8\"><title>forum</title></head><body>";
        while (all.size() < 1'000'000) {
            all += post;
        }
        return all + "</body></html>";
    }();
    return page;
}

void BM_CleanForumPage(benchmark::State& state) {
    const std::string& page = forumPage();
    const CleanupOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cleanPage(page, options));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CleanForumPage)->Unit(benchmark::kMillisecond);

void BM_CleanSavedGbkPage(benchmark::State& state) {
    std::string page = utf8ToGbk(forumPage());
    const std::string declared = "charset=utf-8";
    page.replace(page.find(declared), declared.size(), "charset=gbk");
    const CleanupOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cleanPage(pageAsUtf8(page), options));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CleanSavedGbkPage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

BENCHMARK_MAIN();
