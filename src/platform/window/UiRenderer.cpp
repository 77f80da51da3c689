// The interface's drawing: coloured quads and glyphs from a FreeType atlas in one vertex buffer,
// drawn in as few calls as the texture changes allow. Both atlases keep a white texel at their
// corner, so plain quads never break a batch.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/window/Render.h"

namespace engine {

namespace {

// The atlas is a square of this many texels a side; glyph places divide by it to become texture
// coordinates.
constexpr int kAtlasSide = 1024;
// This is the corner shared by the four texels of the 2x2 white block, so linear filtering mixes
// four white texels and gives exactly white.
constexpr float kWhiteUv = 1.0f / kAtlasSide;

// Latin text, punctuation of the game's texts and a few symbols.
std::u32string glyphSet() {
    std::u32string s;
    for (char32_t c = 32; c < 127; ++c) s += c;
    for (char32_t c = 160; c < 384; ++c) s += c;
    s += U"\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026\u20ac\u2190\u2191\u2192\u2193\u2605\u2713\u00d7";
    return s;
}

// Decodes UTF-8; a broken sequence reads as U+FFFD.
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one more. A
        // stray continuation byte matches none of the patterns and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        out += ok ? c : U'\uFFFD';
        // After a broken sequence only the lead byte is passed over, so the bytes behind it are
        // read afresh: C3 followed by 'a' gives U+FFFD and then 'a'.
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

// Tries the names first, matching case exactly, then #RRGGBB and #RRGGBBAA. On false, c is left as
// it was, so the caller can show the tag as plain text.
bool namedColor(std::string_view name, Color& c) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},     {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}}, {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},      {"orange", {1, 0.65f, 0, 1}},   {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}}, {"brown", {0.65f, 0.16f, 0.16f, 1}},
    };
    for (const Named& n : kNames)
        if (n.name == name) {
            c = n.color;
            return true;
        }
    if (name.size() != 7 && name.size() != 9) return false;
    if (name[0] != '#') return false;
    float parts[4] = {1, 1, 1, 1};
    // Seven characters give three pairs and nine give four; with three, alpha keeps its 1.
    // "#FF8000" becomes 1, 128/255 = 0.502, 0, 1.
    for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
        char hex[3] = {name[i + 1], name[i + 2], 0};
        char* end = nullptr;
        const long v = std::strtol(hex, &end, 16);
        // Both characters must have been read: for "4G" strtol stops after the first, and the
        // whole colour is refused.
        if (end != hex + 2) return false;
        parts[i / 2] = static_cast<float>(v) / 255.0f;
    }
    c = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

}  // namespace

// Walks from tag to tag with a stack of colours whose bottom is the base colour, and decodes the
// text between tags in the colour on top. "a<color=red>b</color>c" gives three runs: a in base, b
// in red, c in base.
std::vector<TextRun> parseMarkup(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        // A new run starts only where the colour changes, so "a<b>c</b>" comes out as the single
        // run "ac".
        if (runs.empty() || !(runs.back().color == stack.back())) runs.push_back({{}, stack.back()});
        runs.back().text += decode(piece);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('>', open);
        // Leaving before anything is appended keeps i at the start of this stretch, so the append
        // after the loop shows the unfinished '<' and what follows it.
        if (close == std::string_view::npos) break;
        append(text.substr(i, open - i));
        const std::string_view tag = text.substr(open + 1, close - open - 1);
        Color c;
        if (tag.starts_with("color=")) {
            std::string_view value = tag.substr(6);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
            // The tag's alpha is multiplied by the base's so that coloured words fade with the
            // rest of the text: #FF000080 under a base alpha of 0.5 ends at about 0.25.
            if (namedColor(value, c)) stack.push_back({c.r, c.g, c.b, c.a * base.a});
            else append(text.substr(open, close - open + 1));  // not mark-up after all: shown as written
        } else if (tag == "/color") {
            // The base colour stays on the stack even after a surplus closing tag, because
            // append() reads stack.back().
            if (stack.size() > 1) stack.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.starts_with("size=") || tag == "/size") {
            // Weight, slant and size of a stretch are not drawn; the words are.
        } else {
            // Unknown tags are text too: "1 < 2 > 0" keeps its signs.
            append(text.substr(open, close - open + 1));
        }
        i = close + 1;
    }
    append(text.substr(std::min(i, text.size())));
    return runs;
}

// --- Font ---

