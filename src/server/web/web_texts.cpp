/*
 * Holds the page words for both languages, the English names of the four categories, and the
 * reading of an Accept-Language header. webTexts hands a page builder one of two constant tables,
 * and categoryShown maps a stored Chinese category name to what an English page shows.
 * preferredLanguage splits the header into comma-separated entries, reads each entry's q value
 * through qualityOf, and keeps the best English and the best Chinese entry, using entry order to
 * settle ties. filledIn then puts numbers or names into the "{x}" fields of the chosen words.
 */
#include "server/web/web_texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace tastoria::server::web {

namespace {

// Designated initializers must name the members in the order WebTexts declares them, and any
// member left out would be an empty string_view.
constexpr WebTexts kChinese{
    .htmlLanguage = "zh-CN",
    .siteName = "Tastoria 曲谱库",
    .navLibrary = "曲谱库",
    .navUpload = "上传曲谱",
    .navReview = "审核",
    .navSignIn = "管理员登录",
    .signOut = "退出",
    .signedInAs = "已登录：",
    .footer = "曲谱可用 Tastoria 键盘钢琴打开和演奏。",

    .searchLabel = "搜索",
    .searchPlaceholder = "曲谱名称或作者",
    .searchButton = "搜索",
    .allCategories = "全部分类",
    .sortLabel = "排序",
    .sortNewest = "最新发布",
    .sortName = "曲谱名称",
    .sortAuthor = "作者",
    .countAll = "共 {n} 首曲谱",
    .countMatched = "找到 {m} 首，共 {n} 首曲谱",
    .columnName = "曲谱名称",
    .columnAuthor = "作者",
    .columnCategory = "难度分类",
    .columnPublished = "发布时间",
    .noScores = "没有找到曲谱。",
    .previousPage = "上一页",
    .nextPage = "下一页",
    .pageOf = "第 {p} 页，共 {n} 页",

    .author = "作者",
    .category = "难度分类",
    .published = "发布时间",
    .uploaded = "上传时间",
    .scoreText = "曲谱",
    .download = "下载曲谱文件",
    .downloadHint = "下载后双击即可在 Tastoria 中打开并演奏。",
    .listen = "试听",
    .stop = "停止",
    .loading = "正在载入音色……",
    .playing = "正在试听",
    .ended = "试听完毕",
    .playFailed = "无法试听：此浏览器不能播放，或音色载入失败。",
    .pendingScore = "此曲谱正在等待审核，只有管理员能看到。",

    .uploadTitle = "曲谱上传",
    .uploadIntro = "上传的曲谱经管理员审核后出现在曲谱库中。",
    .uploadName = "曲谱名称:",
    .uploadAuthor = "作者昵称:",
    .uploadCategory = "难度分类",
    .uploadText = "曲谱（键名文字，可直接粘贴）",
    .uploadFile = "或选择曲谱文件（.vkb）",
    .uploadButton = "开始上传",
    .uploadEmptyText = "曲谱编辑框内容不能为空！   ",
    .uploadEmptyNames = "曲谱名称和作者昵称不能为空！   ",
    .uploadBadCharacters = "请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！   ",
    .uploadTooLong = "上传失败：曲谱名称最长20字节，作者昵称最长18字节。",
    .uploadBadCategory = "上传失败：难度分类应为普通单音、普通和弦、复杂和弦或高难欣赏。",
    .uploadNotAScore = "上传失败：所传文件不是有效的曲谱文件。",
    .uploadTooLarge = "上传失败：曲谱文件不能超过1MB。",
    .uploadPublishedAlready = "服务器曲谱库中已经存在相同内容的曲谱！   ",
    .uploadPendingAlready = "已经有用户向服务器提交了相同内容的曲谱，请等待审核！   ",
    .uploadDone = "曲谱上传成功，请等待管理员审核转正！    ",
    .uploadFailed = "曲谱上传失败，请重新尝试本操作！    ",

    .signInTitle = "管理员登录",
    .userName = "用户名",
    .password = "密码",
    .signInButton = "登录",
    .signInWrong = "用户名或密码不正确。",
    .signInLimited = "登录失败次数过多，请 {m} 分钟后再试。",

    .reviewTitle = "曲谱审核",
    .reviewPending = "{n} 首曲谱等待审核。",
    .reviewNothing = "没有等待审核的曲谱。",
    .approve = "通过",
    .reject = "拒绝",
    .remove = "删除",
    .reviewLog = "审核记录",
    .logApproved = "通过",
    .logRejected = "拒绝",
    .logRemoved = "删除",
    .doneApproved = "已通过，曲谱已发布：",
    .doneRejected = "已拒绝：",
    .doneRemoved = "已从曲谱库删除：",
    .handledAlready = "此曲谱已由其他管理员处理，或已不存在。",
    .removeHint = "管理员可在已发布曲谱的页面上将其删除。",

    .notFound = "没有这个曲谱。",
    .formExpired = "表单已过期，请重新打开页面后再提交。",
    .unavailable = "服务器暂时无法读取曲谱库，请稍后再试。",
    .signInFirst = "请先以管理员身份登录。",
};

// Has the same members as the Chinese table; webTexts returns it only for Language::English.
constexpr WebTexts kEnglish{
    .htmlLanguage = "en",
    .siteName = "Tastoria scores",
    .navLibrary = "Library",
    .navUpload = "Upload",
    .navReview = "Review",
    .navSignIn = "Moderator sign-in",
    .signOut = "Sign out",
    .signedInAs = "Signed in as ",
    .footer = "Open and play the scores with Tastoria, the keyboard piano.",

    .searchLabel = "Search",
    .searchPlaceholder = "Name or author",
    .searchButton = "Search",
    .allCategories = "All categories",
    .sortLabel = "Sort",
    .sortNewest = "Newest",
    .sortName = "Name",
    .sortAuthor = "Author",
    .countAll = "{n} scores",
    .countMatched = "{m} found of {n} scores",
    .columnName = "Name",
    .columnAuthor = "Author",
    .columnCategory = "Category",
    .columnPublished = "Published",
    .noScores = "No score found.",
    .previousPage = "Previous",
    .nextPage = "Next",
    .pageOf = "Page {p} of {n}",

    .author = "Author",
    .category = "Category",
    .published = "Published",
    .uploaded = "Uploaded",
    .scoreText = "Score",
    .download = "Download the score file",
    .downloadHint = "Double-click the downloaded file to open and play it in Tastoria.",
    .listen = "Listen",
    .stop = "Stop",
    .loading = "Loading the sounds…",
    .playing = "Playing",
    .ended = "Finished",
    .playFailed = "Cannot play: this browser cannot, or the sounds did not load.",
    .pendingScore = "This score waits for review; only moderators see it.",

    .uploadTitle = "Upload a score",
    .uploadIntro = "Uploaded scores appear in the library once a moderator has approved them.",
    .uploadName = "Name:",
    .uploadAuthor = "Your nickname:",
    .uploadCategory = "Category",
    .uploadText = "Score (key-name text; paste it here)",
    .uploadFile = "or choose a score file (.vkb)",
    .uploadButton = "Upload",
    .uploadEmptyText = "The score is empty.",
    .uploadEmptyNames = "Give the score's name and your nickname.",
    .uploadBadCharacters =
        "The name or the nickname holds a character that a file name may not hold.",
    .uploadTooLong = "The name may have at most 20 bytes (10 Chinese characters), the nickname 18.",
    .uploadBadCategory = "Choose one of the four categories.",
    .uploadNotAScore = "The file is not a valid score file.",
    .uploadTooLarge = "A score file may be at most 1 MB.",
    .uploadPublishedAlready = "The library has a score with the same content already.",
    .uploadPendingAlready =
        "Someone has uploaded a score with the same content; it waits for review.",
    .uploadDone = "Uploaded. The score waits for a moderator's approval.",
    .uploadFailed = "The upload failed; please try again.",

    .signInTitle = "Moderator sign-in",
    .userName = "Name",
    .password = "Password",
    .signInButton = "Sign in",
    .signInWrong = "Wrong name or password.",
    .signInLimited = "Too many failed sign-ins from your address: try again in {m} minutes.",

    .reviewTitle = "Review",
    .reviewPending = "{n} scores wait for review.",
    .reviewNothing = "No score waits for review.",
    .approve = "Approve",
    .reject = "Reject",
    .remove = "Remove",
    .reviewLog = "Review log",
    .logApproved = "approved",
    .logRejected = "rejected",
    .logRemoved = "removed",
    .doneApproved = "Approved and published: ",
    .doneRejected = "Rejected: ",
    .doneRemoved = "Removed from the library: ",
    .handledAlready = "Another moderator has handled this score already, or it is gone.",
    .removeHint = "Moderators remove a published score on its own page.",

    .notFound = "No such score.",
    .formExpired = "The form has expired: open the page again and send it anew.",
    .unavailable = "The server cannot read the library just now; please try again shortly.",
    .signInFirst = "Sign in as a moderator first.",
};

struct CategoryName {
    std::string_view chinese;
    std::string_view english;
};
// categoryShown matches the Chinese names exactly, byte for byte; the English names are only ever
// shown, never looked up.
constexpr std::array<CategoryName, 4> kCategories = {{
    {"普通单音", "Simple melody"},
    {"普通和弦", "Simple chords"},
    {"复杂和弦", "Complex chords"},
    {"高难欣赏", "Advanced showpiece"},
}};

// Strips only spaces and tabs at both ends; "  en-US\t" becomes "en-US" and "   " becomes empty.
// The result views the caller's characters, so it lives no longer than they do.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Lowers only the range's characters, so language must be given in lower case. With "en", the
// ranges "en", "EN" and "en-GB" match, while "eng", "e" and "*" do not.
bool startsWithLanguage(std::string_view range, std::string_view language) {
    if (range.size() < language.size()) {
        return false;
    }
    for (std::size_t i = 0; i < language.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(range[i])) != language[i]) {
            return false;
        }
    }
    return range.size() == language.size() || range[language.size()] == '-';
}

