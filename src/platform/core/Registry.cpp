/*
 * Keeps the table of classes by name and turns JSON values into fields, operation arguments and
 * scene actions, and back. Static initialisers fill the table through registerClass; loaders then
 * look classes up by name, and a class binds its fields and operations when they are first asked
 * for. Readers throw LoadError and leave the position they had reached in the context's `where`,
 * which joinWhere makes into one path. A scene action is resolved to a target and an operation
 * while loading, so running it needs no lookup by name. Text that is not JSON at all is reported
 * by parseJsonText without throwing.
 */
#include "platform/core/Registry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/core/Context.h"

namespace engine {

// A function-local static exists from the first call on, so static initialisers can register
// classes in whatever order they run.
Registry& Registry::instance() {
    // Never destroyed: it lives until the process ends, and taking 180 classes apart at every exit
    // bought nothing.
    static Registry& r = *new Registry;
    return r;
}

void Registry::add(std::unique_ptr<ClassInfo> info) {
    // The name is claimed with a null pointer first, so `info` is moved from only when the name is
    // new. The first class of a name stays in the table; a repeat is only listed.
    auto [it, inserted] = classes_.try_emplace(info->name, nullptr);
    if (!inserted) {
        duplicates_.push_back(info->name);
        return;
    }
    it->second = std::move(info);
}

void registerClass(std::string_view name, ClassKind kind, std::unique_ptr<Object> (*create)(), ClassInfo::Binder bind,
                   const ClassInfo*& holder) {
    auto info = std::make_unique<ClassInfo>(std::string(name), kind, create, bind);
    // The address is taken before the move, which leaves `info` null.
    holder = info.get();
    Registry::instance().add(std::move(info));
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

// Sorted by class name, because the map is.
std::vector<const ClassInfo*> Registry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& [_, c] : classes_) out.push_back(c.get());
    return out;
}

// A linear search in binding order: the first operation of that name wins. The first call for a
// class also runs its bind function, through ops().
const OpInfo* ClassInfo::op(std::string_view opName) const {
    for (auto& o : ops())
        if (o.name == opName) return &o;
    return nullptr;
}

const FieldEntry<Object>* ClassInfo::field(std::string_view fieldName) const {
    for (auto& f : fields())
        if (f.name == fieldName) return &f;
    return nullptr;
}

// --- codec helpers ---

std::string jsonTypeName(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "a list";
    return "an object";
}

void throwExpected(const char* expected, const Json& got) {
    throw LoadError(std::string("expected ") + expected + ", found " + jsonTypeName(got));
}

void throwOutOfRange(const Json& number, const char* range) {
    throw LoadError("number " + number.dump() + " is out of " + range);
}

// `out` must point at `count` floats in a row, as &v.x does. Values are stored as they are
// checked, so a bad third element leaves the first two already written.
void readFloats(float* out, int count, const Json& v, const char* what) {
    if (!v.is_array() || static_cast<int>(v.size()) != count) throwExpected(what, v);
    for (int i = 0; i < count; ++i) {
        if (!v[i].is_number()) throwExpected(what, v);
        out[i] = numberAs<float>(v[i]);
    }
}

// JSON numbers are doubles, and widening 0.01f directly would show its rounding error. Going
// through the shortest text gives "0.01", which is then parsed as the double 0.01.
Json floatJson(float v) {
    if (!std::isfinite(v)) return Json();  // JSON has no infinities; null says "not a number"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = '\0';
    // to_chars writes no terminator, and strtod needs the one set above.
    return std::strtod(buf, nullptr);
}

Json writeFloats(const float* in, int count) {
    Json out = Json::array();
    for (int i = 0; i < count; ++i) out.push_back(floatJson(in[i]));
    return out;
}

void Codec<Color>::read(Color& out, const Json& v, LoadContext&) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        // The digits are checked first because sscanf's %x would also take blanks and signs.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        // "#FF8000" fills three values and leaves a at 255, giving r = 1, g = 128/255, b = 0 and a
        // = 1.
        if (ok) n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
        if (!ok || n < 3) throw LoadError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    // Three numbers mean an opaque colour; alpha is set because `out` may hold an older one.
    // Everything else, including values that are not lists, goes to the four-number read below,
    // which reports the mismatch.
    if (v.is_array() && v.size() == 3) {
        readFloats(&out.r, 3, v, "a colour [r, g, b(, a)]");
        out.a = 1;
        return;
    }
    readFloats(&out.r, 4, v, "a colour [r, g, b(, a)]");
}

// The prefix alone decides where a name is looked up: "template:Coin" asks for the template
// "Coin", while "Coin" is an object path.
void Codec<Ref<GameObject>>::read(Ref<GameObject>& out, const Json& v, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) throwExpected("an object path or null", v);
    std::string s = v.get<std::string>();
    constexpr std::string_view kTemplate = "template:";
    if (s.starts_with(kTemplate)) out = ctx.resolveTemplate(std::string_view(s).substr(kTemplate.size()));
    else out = ctx.resolveObject(s);
}