bool Font::load(const char* file, std::string& error) {
    // Each glyph is rasterised once, at kAtlasPixels, into a buffer in memory that is uploaded at
    // the end; other sizes are scaled from it when drawn. A failure returns before the first GL
    // call. The upload needs a current GL context.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        error = "FreeType doesn't start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file, 0, &face)) {
        FT_Done_FreeType(library);
        error = std::string("the font ") + file + " can't be read (is fonts-dejavu-core installed?)";
        return false;
    }
    // A width of 0 tells FreeType to take the same value as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kAtlasPixels));
    std::vector<unsigned char> atlas(static_cast<std::size_t>(kAtlasSide * kAtlasSide), 0);
    // The white 2x2 block for plain quads. The first row of glyphs starts at x = 4 to stay clear
    // of it, and later rows lie below it.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) atlas[static_cast<std::size_t>(y * kAtlasSide + x)] = 255;
    int penX = 4, penY = 2, rowHeight = 0;
    for (char32_t c : glyphSet()) {
        // A character that fails to load gets no entry, so glyph() answers with missing_ for it.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        const int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
        // Glyphs are packed in rows. The next row starts below the tallest glyph of this one, and
        // the gap of two texels keeps linear filtering from picking up a neighbour's edge.
        if (penX + w + 2 > kAtlasSide) {
            penX = 2;
            penY += rowHeight + 2;
            rowHeight = 0;
        }
        // Once the atlas is full, the remaining characters of the set go without an entry and are
        // drawn as missing_.
        if (penY + h + 2 > kAtlasSide) break;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                atlas[static_cast<std::size_t>((penY + y) * kAtlasSide + penX + x)] =
                    g->bitmap.buffer[y * g->bitmap.pitch + x];
        Glyph glyph;
        glyph.u0 = static_cast<float>(penX) / kAtlasSide;
        glyph.v0 = static_cast<float>(penY) / kAtlasSide;
        glyph.u1 = static_cast<float>(penX + w) / kAtlasSide;
        glyph.v1 = static_cast<float>(penY + h) / kAtlasSide;
        glyph.width = static_cast<float>(w);
        glyph.height = static_cast<float>(h);
        glyph.left = static_cast<float>(g->bitmap_left);
        glyph.top = static_cast<float>(g->bitmap_top);
        // FreeType gives advances and face metrics in 26.6 fixed point, 64 units to a pixel: 1216
        // is 19 pixels.
        glyph.advance = static_cast<float>(g->advance.x) / 64.0f;
        glyphs_[c] = glyph;
        penX += w + 2;
        rowHeight = std::max(rowHeight, h);
    }
    lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    ascent_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    // The '?' glyph is copied to stand in for characters without an entry.
    if (auto it = glyphs_.find(U'?'); it != glyphs_.end()) missing_ = it->second;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // One byte per texel holds the glyph's coverage; it lands in the red channel, which the
    // fragment shader reads as alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSide, kAtlasSide, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    // There are no mipmaps, and GL's default minifying filter would need them: without this line
    // the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

Font::~Font() {
    if (texture) glDeleteTextures(1, &texture);
}

// Measuring and drawing both come through here, so an unknown character takes the same room in
// both.
const Glyph& Font::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? missing_ : it->second;
}

// --- UiRenderer ---

namespace {

// The three locations must match the attribute numbers that init() sets up.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 projection;
out vec2 texel;
out vec4 tint;
void main() {
    texel = uv;
    tint = color;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// Font atlases carry coverage in red, which scales only the alpha; pictures carry their own
// colours, which the tint multiplies. The rgba uniform chooses between them, so it has to change
// together with the texture, as bind() does.
const char* kFragment = R"(#version 330 core
in vec2 texel;
in vec4 tint;
uniform sampler2D atlas;
uniform bool rgba;
out vec4 colour;
void main() {
    colour = rgba ? tint * texture(atlas, texel) : vec4(tint.rgb, tint.a * texture(atlas, texel).r);
}
)";

}  // namespace

