#include "score/page_cleanup.h"

#include "text/gbk.h"

#include <algorithm>
#include <cstddef>
#include <gumbo.h>
#include <memory>
#include <vector>

namespace tastoria {

void CleanupOptions::setDropFontAttributes(bool drop) {
    dropColors = drop;
    dropSizes = drop;
    dropFaces = drop;
    dropBold = drop;
    dropItalic = drop;
    dropUnderline = drop;
}

namespace {

// The memory of one parse. Gumbo allocates and frees many small blocks (and grows its buffers by
// copying); taking them from large chunks and releasing the chunks together when the page is
// done costs a fraction of the general allocator's bookkeeping, which otherwise dominates the
// cleanup's time.
class ParseArena {
public:
    static void* allocate(void* arena, size_t size) {
        return static_cast<ParseArena*>(arena)->take(size);
    }
    static void release(void*, void*) {}

private:
    static constexpr std::size_t kChunkSize = 1 << 20;
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);

    void* take(std::size_t size) {
        size = (size + kAlignment - 1) / kAlignment * kAlignment;
        if (m_chunks.empty() || m_used + size > m_chunkSize) {
            m_chunkSize = std::max(kChunkSize, size);
            m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(m_chunkSize));
            m_used = 0;
        }
        void* block = m_chunks.back().get() + m_used;
        m_used += size;
        return block;
    }

    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    std::size_t m_chunkSize = 0;
    std::size_t m_used = 0;
};

// The parsed page lives in the arena: it is gone with it, so it is never destroyed on its own.
const GumboOutput& parseHtml(std::string_view html, ParseArena& arena) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    options.max_errors = 0; // the errors of a sloppy page are of no use here; keep none
    return *gumbo_parse_with_options(&options, html.data(), html.size());
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Lower-cased, without white space: "Display : NONE" reads "display:none".
std::string squeezed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!isAsciiSpace(c)) {
            out += lowerAscii(c);
        }
    }
    return out;
}

std::string_view withoutImportant(std::string_view value) {
    constexpr std::string_view important = "!important";
    if (value.ends_with(important)) {
        value.remove_suffix(important.size());
    }
    return value;
}

// A squeezed CSS length that is zero: "0", "0px", "0.0pt", "-0em", "0%". allowedUnits, when
// given, lists the only units accepted (a unit is then required).
bool isZeroLength(std::string_view value, std::initializer_list<std::string_view> allowedUnits) {
    value = withoutImportant(value);
    std::size_t i = 0;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        ++i;
    }
    bool digits = false;
    for (; i < value.size() && (value[i] == '0' || value[i] == '.'); ++i) {
        digits = digits || value[i] == '0';
    }
    if (!digits) {
        return false;
    }
    const std::string_view unit = value.substr(i);
    if (allowedUnits.size() > 0) {
        for (std::string_view allowed : allowedUnits) {
            if (unit == allowed) {
                return true;
            }
        }
        return false;
    }
    for (char c : unit) {
        if (!(c >= 'a' && c <= 'z') && c != '%') {
            return false;
        }
    }
    return true;
}

const char* attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
    return found == nullptr ? nullptr : found->value;
}

// An attribute value as it goes into a bracket code: on one line.
std::string codeValue(const char* value) {
    std::string out;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c != '\r' && *c != '\n') {
            out += *c;
        }
    }
    return out;
}

// True when one of the element's classes is "jammer", the class forum software gives its
// interference text and hides by its style sheet (which a copy does not carry).
bool isJammer(const GumboElement& element) {
    const char* classes = attribute(element, "class");
    if (classes == nullptr) {
        return false;
    }
    // Built by appending: GCC 12 at -O3 misreads `" " + std::string` as an overlapping copy.
    std::string lowered(1, ' ');
    lowered += asciiLower(classes);
    lowered += ' ';
    for (std::size_t at = lowered.find("jammer"); at != std::string::npos;
         at = lowered.find("jammer", at + 1)) {
        if (isAsciiSpace(lowered[at - 1]) && isAsciiSpace(lowered[at + 6])) {
            return true;
        }
    }
    return false;
}

// True when the page does not show the element: its style hides it or sets a zero font size,
// it carries the hidden attribute or the jammer class, or it is a font element with a zero size
// in px or pt.
bool isHidden(const GumboElement& element) {
    if (attribute(element, "hidden") != nullptr || isJammer(element)) {
        return true;
    }
    if (const char* style = attribute(element, "style")) {
        const std::string declarations = squeezed(style);
        std::string_view rest = declarations;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view declaration = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const std::size_t colon = declaration.find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            const std::string_view name = declaration.substr(0, colon);
            const std::string_view value = declaration.substr(colon + 1);
            if ((name == "display" && withoutImportant(value) == "none") ||
                (name == "font-size" && isZeroLength(value, {}))) {
                return true;
            }
        }
    }
    if (element.tag == GUMBO_TAG_FONT) {
        if (const char* size = attribute(element, "size")) {
            return isZeroLength(squeezed(size), {"px", "pt"});
        }
    }
    return false;
}

