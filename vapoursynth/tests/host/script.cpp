/*
 * Runs a small Python-like script against a VapourSynth core, one line at a time. Script::Run cuts
 * the text into lines and gives each one that is not blank to a new ScriptParser, which evaluates
 * it while reading it, without building a syntax tree. Filter calls and slices go through
 * Script::Invoke, which packs the values into a VSMap and wraps the clip that comes back.
 * Variables and the chosen output live in the Script, so they carry over from line to line, while
 * a parse fault or a plugin's error throws ScriptError and ends the run.
 */
#include "script.h"

#include "y4m_clip.h"

#include <cctype>
#include <optional>
#include <utility>

namespace {

// VapourSynth's constants under the names Python's `vs` module gives them.
struct Constant {
    std::string_view name;
    int64_t value;
};
// Atom searches this table for the word after `vs.`; a constant without a row here stops the
// script, so a new one needs only a new row.
const Constant kConstants[] = {
    {"GRAY", cfGray},        {"RGB", cfRGB},         {"YUV", cfYUV},
    {"INTEGER", stInteger},  {"FLOAT", stFloat},     {"GRAY8", pfGray8},
    {"GRAY16", pfGray16},    {"GRAYH", pfGrayH},     {"GRAYS", pfGrayS},
    {"YUV420P8", pfYUV420P8}, {"YUV422P8", pfYUV422P8}, {"YUV444P8", pfYUV444P8},
    {"YUV420P10", pfYUV420P10}, {"YUV444PS", pfYUV444PS}, {"RGB24", pfRGB24},
    {"RGBS", pfRGBS},
};

// The names of a function's arguments in order, from its signature
// ("clip:vnode;threshold:int:opt;"), for positional arguments.
std::vector<std::string> ArgumentNames(std::string_view signature) {
    std::vector<std::string> names;
    while (!signature.empty()) {
        const size_t end = signature.find(';');
        const std::string_view argument = signature.substr(0, end);
        if (!argument.empty()) names.emplace_back(argument.substr(0, argument.find(':')));
        // Without a closing ';' the rest was the last argument. Going on would loop forever, since
        // npos + 1 wraps to 0 and remove_prefix would remove nothing.
        if (end == std::string_view::npos) break;
        signature.remove_prefix(end + 1);
    }
    return names;
}

}  // namespace

// A recursive descent parser for one line: Line calls Expression, which calls Postfix, which calls
// Atom, and Atom returns to Expression for brackets, list items and arguments. All of them share
// the position at_ and leave it just after what they consumed; a method that only tries something
// sets it back when that fails.
class ScriptParser {
public:
    ScriptParser(Script* script, std::string_view line) : script_(script), text_(line) {}

