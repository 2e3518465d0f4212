#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// What the cleanup of a copied forum page keeps and drops; one flag per check box of the cleanup
// window, named after its caption. The defaults are the window's defaults.
struct CleanupOptions {
    bool dropImages = false;  // "屏蔽图片": no [img] lines
    bool dropLinks = false;   // "屏蔽超链接": links lose their [url=...] codes
    bool dropObjects = false; // "屏蔽对象": no [wmv], [swf], [rm] lines
    bool dropText = false;    // "屏蔽文字": only the codes of links, images and objects stay
    bool dropInterference = true; // "屏蔽干扰码": hidden and zero-size text is removed
    bool dropColors = false;      // "屏蔽字颜色": no [color=...]
    bool dropSizes = false;       // "屏蔽字体尺寸": no [size=...]
    bool dropFaces = false;       // "屏蔽字体类型": no [font=...]
    bool dropBold = false;        // "屏蔽粗体": no [b]
    bool dropItalic = false;      // "屏蔽斜体": no [i]
    bool dropUnderline = false;   // "屏蔽下划线": no [u]

    // "屏蔽字体属性": sets or clears the six font flags above at once.
    void setDropFontAttributes(bool drop);

    friend bool operator==(const CleanupOptions&, const CleanupOptions&) = default;
};

// Turns the HTML of a copied web page (UTF-8, as the clipboard's text/html holds it) into the
// plain text of what the page showed, ready to paste into the score box (UTF-8, "\n" line breaks).
//
// Forum pages hide interference characters in the text so that a plain copy picks them up.
// With dropInterference, every element whose style hides it (display:none) or sets a zero font
// size, that has the hidden attribute or the class "jammer" (forums hide that class by their style
// sheets), and every font element with a zero size in px or pt, is removed with all it contains,
// however it is nested, spaced or lettered. Scripts, styles and other content a page never
// shows as text are always removed. Links, font colours, sizes and faces, bold, italic and
// underline, images and media objects become the forum's bracket codes ("[url=address]text[/url]",
// "[color=red]...[/color]", a line "[img]address[/img]", "[swf]address[/swf]" ...) unless their
// flags drop them. br is a line break, p and block elements (div, li, headings, table rows) start
// and end lines, every other tag is removed and the text between tags is kept as written,
// entities decoded (a no-break space becomes a plain one). Finally every run of line breaks
// becomes one line break.
//
// Malformed HTML is read as a browser reads it; never fails. Any thread.
std::string cleanPage(std::string_view html, const CleanupOptions& options);

} // namespace tastoria