// Needs a current GL context. A failure returns at once with error set by the step that failed.
bool UiRenderer::init(std::string& error) {
    program_ = compileProgram(kVertex, kFragment, error);
    if (!program_) return false;
    projection_ = glGetUniformLocation(program_, "projection");
    rgba_ = glGetUniformLocation(program_, "rgba");
    if (!regular_.load(TRELLIS_FONT_FILE, error) || !bold_.load(TRELLIS_BOLD_FONT_FILE, error)) return false;
    glGenVertexArrays(1, &vao_);
    // The vertex array records the attribute layout and the buffer it reads, so flush() only has
    // to bind it again.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // A vertex is eight floats, 32 bytes: position at byte 0, texture coordinates at 8, colour at
    // 16. quad(), circle() and the division in flush() rely on the same layout.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// Opens a pass: drawing calls come between begin() and end(), and queue vertices in pixels of the
// given size.
void UiRenderer::begin(ScreenSize size) {
    calls_ = 0;
    vertices_.clear();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    const Mat4 p = Mat4::ortho(static_cast<float>(size.width), static_cast<float>(size.height));
    glUniformMatrix4fv(projection_, 1, GL_FALSE, p.m.data());
    glActiveTexture(GL_TEXTURE0);
    // Set directly and not through bind(), which trusts its remembered texture: other drawing may
    // have changed GL's binding since the last pass.
    boundTexture_ = regular_.texture;
    boundRgba_ = false;
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glUniform1i(rgba_, 0);
}

void UiRenderer::bind(GLuint texture, bool rgba) {
    if (texture == boundTexture_ && rgba == boundRgba_) return;
    // The queued vertices belong to the old texture, so they must be drawn before the binding
    // changes.
    flush();
    boundTexture_ = texture;
    boundRgba_ = rgba;
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(rgba_, rgba ? 1 : 0);
}

void UiRenderer::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
    // Two triangles share the diagonal from (x0, y0) to (x1, y1). They are only queued here;
    // flush() draws them.
    const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                 {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (const auto& k : corners) vertices_.insert(vertices_.end(), {k[0], k[1], k[2], k[3], c.r, c.g, c.b, c.a});
}

void UiRenderer::rect(Rect r, Color c) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    // The white texel is the font atlases'.
    if (boundRgba_) bind(regular_.texture, false);
    quad(r.x, r.y, r.x + r.width, r.y + r.height, kWhiteUv, kWhiteUv, kWhiteUv, kWhiteUv, c);
}

// The side bars start t lower and are 2t shorter, so no corner is painted twice, which would show
// with a translucent colour. At height 50 and t = 2 they are 46 tall; if nothing is left between
// the bars, rect() drops them.
void UiRenderer::frame(Rect r, Color c, float t) {
    rect({r.x, r.y, r.width, t}, c);
    rect({r.x, r.y + r.height - t, r.width, t}, c);
    rect({r.x, r.y + t, t, r.height - 2 * t}, c);
    rect({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, c);
}

void UiRenderer::picture(Rect r, GLuint texture, Color c, float fill) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (r.width <= 0 || r.height <= 0 || c.a <= 0 || fill <= 0) return;
    bind(texture, true);
    // Fill cuts the quad and its texture range alike, so the picture is cropped from the right and
    // not squeezed: at 0.25, a width of 200 draws 50 pixels with u from 0 to 0.25.
    quad(r.x, r.y, r.x + r.width * fill, r.y + r.height, 0, 0, fill, 1, c);
}

void UiRenderer::circle(float cx, float cy, float radius, Color c) {
    if (boundRgba_) bind(regular_.texture, false);
    // Forty wedges of 9 degrees. The straight edges stray from the true circle by about 0.3% of
    // the radius, a third of a pixel at radius 100.
    constexpr int kSegments = 40;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
        const float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kSegments;
        const float pts[3][2] = {{cx, cy},
                                 {cx + radius * std::cos(a0), cy + radius * std::sin(a0)},
                                 {cx + radius * std::cos(a1), cy + radius * std::sin(a1)}};
        for (const auto& p : pts) vertices_.insert(vertices_.end(), {p[0], p[1], kWhiteUv, kWhiteUv, c.r, c.g, c.b, c.a});
    }
}

// Measures one line of decoded characters as they stand; mark-up and line breaks get no treatment
// here.
float UiRenderer::textWidth(const std::u32string& line, float size, bool bold) const {
    const Font& font = bold ? bold_ : regular_;
    float w = 0;
    for (char32_t c : line) w += font.glyph(c).advance;
    return w * size / Font::kAtlasPixels;
}