    // `name = expression`, `core.num_threads = N`, `core.max_cache_size = N`,
    // `(expression).set_output()` or an expression alone.
    void Line() {
        // Run passes on no blank lines, so there is a character to find; on a blank one substr
        // would get npos and throw std::out_of_range.
        const std::string_view line = text_.substr(text_.find_first_not_of(" \t"));
        // The words vs, core and y4m_clip are built into Atom, so the lines that would bring them
        // in under Python have nothing to do here.
        if (line.starts_with("import ") || line.starts_with("from ") || line.starts_with("sys.") ||
            line.starts_with("#") || line == "core = vs.core") {
            return;
        }
        if (line.starts_with("core.num_threads")) {
            // Without a '=' the sum wraps to 0, so Integer meets the word `core` at the start of
            // the line and the message below is given.
            at_ = text_.find('=') + 1;
            const std::optional<int64_t> threads = Integer();
            if (!threads) Fail("a thread count expected");
            End();
            script_->vsapi_->setThreadCount(static_cast<int>(*threads), script_->core_);
            return;
        }
        // In MB, as VapourSynth's Python module takes it.
        if (line.starts_with("core.max_cache_size")) {
            at_ = text_.find('=') + 1;
            const std::optional<int64_t> megabytes = Integer();
            if (!megabytes || *megabytes <= 0) Fail("a size in MB expected");
            End();
            script_->vsapi_->setMaxCacheSize(*megabytes * 1024 * 1024, script_->core_);
            return;
        }
        const size_t start = at_;
        // An assignment and an expression can both begin with a name, so the name is read on trial
        // and at_ goes back to start when no single '=' follows.
        std::string name = Identifier();
        Space();
        if (!name.empty() && Peek() == '=' && Peek(1) != '=') {
            ++at_;
            // The right side is evaluated before the entry is looked up, so `clip = clip[2:]`
            // reads the old clip, and a failing expression adds no variable.
            script_->names_[name] = Expression();
            End();
            return;
        }
        at_ = start;
        ScriptValue value = Expression();
        Space();
        if (text_.substr(at_) == ".set_output()") {
            if (value.kind != ScriptValue::Kind::kClip) Fail("only a clip is output");
            // The output shares the node with the variable it came from. A later set_output() line
            // replaces it.
            script_->output_ = value.clip;
            at_ = text_.size();
        }
        End();
    }

private:
    // Columns count from 1 and show where reading stopped, which can be just after the word at
    // fault.
    [[noreturn]] void Fail(const std::string& what) const {
        throw ScriptError("script: " + what + " at column " + std::to_string(at_ + 1) + " of: " +
                          std::string(text_));
    }
    // Past the end this gives a null character, which matches nothing the callers look for, so
    // their loops stop and looking ahead needs no length check.
    char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    void Space() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r') ++at_;
    }
    // Blanks are skipped even when c is not found; only a match moves at_ beyond them.
    bool Take(char c) {
        Space();
        if (Peek() != c) return false;
        ++at_;
        return true;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("'") + c + "' expected");
    }
    void End() {
        Space();
        if (at_ != text_.size()) Fail("unexpected text");
    }
    // Gives an empty string, with only blanks consumed, when no name starts here. A word that
    // begins with a digit is not a name.
    std::string Identifier() {
        Space();
        const size_t start = at_;
        while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') ++at_;
        if (at_ > start && std::isdigit(static_cast<unsigned char>(text_[start]))) {
            at_ = start;
            return {};
        }
        return std::string(text_.substr(start, at_ - start));
    }
    // Serves as a trial too: without a digit, at_ returns to the first character after the blanks,
    // a '-' included. That is how Postfix notices the missing start in clip[:5].
    std::optional<int64_t> Integer() {
        Space();
        const size_t start = at_;
        if (Peek() == '-') ++at_;
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) {
            at_ = start;
            return std::nullopt;
        }
        int64_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) value = value * 10 + (text_[at_++] - '0');
        return text_[start] == '-' ? -value : value;
    }

    // At most one `**` is taken, so 2 ** 10 gives 1024, while a second `**` stays unread for the
    // caller to refuse through Expect or End.
    ScriptValue Expression() {
        ScriptValue value = Postfix();
        Space();
        if (Peek() == '*' && Peek(1) == '*') {
            at_ += 2;
            const ScriptValue exponent = Postfix();
            if (value.kind != ScriptValue::Kind::kInteger || exponent.kind != ScriptValue::Kind::kInteger) {
                Fail("** takes integers");
            }
            int64_t power = 1;
            for (int64_t i = 0; i < exponent.integer; ++i) power *= value.integer;
            value.integer = power;
        }
        return value;
    }

    // An atom followed by slices: clip[n], clip[a:], clip[:b], clip[a:b].
    ScriptValue Postfix() {
        ScriptValue value = Atom();
        // Each slice applies to the result of the one before: clip[10:20][0] first trims to frames
        // 10 to 19 and then takes the first of those.
        while (Take('[')) {
            if (value.kind != ScriptValue::Kind::kClip) Fail("only clips are sliced");
            const std::optional<int64_t> first = Integer();
            std::vector<std::pair<std::string, ScriptValue>> trim;
            trim.emplace_back("clip", value);
            // Only the number is set; this relies on a new ScriptValue being of kind kInteger, as
            // Atom does for numbers and constants.
            auto integer = [](int64_t n) {
                ScriptValue v;
                v.integer = n;
                return v;
            };
            if (Take(':')) {
                // Python's end is exclusive and Trim's last is inclusive, hence the - 1: clip[2:5]
                // becomes first=2, last=4, three frames. A bound left out is not passed, so Trim
                // applies its own default.
                const std::optional<int64_t> end = Integer();
                if (first) trim.emplace_back("first", integer(*first));
                if (end) trim.emplace_back("last", integer(*end - 1));
            } else {
                if (!first) Fail("an index expected");
                trim.emplace_back("first", integer(*first));
                trim.emplace_back("last", integer(*first));
            }
            Expect(']');
            value = script_->Invoke("std", "Trim", trim);
        }
        return value;
    }

    ScriptValue Atom() {
        ScriptValue value;
        if (const std::optional<int64_t> integer = Integer()) {
            value.integer = *integer;
            return value;
        }
        if (Take('(')) {
            value = Expression();
            Expect(')');
            return value;
        }
        if (Take('[')) {
            value.kind = ScriptValue::Kind::kList;
            if (!Take(']')) {
                do {
                    value.items.push_back(Expression());
                } while (Take(','));
                Expect(']');
            }
            return value;
        }
        if (Peek() == '\'' || Peek() == '"') {
            // The text runs to the next quote of the same kind. There are no escapes: a backslash
            // is an ordinary character, and the other kind of quote may stand inside.
            const char quote = text_[at_++];
            const size_t end = text_.find(quote, at_);
            if (end == std::string_view::npos) Fail("unterminated string");
            value.kind = ScriptValue::Kind::kText;
            value.text = std::string(text_.substr(at_, end - at_));
            at_ = end + 1;
            return value;
        }
        const std::string name = Identifier();
        if (name.empty()) Fail("an expression expected");
        if (name == "True" || name == "False") {
            value.integer = name == "True" ? 1 : 0;
            return value;
        }
        if (name == "vs") {
            Expect('.');
            const std::string constant = Identifier();
            for (const Constant& c : kConstants) {
                if (c.name == constant) {
                    value.integer = c.value;
                    return value;
                }
            }
            Fail("vs." + constant + " is not known to this host");
        }
        if (name == "core") {
            if (!Take('.')) return value;  // the core itself, as y4m_clip's argument
            const std::string name_space = Identifier();
            // This function belongs to the core itself and not to a plugin, so it is caught before
            // a second '.' is demanded.
            if (name_space == "query_video_format") return QueryVideoFormat();
            Expect('.');
            const std::string function = Identifier();
            return Call(name_space, function);
        }
        if (name == "y4m_clip") {
            const auto arguments = Arguments({"core", "path"});
            if (arguments.size() != 2 || arguments[1].second.kind != ScriptValue::Kind::kText) {
                Fail("y4m_clip takes the core and a path");
            }
            std::string error;
            VSNode* node = Y4mFileClip(WindowsPath(arguments[1].second.text), script_->core_, script_->vsapi_, &error);
            if (node == nullptr) throw ScriptError(error);
            return script_->ClipValue(node);
        }
        const auto found = script_->names_.find(name);
        if (found == script_->names_.end()) Fail("name '" + name + "' is not defined");
        // Returns a copy; for a clip it shares ownership of the same node.
        return found->second;
    }

    // Reads a bracketed argument list into name and value pairs, in the order written. An argument
    // without a name takes the name at its own place in the list: with {"clip", "threshold"}, the
    // call (src, 5) gives clip=src and threshold=5.
    std::vector<std::pair<std::string, ScriptValue>> Arguments(const std::vector<std::string>& positional_names) {
        std::vector<std::pair<std::string, ScriptValue>> arguments;
        Expect('(');
        if (Take(')')) return arguments;
        do {
            if (Take(')')) return arguments;  // after a trailing comma
            const size_t start = at_;
            std::string name = Identifier();
            // `src` could be a variable or the start of `src=`. Without the '=' at_ goes back, so
            // that Expression reads the word again as a value.
            if (name.empty() || !Take('=')) {
                at_ = start;
                if (arguments.size() >= positional_names.size()) Fail("too many positional arguments");
                name = positional_names[arguments.size()];
            }
            arguments.emplace_back(name, Expression());
        } while (Take(','));
        Expect(')');
        return arguments;
    }

    // The function is looked up before its arguments are read, because its signature supplies the
    // names for the positional ones. Faults found here carry the column, which Invoke's own check
    // cannot give.
    ScriptValue Call(const std::string& name_space, const std::string& function) {
        VSPlugin* plugin = script_->vsapi_->getPluginByNamespace(name_space.c_str(), script_->core_);
        if (plugin == nullptr) Fail("there is no plugin namespace " + name_space);
        VSPluginFunction* entry = script_->vsapi_->getPluginFunctionByName(function.c_str(), plugin);
        if (entry == nullptr) Fail(name_space + " has no function " + function);
        auto arguments = Arguments(ArgumentNames(script_->vsapi_->getPluginFunctionArguments(entry)));
        // The library is loaded by Windows, so its path needs the Windows form. Text passed to
        // other functions stays as written.
        if (name_space == "std" && function == "LoadPlugin") {
            for (auto& [argument, value] : arguments) {
                if (argument == "path") value.text = WindowsPath(value.text);
            }
        }
        return script_->Invoke(name_space, function, arguments);
    }

    ScriptValue QueryVideoFormat() {
        const auto arguments =
            Arguments({"color_family", "sample_type", "bits_per_sample", "subsampling_w", "subsampling_h"});
        int parts[5] = {};
        if (arguments.size() != 5) Fail("query_video_format takes five integers");
        for (size_t i = 0; i < 5; ++i) parts[i] = static_cast<int>(arguments[i].second.integer);
        ScriptValue value;
        value.integer = script_->vsapi_->queryVideoFormatID(parts[0], parts[1], parts[2], parts[3], parts[4],
                                                            script_->core_);
        // VapourSynth gives 0 when the five values describe no valid format.
        if (value.integer == 0) Fail("no such video format");
        return value;
    }

    Script* script_;
    // A view into the text given to Run, which must outlive the parser.
    std::string_view text_;
    size_t at_ = 0;
};