// Elements whose content a page never shows as text.
bool isNeverShown(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
        return true;
    default:
        return false;
    }
}

// Elements a browser sets on lines of their own, so their texts never run together.
bool isBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
        return true;
    default:
        return false;
    }
}

bool containsIgnoringCase(std::string_view text, std::string_view lowerNeedle) {
    return squeezed(text).find(lowerNeedle) != std::string::npos;
}

// The media players whose objects become a line of their own, and their codes.
struct MediaKind {
    std::string_view classId; // lower case
    std::string_view code;
    std::initializer_list<std::string_view> addressParams;
};
constexpr std::string_view kFlashCode = "swf";
const MediaKind kMediaKinds[] = {
    {"6bf52a52-394a-11d3-b153-00c04f79faa6", "wmv", {"url", "src"}},
    {"d27cdb6e-ae6d-11cf-96b8-444553540000", kFlashCode, {"movie", "src"}},
    {"cfcdaa03-8be4-11cf-b84b-0020afbbccfa", "rm", {"src"}},
};

const MediaKind* mediaKind(const GumboElement& object) {
    const char* classId = attribute(object, "classid");
    if (classId == nullptr) {
        return nullptr;
    }
    for (const MediaKind& kind : kMediaKinds) {
        if (containsIgnoringCase(classId, kind.classId)) {
            return &kind;
        }
    }
    return nullptr;
}

std::vector<const GumboNode*> childElements(const GumboElement& element) {
    std::vector<const GumboNode*> out;
    for (unsigned i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT) {
            out.push_back(child);
        }
    }
    return out;
}

// The address an object plays: its first address parameter, else the source of an embed inside
// it, else its data attribute; empty when it has none.
std::string mediaAddress(const GumboElement& object, const MediaKind& kind) {
    for (std::string_view wanted : kind.addressParams) {
        for (const GumboNode* child : childElements(object)) {
            const GumboElement& param = child->v.element;
            const char* name = attribute(param, "name");
            const char* value = attribute(param, "value");
            if (param.tag == GUMBO_TAG_PARAM && name != nullptr && value != nullptr &&
                squeezed(name) == wanted) {
                return codeValue(value);
            }
        }
    }
    for (const GumboNode* child : childElements(object)) {
        if (child->v.element.tag == GUMBO_TAG_EMBED) {
            if (const char* source = attribute(child->v.element, "src")) {
                return codeValue(source);
            }
        }
    }
    const char* data = attribute(object, "data");
    return data == nullptr ? std::string() : codeValue(data);
}

bool isFlashEmbed(const GumboElement& embed) {
    const char* type = attribute(embed, "type");
    return type != nullptr && squeezed(type) == "application/x-shockwave-flash";
}

// The image a link holds and nothing else (white space aside), or nullptr.
const GumboElement* onlyImage(const GumboElement& link) {
    const GumboElement* image = nullptr;
    for (unsigned i = 0; i < link.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(link.children.data[i]);
        if (child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_COMMENT) {
            continue;
        }
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_IMG ||
            image != nullptr) {
            return nullptr;
        }
        image = &child->v.element;
    }
    return image;
}

// Walks the parsed page once, depth first, with a stack of its own rather than recursion, so
// that a page nested a million levels deep costs memory, not the thread's stack.
class PageWriter {
public:
    explicit PageWriter(const CleanupOptions& options) : m_options(options) {}

    std::string write(const GumboNode& root) {
        m_pending.push_back({&root, {}});
        while (!m_pending.empty()) {
            Step step = std::move(m_pending.back());
            m_pending.pop_back();
            if (step.node == nullptr) {
                m_out += step.closing;
            } else {
                visit(*step.node);
            }
        }
        return std::move(m_out);
    }

private:
    // A node still to visit, or (node == nullptr) the closing text of an element to write.
    struct Step {
        const GumboNode* node;
        std::string closing;
    };

    void visit(const GumboNode& node) {
        switch (node.type) {
        case GUMBO_NODE_DOCUMENT:
            pushChildren(node.v.document.children);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            visitElement(node.v.element);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            if (!m_options.dropText) {
                appendText(node.v.text.text);
            }
            break;
        case GUMBO_NODE_COMMENT:
            break;
        }
    }