// The q value of one entry of the header, 1 without one; nothing for one that cannot be read.
std::optional<double> qualityOf(std::string_view parameters) {
    // Stays 1 when no parameter is a q, as in "en;level=1".
    double quality = 1.0;
    std::size_t start = 0;
    while (start < parameters.size()) {
        // find gives npos when no ';' remains, and min clamps that to the end, so the last
        // parameter is still read.
        std::size_t end = std::min(parameters.find(';', start), parameters.size());
        std::string_view parameter = trimmed(parameters.substr(start, end - start));
        if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
            parameter[1] == '=') {
            std::string_view value = parameter.substr(2);
            // The whole value must parse as a number: "0.8" gives 0.8, while "0.8x" or "high"
            // gives nothing, and the caller then drops the entry.
            auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), quality);
            if (error != std::errc() || ptr != value.data() + value.size()) {
                return std::nullopt;
            }
        }
        // Steps past the ';'; after the last parameter start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return quality;
}

} // namespace

// Every language other than English gets the Chinese table; the reference is to a constant that
// lasts for the whole program.
const WebTexts& webTexts(Language language) {
    return language == Language::English ? kEnglish : kChinese;
}

// Returns its argument unchanged for Chinese pages and for any name not among the four, so the
// result may view the caller's string.
std::string_view categoryShown(Language language, std::string_view chineseCategory) {
    if (language == Language::English) {
        for (const CategoryName& name : kCategories) {
            if (name.chinese == chineseCategory) {
                return name.english;
            }
        }
    }
    return chineseCategory;
}

