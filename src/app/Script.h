#pragma once
// Input scripts: a line-based list of commands that drives a run and checks its state.
//
//   # comment                     blank lines and lines starting with '#' are skipped
//   set-pref SceneToLoad "LevelSelection"
//   load Loading
//   wait-scene LevelSelection
//   expect pref LevelSelectionCount 1
//
// A script is parsed whole before anything runs, so a typo on line 40 is reported before the
// first frame. Each command is one entry of the table in Commands.cpp: its name, its usage and a
// parse function that reads the arguments and returns the action to run.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Button;
class Toggle;
}

namespace app {

class ScriptRunner;

// The most frames one run may be asked for (`frames N`, --frames): centuries at 60 fps, and far
// enough below the 64-bit limit that adding it to a frame count can't wrap.
inline constexpr std::uint64_t kMaxFrames = 1'000'000'000'000;

// What a command tells the runner once it ran.
enum class Status { Continue, Failed, Quit };

using Action = std::function<Status(ScriptRunner&)>;

// One command of a script and where it came from, for messages.
struct Step {
    int line = 0;
    std::string source;  // the line as written, trimmed
    Action run;
};

struct Script {
    std::string file;  // as named in messages
    std::vector<Step> steps;
};

struct ScriptError {
    std::string file;
    int line = 0;
    std::string reason;
    std::string message() const { return file + ":" + std::to_string(line) + ": " + reason; }
};

// The whole text is parsed; the first error stops it.
std::variant<Script, ScriptError> parseScript(std::string_view text, const std::string& file);

// A preference value as scripts write it: an integer, or a string (quoted, or a bare word that
// doesn't look like a number).
using PrefValue = std::variant<int, std::string>;
std::string describe(const PrefValue& value);  // 3 or "text", as a script would write it

// Thrown by Args while a command's arguments are read; parseScript adds file, line and usage.
struct ArgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments of one line. Tokens are bare words or "quoted text" (with \" \\ \n \t escapes);
// each reader takes the next token and names `what` in its error.
class Args {
public:
    struct Token {
        std::string text;
        bool quoted = false;
        std::size_t offset = 0;  // where the token starts in the line
        std::string error;       // why it is malformed, reported only if a command reads it
    };
    Args(std::string_view line, std::vector<Token> tokens, std::size_t first)
        : line_(line), tokens_(std::move(tokens)), next_(first) {}

    bool done() const { return next_ >= tokens_.size(); }
    std::string word(std::string_view what);
    double number(std::string_view what);             // a finite number
    double seconds(std::string_view what);            // a finite number >= 0
    std::uint64_t count(std::string_view what, std::uint64_t max);  // a whole number 0..max
    PrefValue value(std::string_view what);
    // A JSON literal (true, 3, 1.5, "text", null); a bare word that isn't one is a string.
    nlohmann::json literal(std::string_view what);
    // Everything after the command name as written (quotes kept), trimmed; not empty.
    std::string rest(std::string_view what);
    // The next token unread, for "unexpected ..." messages.
    const Token* peek() const { return done() ? nullptr : &tokens_[next_]; }

private:
    const Token& take(std::string_view what);
    std::string_view line_;
    std::vector<Token> tokens_;
    std::size_t next_;
};

// Why `text` is not well-formed UTF-8 (the first bad byte and its column), or nothing when it is.
std::optional<std::string> invalidUtf8(std::string_view text);

// Splits a line into tokens. A malformed one (an unclosed quote, a bad escape) ends the list and
// carries its error, so `note` can still take the raw rest of the line.
std::vector<Args::Token> tokenize(std::string_view line);

struct Command {
    std::string_view name;   // one word, or "expect scene": a group word and a kind
    std::string_view usage;  // "wait SECONDS"
    std::string_view help;   // one line for --help
    std::function<Action(Args&)> parse;
};

// The table of commands, in the order --help and the docs list them.
const std::vector<Command>& commands();

// Presses `button` as the press command does, with its refusals; `shown` names it in the lines.
Status pressButton(ScriptRunner& runner, engine::Button& button, const std::string& shown);
// Flips `toggle` as a player's tap does, with the same refusals.
Status pressToggle(ScriptRunner& runner, engine::Toggle& toggle, const std::string& shown);

}  // namespace app