Json Codec<Ref<GameObject>>::write(const Ref<GameObject>& r) {
    GameObject* o = r.get();
    return o ? Json(o->path()) : Json();
}

// --- operations and scene actions ---

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a boolean";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object path";
    }
    return "?";
}

// The result must hold the alternative that argFrom reads for this kind, since std::get throws on
// another one. Matching is strict: 1 is no boolean here, though Codec<bool> takes it, and 2.0 is
// no integer, but a Float takes 3 as 3.0.
ArgValue decodeArgument(ArgKind kind, const Json& v, LoadContext* ctx) {
    // Always throws, so the code after a failed check is not reached.
    auto mismatch = [&] {
        throw LoadError(std::string("argument must be ") + argKindName(kind) + ", found " + jsonTypeName(v));
    };
    switch (kind) {
        case ArgKind::None:
            if (!v.is_null()) throw LoadError("operation takes no argument");
            return std::monostate{};
        case ArgKind::Bool:
            if (!v.is_boolean()) mismatch();
            return v.get<bool>();
        case ArgKind::Int:
            if (!v.is_number_integer()) mismatch();
            return numberAs<int>(v);
        case ArgKind::Float:
            if (!v.is_number()) mismatch();
            return numberAs<float>(v);
        case ArgKind::String:
            if (!v.is_string()) mismatch();
            return v.get<std::string>();
        case ArgKind::Object: {
            if (v.is_null()) return Ref<GameObject>();
            // Without a context no path can be resolved, so only null is accepted then.
            if (!v.is_string() || !ctx) mismatch();
            Ref<GameObject> r;
            Codec<Ref<GameObject>>::read(r, v, *ctx);
            return r;
        }
    }
    return std::monostate{};
}

// Both pointers are tested at each run, because the target may have died since loading. With no
// current engine there is no log, and the call is dropped silently.
void SceneAction::run() const {
    Object* t = target.get();
    if (!t || !op) {
        // The target went away (destroyed with its scene): report it like a missing reference.
        if (Context* e = Context::current()) e->log().error("Scene action target is missing: " + description);
        return;
    }
    op->call(*t, argument);
}

const ClassInfo& gameObjectClass() {
    // This description is not added to the Registry; action reading uses it directly for the name
    // "GameObject". Its `create` is empty, so it can't be used to make objects.
    static const ClassInfo info("GameObject", ClassKind::Component, {}, [](ClassInfo& c) {
        ClassBuilder<GameObject> b(c);
        b.op({"SetActive", ArgKind::Bool,
              [](Object& o, const ArgValue& v) { static_cast<GameObject&>(o).setActive(std::get<bool>(v)); }, {}});
        b.op({"Destroy", ArgKind::None,
              [](Object& o, const ArgValue&) { world().destroy(static_cast<GameObject*>(&o)); }, {}});
    });
    return info;
}

// Each position is popped only after its part was read. A throw skips the pops, so `where` still
// names the failing place, such as "[1]" and ".argument".
void Codec<ActionList>::read(ActionList& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) throwExpected("a list of actions", v);
    out.actions.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        ctx.where.push_back("[" + std::to_string(i) + "]");
        const Json& a = v[i];
        if (!a.is_object()) throwExpected("an action {target, component, operation, argument}", a);
        // Unknown keys are refused, so a misspelt "argument" is an error and not an action without
        // one.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "operation" && it.key() != "argument")
                throw LoadError("unknown action key '" + it.key() + "'");
        if (!a.contains("target") || !a["target"].is_string()) throw LoadError("action needs a \"target\" object path");
        if (!a.contains("operation") || !a["operation"].is_string())
            throw LoadError("action needs an \"operation\" name");
        std::string targetPath = a["target"].get<std::string>();
        std::string opName = a["operation"].get<std::string>();
        if (a.contains("component") && !a["component"].is_string())
            throw LoadError("action's \"component\" must be a class name");
        std::string compName = a.contains("component") ? a["component"].get<std::string>() : "GameObject";
        GameObject* obj = ctx.resolveObject(targetPath);
        SceneAction action;
        action.description = targetPath + " " + compName + "." + opName;
        const ClassInfo* info = nullptr;
        if (compName == "GameObject") {
            info = &gameObjectClass();
            action.target = obj;
        } else {
            info = Registry::instance().find(compName);
            if (!info) throw LoadError("unknown component '" + compName + "'");
            Component* comp = nullptr;
            // The class must match exactly: a subclass registered under its own name is not found
            // by its base's name. With several matches, the first component is taken.
            for (auto& c : obj->components())
                if (c->classInfo() == info) {
                    comp = c.get();
                    break;
                }
            if (!comp) throw LoadError("object '" + targetPath + "' has no " + compName + " component");
            action.target = comp;
        }
        // Points into the class's own list, which must not change once bound.
        action.op = info->op(opName);
        if (!action.op) throw LoadError("unknown operation '" + opName + "' of " + compName);
        ctx.where.push_back(".argument");
        // By reference: a copy of the argument would recurse as deep as the data nests.
        static const Json kNoArgument;
        // A missing argument is read as null, which suits operations without one and object
        // arguments (no object); the other kinds refuse it.
        const Json& argument = a.contains("argument") ? a["argument"] : kNoArgument;
        action.argument = decodeArgument(action.op->arg, argument, &ctx);
        ctx.where.pop_back();
        out.actions.push_back(std::move(action));
        ctx.where.pop_back();
    }
}