Language preferredLanguage(std::string_view acceptLanguage) {
    struct Best {
        double quality = 0.0;
        std::size_t position = 0; // of the entry that gave it, for ties
    };
    // Both start at quality 0, so a language the header never names, or names only with q=0, can
    // never win on quality.
    Best english;
    Best chinese;
    std::size_t start = 0;
    // position counts every entry, including empty or unreadable ones, so it only orders entries
    // and never indexes anything.
    for (std::size_t position = 0; start < acceptLanguage.size(); ++position) {
        std::size_t end = std::min(acceptLanguage.find(',', start), acceptLanguage.size());
        std::string_view entry = acceptLanguage.substr(start, end - start);
        start = end + 1;
        // Only the first ';' separates the range from its parameters; qualityOf reads everything
        // after it.
        std::size_t semicolon = std::min(entry.find(';'), entry.size());
        std::string_view range = trimmed(entry.substr(0, semicolon));
        std::optional<double> quality =
            semicolon < entry.size() ? qualityOf(entry.substr(semicolon + 1)) : 1.0;
        // An entry whose q cannot be read counts for neither language.
        if (!quality) {
            continue;
        }
        // Ranges such as "*" or "fr" set neither language.
        Best* best = startsWithLanguage(range, "en")   ? &english
                     : startsWithLanguage(range, "zh") ? &chinese
                                                       : nullptr;
        // The strict > keeps the earliest entry among those with the same q for one language, so
        // ties are later settled by first appearance.
        if (best != nullptr && *quality > best->quality) {
            *best = {*quality, position};
        }
    }
    // For "zh-CN,zh;q=0.9,en;q=0.8", Chinese has 1.0 and English 0.8, so the result is Chinese.
    // For "en-US;q=0.9,zh;q=0.9", the qualities tie at 0.9, and the next line decides.
    if (english.quality != chinese.quality) {
        return english.quality > chinese.quality ? Language::English : Language::Chinese;
    }
    // On a tie, English wins only when it was named with q above 0 and came first; in the example
    // above its position 0 precedes Chinese's 1. An empty header leaves both at 0 and gives
    // Chinese.
    return english.quality > 0.0 && english.position < chinese.position ? Language::English
                                                                        : Language::Chinese;
}

// Replaces only the first occurrence and inserts value as it is. filledIn("Page {p} of {n}", 'p',
// "2") gives "Page 2 of {n}", so each field needs its own call, and a text without the field comes
// back unchanged.
std::string filledIn(std::string_view text, char field, std::string_view value) {
    // The array has no terminating null, which is why the search below gives the view an explicit
    // length of 3.
    const char placeholder[] = {'{', field, '}'};
    std::string out(text);
    std::size_t at = out.find(std::string_view(placeholder, 3));
    if (at != std::string::npos) {
        out.replace(at, 3, value);
    }
    return out;
}

} // namespace tastoria::server::web
