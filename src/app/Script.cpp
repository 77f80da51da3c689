/*
 * Turns script text into a list of runnable steps, or into the first error with its line.
 * parseScript cuts the text into lines, tokenizes each one, finds its table entry and lets that
 * entry's parse function read the tokens through Args. The readers share one cursor, next_, which
 * moves forward as tokens are taken; whatever is left behind it afterwards is an error. Failures
 * on the way are thrown as ArgError and caught in parseScript, so nothing has run when an error is
 * returned.
 */
#include "app/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace app {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Dropping '\r' at the ends lets files with CRLF line ends parse like the others. isSpace leaves
// it out, so a '\r' inside a line belongs to a word.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (isSpace(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (isSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// A bare token that starts like a number must be one: "1.5" given for an integer is a mistake,
// not the string "1.5".
bool looksNumeric(std::string_view s) {
    // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
    // Words such as "-x" or ".txt" count as numeric too, so as values they need quotes.
    return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '+' || s[0] == '.');
}

}  // namespace

std::optional<std::string> invalidUtf8(std::string_view text) {
    // Well-formed UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char c = byte(i);
        // Stays 0 for bytes that can't start a character: 0x80 to 0xC1 and 0xF5 upwards.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c < 0x80) length = 1;
        else if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would be a surrogate.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
            // U+10FFFF.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        // The length is checked before the following bytes are read, so a character cut off by the
        // end of the text fails here instead of being read past it.
        bool ok = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const unsigned char next = byte(i + k);
            ok = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        // The byte named is the first of the bad sequence, even when a later one is wrong. Columns
        // count bytes from 1, not characters.
        if (!ok) return fmt::format("the line is not valid UTF-8: byte 0x{:02X} at column {}", c, i + 1);
        i += length;
    }
    return std::nullopt;
}

std::string describe(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    // Replace, not throw: a stored value or a script's quoted text may hold broken UTF-8.
    return nlohmann::json(std::get<std::string>(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<Args::Token> tokenize(std::string_view line) {
    std::vector<Args::Token> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size()) break;
        Args::Token t;
        // Args::rest cuts the raw line here.
        t.offset = i;
        if (line[i] != '"') {
            while (i < line.size() && !isSpace(line[i])) t.text += line[i++];
            tokens.push_back(std::move(t));
            continue;
        }
        // Set before the text is read, so "" still gives a token, one with empty text.
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size() && t.error.empty()) {
            char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                t.text += c;
                continue;
            }
            // A backslash as the last character leaves closed false, so it is reported as a
            // missing quote.
            if (i >= line.size()) break;
            switch (char e = line[i++]) {
                case '"': t.text += '"'; break;
                case '\\': t.text += '\\'; break;
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                default: t.error = std::string("unknown escape '\\") + e + "' in quoted text (use \\\" \\\\ \\n \\t)";
            }
        }
        if (t.error.empty() && !closed) t.error = "quoted text is not closed: a '\"' is missing";
        // Without this check "a"b would silently become two tokens.
        if (t.error.empty() && i < line.size() && !isSpace(line[i]))
            t.error = "a space must follow the closing '\"' of quoted text";
        const bool malformed = !t.error.empty();
        tokens.push_back(std::move(t));
        if (malformed) break;
    }
    return tokens;
}

const Args::Token& Args::take(std::string_view what) {
    if (done()) throw ArgError("missing " + std::string(what));
    // The cursor moves on before the error check, and seconds relies on that to find the token
    // again. The returned reference stays good because tokens_ isn't changed after construction.
    const Token& t = tokens_[next_++];
    if (!t.error.empty()) throw ArgError(t.error);
    return t;
}

std::string Args::word(std::string_view what) { return take(what).text; }

double Args::number(std::string_view what) {
    const Token& t = take(what);
    double v = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    // from_chars stops at the first character it can't use, so the end check refuses "1.5s". It
    // also accepts "inf" and "nan", which isfinite turns away.
    if (t.quoted || ec != std::errc() || end != t.text.data() + t.text.size() || !std::isfinite(v))
        throw ArgError(std::string(what) + " must be a number, found " + quote(t.text));
    return v;
}

double Args::seconds(std::string_view what) {
    const double v = number(what);
    if (v < 0) throw ArgError(std::string(what) + " must not be negative, found " + quote(tokens_[next_ - 1].text));
    return v;
}

std::uint64_t Args::count(std::string_view what, std::uint64_t max) {
    const Token& t = take(what);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    // An overflowing number still counts as whole, so 99999999999999999999 gets the message with
    // the range. "-1" doesn't, as from_chars takes no sign for an unsigned type.
    const bool whole = !t.quoted && end == t.text.data() + t.text.size() && !t.text.empty() &&
                       (ec == std::errc() || ec == std::errc::result_out_of_range);
    if (!whole) throw ArgError(std::string(what) + " must be a whole number, found " + quote(t.text));
    if (ec != std::errc() || v > max)
        throw ArgError(fmt::format("{} must be a whole number from 0 to {}, found {}", what, max, quote(t.text)));
    return v;
}