// Splits the text into coloured characters, wraps them to the box, shrinks them until they fit,
// then queues one quad per visible glyph, centred vertically in r. Align 0 is left, 2 is right and
// other values centre.
void UiRenderer::text(std::string_view text, Rect r, float size, Color color, int align, bool bold) {
    const Font& font = bold ? bold_ : regular_;
    bind(font.texture, false);
    // Lines of (character, colour), broken at "\n" and wrapped at spaces to the width.
    struct Styled {
        char32_t c;
        Color color;
    };
    std::vector<std::vector<Styled>> lines(1);
    for (const TextRun& run : parseMarkup(text, color))
        for (char32_t c : run.text) {
            // Dropping '\r' makes "\r\n" count as one break.
            if (c == U'\n') lines.emplace_back();
            else if (c != U'\r') lines.back().push_back({c, run.color});
        }
    auto widthOf = [&](const std::vector<Styled>& line, float s) {
        float w = 0;
        for (const Styled& st : line) w += font.glyph(st.c).advance;
        return w * s / Font::kAtlasPixels;
    };
    auto wrap = [&](float s) {
        std::vector<std::vector<Styled>> out;
        for (const auto& line : lines) {
            std::vector<Styled> current;
            std::size_t lastSpace = std::string::npos;
            for (const Styled& st : line) {
                current.push_back(st);
                if (st.c == U' ') lastSpace = current.size() - 1;
                // The line is cut at its last space once it grows too wide. With room for eight
                // equal characters, "big red dog" overflows at the 'd' of dog: "big red" goes out,
                // the space is dropped and 'd' starts the next line. A word without a space before
                // it stays whole and is left to the shrinking below.
                if (widthOf(current, s) > r.width && lastSpace != std::string::npos && current.size() > 1) {
                    std::vector<Styled> rest(current.begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1, current.end());
                    current.resize(lastSpace);
                    out.push_back(current);
                    current = std::move(rest);
                    lastSpace = std::string::npos;
                }
            }
            out.push_back(current);
        }
        return out;
    };
    float s = size;
    std::vector<std::vector<Styled>> wrapped = wrap(s);
    // Each try takes 15% off the size, so 40 goes to 34, 28.9 and so on, down to 15.1 after six.
    // It stops early once the text fits, with 5% leeway in height and 2% in width, or once the
    // size is under 10. Text that still doesn't fit is drawn anyway.
    for (int tries = 0; tries < 6; ++tries) {
        float widest = 0;
        for (const auto& line : wrapped) widest = std::max(widest, widthOf(line, s));
        const float tall = static_cast<float>(wrapped.size()) * font.lineHeight() * s / Font::kAtlasPixels;
        if ((tall <= r.height * 1.05f && widest <= r.width * 1.02f) || s < 10) break;
        s *= 0.85f;
        // Smaller letters let more words onto a line, so the breaks are worked out again from the
        // unwrapped lines.
        wrapped = wrap(s);
    }
    const float k = s / Font::kAtlasPixels;
    const float lineH = font.lineHeight() * k;
    // This is the first line's baseline: half the spare height, then the ascent. Text taller than
    // the box spills equally above and below.
    float y = r.y + (r.height - lineH * static_cast<float>(wrapped.size())) / 2 + font.ascent() * k;
    for (const auto& line : wrapped) {
        const float w = widthOf(line, s);
        float x = align == 0 ? r.x : align == 2 ? r.x + r.width - w : r.x + (r.width - w) / 2;
        for (const Styled& st : line) {
            const Glyph& g = font.glyph(st.c);
            // A space has no bitmap but still moves the pen.
            if (g.width > 0) {
                // Only the drawn position is rounded to a whole pixel; x keeps its fraction, so
                // rounding errors don't add up along the line.
                const float x0 = std::round(x + g.left * k), y0 = y - g.top * k;
                quad(x0, y0, x0 + g.width * k, y0 + g.height * k, g.u0, g.v0, g.u1, g.v1, st.color);
            }
            x += g.advance * k;
        }
        y += lineH;
    }
}

void UiRenderer::flush() {
    // An empty queue makes no call, so it isn't counted either.
    if (vertices_.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The whole store is replaced at each flush, so the driver needn't wait for an earlier draw
    // that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 8));
    glBindVertexArray(0);
    vertices_.clear();
    ++calls_;
}

// Draws what is still queued and returns the number of draw calls since begin(). Blending is
// switched off again, but depth testing stays off.
int UiRenderer::end() {
    flush();
    glDisable(GL_BLEND);
    return calls_;
}

}  // namespace engine