// The operation is shared and the description still names the original's path. Targets and object
// arguments inside the copied tree move to their copies, so a copied button acts on its own panel;
// those outside stay.
void Codec<ActionList>::copy(ActionList& d, const ActionList& s, const CloneContext& ctx) {
    d = s;
    for (auto& a : d.actions) {
        a.target = ctx.remap(a.target);
        if (auto* r = std::get_if<Ref<GameObject>>(&a.argument)) *r = ctx.remap(*r);
    }
}

namespace {
// The case numbers are positions in ArgValue, so changing the order of its alternatives means
// changing them too.
Json argumentJson(const ArgValue& v) {
    switch (v.index()) {
        case 1: return std::get<bool>(v);
        case 2: return std::get<int>(v);
        case 3: return floatJson(std::get<float>(v));
        case 4: return std::get<std::string>(v);
        case 5: return Codec<Ref<GameObject>>::write(std::get<Ref<GameObject>>(v));
        default: return Json();
    }
}
}  // namespace

Json Codec<ActionList>::write(const ActionList& list) {
    Json out = Json::array();
    for (const SceneAction& a : list.actions) {
        Json j = Json::object();
        Object* t = a.target.get();
        // A target is either a component or the object itself. For the object no "component" is
        // written, which read() takes as "GameObject"; a target that is gone is written as null.
        auto* component = dynamic_cast<Component*>(t);
        GameObject* object = component ? component->gameObject() : dynamic_cast<GameObject*>(t);
        j["target"] = object ? Json(object->path()) : Json();
        const ClassInfo* info = component ? component->classInfo() : nullptr;
        if (info) j["component"] = info->name;
        if (a.op) j["operation"] = a.op->name;
        if (a.op && a.op->arg != ArgKind::None) j["argument"] = argumentJson(a.argument);
        out.push_back(std::move(j));
    }
    return out;
}


namespace {
// Parser errors quote the bytes they stopped at, which may be broken UTF-8: shown as \xNN so the
// message itself is always valid text.
std::string asciiOnly(std::string_view text) {
    std::string out;
    // Unsigned matters: where char is signed, byte 0xC3 would be negative, pass the test below and
    // stay unescaped.
    for (unsigned char ch : text) {
        if (ch < 0x80) out += static_cast<char>(ch);
        else out += fmt::format("\\x{:02X}", ch);
    }
    return out;
}
}  // namespace

namespace {
// Where the parser stops in a text it refuses: parsed again, calling back as it goes, so the path
// of the value it was reading is known when it throws. Only failed files pay for the second pass.
std::string placeOfParseError(std::string_view text) {
    // One entry for each list or object still open, outermost first. For {"objects": [{"speed":
    // 1e999}]} the parser stops with key "objects", index 0 and key "speed", which gives
    // "objects[0].speed".
    struct Level {
        bool list;
        std::size_t index;  // list: elements read so far
        std::string key;    // object: the key whose value is being read
    };
    std::vector<Level> levels;
    auto track = [&levels](int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
            case E::object_start: levels.push_back({false, 0, {}}); break;
            case E::array_start: levels.push_back({true, 0, {}}); break;
            case E::key: levels.back().key = parsed.get<std::string>(); break;
            case E::object_end:
            case E::array_end:
                // A closed list or object is itself a finished value of the level around it, so it
                // is counted there like a plain one.
                levels.pop_back();
                [[fallthrough]];
            case E::value:
                if (levels.empty()) break;
                // The index moves on to the next element; the key is cleared, so an error between
                // two members names only the object around them.
                if (levels.back().list) ++levels.back().index;
                else levels.back().key.clear();
                break;
        }
        return true;
    };
    try {
        Json partial = Json::parse(text, track);  // only reached if it parses after all
    } catch (const Json::exception&) {
    }
    std::string where;
    for (const Level& l : levels) {
        if (l.list) where += "[" + std::to_string(l.index) + "]";
        else if (!l.key.empty()) where += (where.empty() ? "" : ".") + l.key;
    }
    return where;
}
}  // namespace

// `out` keeps its old value on failure, since the parse throws before the assignment.
bool parseJsonText(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::exception& e) {
        const std::string where = placeOfParseError(text);
        error = "not valid JSON" + (where.empty() ? "" : " at " + where) + ": " + asciiOnly(e.what());
        return false;
    }
}

// Parts starting with '.' or '[' bring their own separator, and a leading dot is dropped:
// ".items", "[2]", ".name" gives "items[2].name".
std::string joinWhere(const std::vector<std::string>& where) {
    std::string out;
    for (auto& w : where) {
        if (!out.empty() && w[0] != '.' && w[0] != '[') out += '.';
        out += (out.empty() && w[0] == '.') ? w.substr(1) : w;
    }
    return out;
}

}  // namespace engine
