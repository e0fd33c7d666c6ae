#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <VapourSynth4.h>

// The part of VapourSynth's Python scripts that the plugin's test scripts
// use, run without Python. Lines `name = expression`; `core.num_threads = N`;
// `core.max_cache_size = N` (MB);
// the output line `(expression).set_output()`; and the scripts' imports and
// `core = vs.core`, which say nothing here. An expression is a call
// `core.NAMESPACE.Function(...)` with positional and keyword arguments,
// `core.query_video_format(...)`, `y4m_clip(core, 'file.y4m')` (y4m_clip.h),
// an integer (`-1`, `2**40`), True or False, a 'string', a [list], a
// constant `vs.NAME`, a name given before, or a clip sliced as `clip[1]`,
// `clip[:3]` or `clip[3:]`. Paths starting with '/' (of std.LoadPlugin and
// y4m_clip) are Wine's view of the Unix file system, drive Z:.

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptValue {
    enum class Kind { kInteger, kText, kClip, kList };
    Kind kind = Kind::kInteger;
    int64_t integer = 0;
    std::string text;
    std::shared_ptr<VSNode> clip;
    std::vector<ScriptValue> items;
};

class Script {
public:
    Script(const VSAPI* vsapi, VSCore* core) : vsapi_(vsapi), core_(core) {}

    // Runs every line. Throws ScriptError with VapourSynth's message, or
    // one naming what this host cannot read.
    void Run(std::string_view text);

    // The clip of the set_output() line; null before.
    VSNode* Output() const { return output_.get(); }

    // Calls NAMESPACE.Function with `arguments` in VapourSynth's own names.
    ScriptValue Invoke(std::string_view name_space, std::string_view function,
                       const std::vector<std::pair<std::string, ScriptValue>>& arguments);

private:
    friend class ScriptParser;
    ScriptValue ClipValue(VSNode* node) const;

    const VSAPI* vsapi_;
    VSCore* core_;
    std::map<std::string, ScriptValue, std::less<>> names_;
    std::shared_ptr<VSNode> output_;
};

// Windows' name of `path`: a path starting with '/' is on drive Z:.
std::string WindowsPath(std::string path);