    void visitElement(const GumboElement& element) {
        if (isNeverShown(element.tag) || (m_options.dropInterference && isHidden(element))) {
            return;
        }
        std::string opening;
        std::string closing;
        bool withContent = true;
        const bool formatting = !m_options.dropText;
        switch (element.tag) {
        case GUMBO_TAG_BR:
            opening = "\n";
            break;
        case GUMBO_TAG_P:
            opening = closing = "\n\n";
            break;
        case GUMBO_TAG_A:
            withContent = link(element, opening, closing);
            break;
        case GUMBO_TAG_FONT:
            fontCodes(element, opening, closing);
            break;
        case GUMBO_TAG_B:
        case GUMBO_TAG_STRONG:
            wrapUnless(!formatting || m_options.dropBold, "b", opening, closing);
            break;
        case GUMBO_TAG_U:
            wrapUnless(!formatting || m_options.dropUnderline, "u", opening, closing);
            break;
        case GUMBO_TAG_I:
            wrapUnless(!formatting || m_options.dropItalic, "i", opening, closing);
            break;
        case GUMBO_TAG_IMG:
            opening = imageLine(element);
            break;
        case GUMBO_TAG_EMBED:
            if (isFlashEmbed(element) && !m_options.dropObjects) {
                const char* source = attribute(element, "src");
                opening = mediaLine(kFlashCode, source == nullptr ? "" : codeValue(source));
            }
            break;
        case GUMBO_TAG_OBJECT:
            if (const MediaKind* kind = mediaKind(element)) {
                withContent = false;
                if (!m_options.dropObjects) {
                    opening = mediaLine(kind->code, mediaAddress(element, *kind));
                }
            }
            break;
        default:
            if (isBlock(element.tag)) {
                opening = closing = "\n";
            }
            break;
        }
        m_out += opening;
        if (!closing.empty()) {
            m_pending.push_back({nullptr, std::move(closing)});
        }
        if (withContent) {
            pushChildren(element.children);
        }
    }

    // A link with an address becomes [url=address]text[/url]; one that only holds an image of
    // the same address is the image line alone. Returns whether the content is still to come.
    bool link(const GumboElement& element, std::string& opening, std::string& closing) const {
        const char* href = attribute(element, "href");
        if (href == nullptr || *href == '\0' || m_options.dropLinks) {
            return true;
        }
        const GumboElement* image = onlyImage(element);
        const char* source = image == nullptr ? nullptr : attribute(*image, "src");
        if (source != nullptr && !m_options.dropImages && std::string_view(source) == href) {
            opening = imageLine(*image);
            return false;
        }
        opening = "[url=" + codeValue(href) + "]";
        closing = "[/url]";
        return true;
    }

    // Outermost first: colour, size, face.
    void fontCodes(const GumboElement& element, std::string& opening, std::string& closing) const {
        if (m_options.dropText) {
            return;
        }
        const struct {
            const char* attribute;
            const char* code;
            bool dropped;
        } codes[] = {
            {"color", "color", m_options.dropColors},
            {"size", "size", m_options.dropSizes},
            {"face", "font", m_options.dropFaces},
        };
        for (const auto& code : codes) {
            const char* value = attribute(element, code.attribute);
            if (value != nullptr && !code.dropped) {
                opening += std::string("[") + code.code + "=" + codeValue(value) + "]";
                closing.insert(0, std::string("[/") + code.code + "]");
            }
        }
    }

    static void wrapUnless(bool dropped, const char* code, std::string& opening,
                           std::string& closing) {
        if (!dropped) {
            opening = std::string("[") + code + "]";
            closing = std::string("[/") + code + "]";
        }
    }

    std::string imageLine(const GumboElement& image) const {
        const char* source = attribute(image, "src");
        if (m_options.dropImages || source == nullptr || *source == '\0') {
            return {};
        }
        return "\n[img]" + codeValue(source) + "[/img]\n";
    }

    static std::string mediaLine(std::string_view code, const std::string& address) {
        if (address.empty()) {
            return {};
        }
        const std::string name(code);
        return "\n[" + name + "]" + address + "[/" + name + "]\n";
    }

    void pushChildren(const GumboVector& children) {
        for (unsigned i = children.length; i > 0; --i) {
            m_pending.push_back({static_cast<const GumboNode*>(children.data[i - 1]), {}});
        }
    }

    // Text as the page holds it, without CRs; a no-break space is a plain one (a score reads
    // blanks as rests, and GBK has no no-break space).
    void appendText(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                continue;
            }
            if (text.compare(i, 2, "\xC2\xA0") == 0) {
                m_out += ' ';
                ++i;
                continue;
            }
            m_out += text[i];
        }
    }

    const CleanupOptions& m_options;
    std::vector<Step> m_pending;
    std::string m_out;
};

std::string withSingleLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\n' || out.empty() || out.back() != '\n') {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string cleanPage(std::string_view html, const CleanupOptions& options) {
    ParseArena arena;
    const GumboOutput& page = parseHtml(html, arena);
    return withSingleLineBreaks(PageWriter(options).write(*page.document));
}

} // namespace tastoria