PrefValue Args::value(std::string_view what) {
    const Token& t = take(what);
    // Quotes decide the type: 12 becomes an integer, "12" stays a string.
    if (t.quoted || !looksNumeric(t.text)) return t.text;
    int v = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    // Checked before the general failure below, which would call 3000000000 not an integer.
    if (ec == std::errc::result_out_of_range)
        throw ArgError(std::string(what) + " " + quote(t.text) + " is out of the integer range");
    if (ec != std::errc() || end != t.text.data() + t.text.size())
        throw ArgError(std::string(what) + " " + quote(t.text) + " is not an integer (quote it to give a string)");
    return v;
}

nlohmann::json Args::literal(std::string_view what) {
    const Token& t = take(what);
    if (t.quoted) return t.text;
    if (t.text == "true") return true;
    if (t.text == "false") return false;
    if (t.text == "null") return nullptr;
    if (!looksNumeric(t.text)) return t.text;
    // JSON's number syntax is stricter than looksNumeric: "+5" and ".5" get this far, come back
    // discarded and are refused.
    nlohmann::json v = nlohmann::json::parse(t.text, nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded() || !v.is_number())
        throw ArgError(std::string(what) + " " + quote(t.text) + " is not a number (quote it to give a string)");
    return v;
}

std::string Args::rest(std::string_view what) {
    if (done()) throw ArgError("missing " + std::string(what));
    // Goes around take, so the error of a malformed token isn't raised and quotes and escapes stay
    // as typed.
    std::string_view text = trim(line_.substr(tokens_[next_].offset));
    // Marks every token as read, so parseScript finds nothing left over.
    next_ = tokens_.size();
    return std::string(text);
}

namespace {

// The table entry a line names: one word, or a group word ("expect") followed by its kind.
const Command& lookup(const std::vector<Args::Token>& tokens, std::size_t& used) {
    // There is always a first token, because parseScript skips blank lines before tokenizing.
    const Args::Token& first = tokens[0];
    if (first.quoted) throw ArgError("a line must start with a command, found quoted text");
    // Gathers the second words of the group's entries for the messages below; it stays empty when
    // the word names no group.
    std::string kinds;
    for (const Command& c : commands()) {
        if (c.name == first.text) {
            used = 1;
            return c;
        }
        std::string_view name = c.name;
        // The space must come right after the word, so "wait" is not taken for the group of an
        // entry named "wait-scene".
        if (name.size() > first.text.size() && name.starts_with(first.text) && name[first.text.size()] == ' ') {
            std::string_view kind = name.substr(first.text.size() + 1);
            if (tokens.size() > 1 && !tokens[1].quoted && tokens[1].text == kind) {
                used = 2;
                return c;
            }
            kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
        }
    }
    if (kinds.empty()) throw ArgError("unknown command " + quote(first.text));
    if (tokens.size() < 2) throw ArgError(first.text + " needs one of: " + kinds);
    throw ArgError("unknown " + first.text + " " + quote(tokens[1].text) + " (known: " + kinds + ")");
}

}  // namespace

std::variant<Script, ScriptError> parseScript(std::string_view text, const std::string& file) {
    Script script;
    script.file = file;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark from an editor
    // Counts skipped lines too, so it matches what an editor shows.
    int lineNo = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        std::string_view line = trim(raw);
        // Comment lines leave before the UTF-8 check, so broken bytes in them do no harm.
        if (line.empty() || line.front() == '#') continue;

        // Null until lookup succeeds; the handler adds a usage only once the command is known.
        const Command* command = nullptr;
        try {
            // Checked before the words are read: every value reaches the transcript, the store and
            // the screen dump, all of which want UTF-8.
            if (auto why = invalidUtf8(raw)) throw ArgError(*why);
            auto tokens = tokenize(line);
            std::size_t used = 0;
            command = &lookup(tokens, used);
            // Args holds only a view of the line, so an action must copy what it needs from it.
            Args args(line, std::move(tokens), used);
            Action action = command->parse(args);
            // A leftover token refuses the line. If it is malformed, its own error says more than
            // "unexpected".
            if (const Args::Token* extra = args.peek())
                throw ArgError(extra->error.empty() ? "unexpected " + quote(extra->text) + " after the arguments"
                                                    : extra->error);
            script.steps.push_back({lineNo, std::string(line), std::move(action)});
        } catch (const ArgError& e) {
            std::string reason = e.what();
            if (command)
                reason = std::string(command->name) + ": " + reason + " (usage: " + std::string(command->usage) + ")";
            // The steps parsed so far are dropped, so a caller never gets half a script.
            return ScriptError{file, lineNo, reason};
        }
    }
    return script;
}

}  // namespace app