// Turns /tmp/a.y4m into Z:\tmp\a.y4m. A path that does not start with '/' comes back unchanged,
// even with slashes further on.
std::string WindowsPath(std::string path) {
    if (path.empty() || path[0] != '/') return path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return "Z:" + path;
}

// Takes over the caller's reference to the node, which is freed with the last copy of the value.
// The deleter holds the API pointer and not the Script, so a clip may outlive the Script, but not
// the core.
ScriptValue Script::ClipValue(VSNode* node) const {
    const VSAPI* vsapi = vsapi_;
    ScriptValue value;
    value.kind = ScriptValue::Kind::kClip;
    value.clip = std::shared_ptr<VSNode>(node, [vsapi](VSNode* n) { vsapi->freeNode(n); });
    return value;
}

void Script::Run(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) ScriptParser(this, line).Line();
        // The last line may lack a newline; it has been run by now, and going on would repeat it
        // forever.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Calls one plugin function and returns the first node under "clip", or a default value when there
// is none, as for a function that only has an effect. An error from the function is thrown with
// its own message, without line or column.
ScriptValue Script::Invoke(std::string_view name_space, std::string_view function,
                           const std::vector<std::pair<std::string, ScriptValue>>& arguments) {
    VSPlugin* plugin = vsapi_->getPluginByNamespace(std::string(name_space).c_str(), core_);
    if (plugin == nullptr) throw ScriptError("script: there is no plugin namespace " + std::string(name_space));
    VSMap* in = vsapi_->createMap();
    // Values are appended, so a list becomes several elements under one key: [0, 2] adds two
    // integers, and an empty list leaves the key unset. The lambda receives itself as self because
    // it cannot call itself by name.
    auto set = [&](const std::string& name, const ScriptValue& value, auto& self) -> void {
        switch (value.kind) {
            case ScriptValue::Kind::kInteger:
                vsapi_->mapSetInt(in, name.c_str(), value.integer, maAppend);
                break;
            case ScriptValue::Kind::kText:
                vsapi_->mapSetData(in, name.c_str(), value.text.data(), static_cast<int>(value.text.size()),
                                   dtUtf8, maAppend);
                break;
            case ScriptValue::Kind::kClip:
                vsapi_->mapSetNode(in, name.c_str(), value.clip.get(), maAppend);
                break;
            case ScriptValue::Kind::kList:
                for (const ScriptValue& item : value.items) self(name, item, self);
                break;
        }
    };
    for (const auto& [name, value] : arguments) set(name, value, set);
    VSMap* out = vsapi_->invoke(plugin, std::string(function).c_str(), in);
    vsapi_->freeMap(in);
    if (const char* error = vsapi_->mapGetError(out)) {
        // The message belongs to the map, so it is copied before the map is freed.
        const std::string message = error;
        vsapi_->freeMap(out);
        throw ScriptError(message);
    }
    ScriptValue result;
    int missing = 0;
    // The node comes with a reference of its own, so it survives freeing the map. Passing
    // `missing` makes an absent key an ordinary result; with a null pointer there VapourSynth
    // treats it as a fatal error.
    if (VSNode* node = vsapi_->mapGetNode(out, "clip", 0, &missing); missing == 0 && node != nullptr) {
        result = ClipValue(node);
    }
    vsapi_->freeMap(out);
    return result;
}
