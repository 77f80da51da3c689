#pragma once
// The class registry: every component and asset class declares, in one block, its fields (read
// from scene and asset files, copied when a template is instantiated) and its operations
// (called by scene actions, named delayed calls and input scripts).
//
//   class LoadingManager : public engine::Component {
//       TRELLIS_CLASS(LoadingManager)
//       engine::Ref<engine::GameObject> loadingScreen;
//       void LoadScene(std::string sceneName);
//   };
//   // in the .cpp, once:
//   TRELLIS_REGISTER(LoadingManager)
//   void LoadingManager::bind(engine::ClassBuilder<LoadingManager>& b) {
//       b.field("loadingScreen", &LoadingManager::loadingScreen);
//       b.op("LoadScene", &LoadingManager::LoadScene);
//   }
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

using Json = nlohmann::json;
class Asset;

// Thrown inside loading only; the loaders turn it into a returned error with the file and path.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a field reader needs to resolve references while a file is loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual GameObject* resolveObject(std::string_view path) = 0;  // throws LoadError
    virtual GameObject* resolveTemplate(std::string_view name) = 0;
    virtual Asset* resolveAsset(std::string_view name) = 0;
    // Names the position inside the file for error messages, e.g. "objects[2].components[0].slider".
    std::vector<std::string> where;
};

// Maps originals to their copies while a template or object tree is instantiated, so references
// inside the copied tree point into the copy and references outside it stay as they are.
class CloneContext {
public:
    std::unordered_map<const Object*, Object*> copies;
    template <class T>
    Ref<T> remap(const Ref<T>& original) const {
        T* o = original.get();
        auto it = copies.find(o);
        return it == copies.end() ? Ref<T>(o) : Ref<T>(static_cast<T*>(it->second));
    }
};

// --- Operations and scene actions ---

enum class ArgKind { None, Bool, Int, Float, String, Object };
using ArgValue = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Object&, const ArgValue&)> call;
    // Set for getters (no argument, a value back): the value as its field codec writes it.
    std::function<Json(Object&)> result;
};

const char* argKindName(ArgKind kind);
// Decodes a JSON argument for an operation; throws LoadError on a mismatch.
ArgValue decodeArgument(ArgKind kind, const Json& value, LoadContext* ctx);

// One call bound in data: target object (or one of its components), operation, argument.
struct SceneAction {
    Ref<Object> target;
    const OpInfo* op = nullptr;
    ArgValue argument;
    std::string description;  // "Panel/Button LoadingManager.LoadScene", for logs

    void run() const;
};

struct ActionList {
    std::vector<SceneAction> actions;
    void run() const {
        for (const auto& a : actions) a.run();
    }
    bool empty() const { return actions.empty(); }
};

// --- Enumerations by name or number ---

template <class E>
struct EnumNames;  // specialise with TRELLIS_ENUM

#define TRELLIS_ENUM(Type, ...)                                                   \
    template <>                                                                   \
    struct engine::EnumNames<Type> {                                              \
        static std::span<const std::string_view> names() {                        \
            static constexpr std::string_view kNames[] = {__VA_ARGS__};           \
            return kNames;                                                        \
        }                                                                         \
    };

// --- Field codecs: read from JSON, write back as JSON, copy with reference remapping ---
//
// write() gives what read() accepts, in one canonical form (colours as [r, g, b, a], rotations as
// Euler degrees, enumerations by name, references by path or asset name), so a value read back
// from a live object can be shown and compared the way it would be authored.

template <class T, class Enable = void>
struct Codec;

class ClassInfo;
template <class T>
class RecordBuilder;

template <class T>
concept Record = requires(RecordBuilder<T>& b) { T::bind(b); };

std::string jsonTypeName(const Json& v);
[[noreturn]] void throwExpected(const char* expected, const Json& got);
// A float as the shortest decimal that reads back as the same float: 0.01f writes 0.01, not
// 0.009999999776482582.
Json floatJson(float v);

[[noreturn]] void throwOutOfRange(const Json& number, const char* range);

// A JSON number as T, refused when T can't hold it: an int never wraps, a float never overflows
// to infinity. The caller has checked that `v` is a number (and an integer for integral T).
template <class T>
T numberAs(const Json& v) {
    if constexpr (std::is_integral_v<T>) {
        bool fits = v.is_number_unsigned() ? std::in_range<T>(v.get<std::uint64_t>())
                                           : std::in_range<T>(v.get<std::int64_t>());
        if (!fits) throwOutOfRange(v, "the integer range");
        return v.get<T>();
    } else {
        double d = v.get<double>();
        if (!(d >= -std::numeric_limits<T>::max() && d <= std::numeric_limits<T>::max()))
            throwOutOfRange(v, "the number range");
        return static_cast<T>(d);
    }
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void read(T& out, const Json& v, LoadContext&) {
        if (!v.is_number()) throwExpected("a number", v);
        if constexpr (std::is_integral_v<T>) {
            if (!v.is_number_integer()) throwExpected("an integer", v);
        }
        out = numberAs<T>(v);
    }
    static Json write(const T& v) {
        if constexpr (std::is_same_v<T, float>) return floatJson(v);
        else return v;
    }
    static void copy(T& dst, const T& src, const CloneContext&) { dst = src; }
};

template <>
struct Codec<bool> {
    static void read(bool& out, const Json& v, LoadContext&) {
        if (v.is_boolean()) out = v.get<bool>();
        else if (v.is_number_integer() && (v == 0 || v == 1)) out = v.get<int>() == 1;
        else throwExpected("true or false", v);
    }
    static Json write(const bool& v) { return v; }
    static void copy(bool& dst, const bool& src, const CloneContext&) { dst = src; }
};

template <>
struct Codec<std::string> {
    static void read(std::string& out, const Json& v, LoadContext&) {
        if (!v.is_string()) throwExpected("a string", v);
        out = v.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
    static void copy(std::string& dst, const std::string& src, const CloneContext&) { dst = src; }
};

void readFloats(float* out, int count, const Json& v, const char* what);
Json writeFloats(const float* in, int count);

template <>
struct Codec<Vec3> {
    static void read(Vec3& out, const Json& v, LoadContext&) { readFloats(&out.x, 3, v, "[x, y, z]"); }
    static Json write(const Vec3& v) { return writeFloats(&v.x, 3); }
    static void copy(Vec3& d, const Vec3& s, const CloneContext&) { d = s; }
};
template <>
struct Codec<Vec2> {
    static void read(Vec2& out, const Json& v, LoadContext&) { readFloats(&out.x, 2, v, "[x, y]"); }
    static Json write(const Vec2& v) { return writeFloats(&v.x, 2); }
    static void copy(Vec2& d, const Vec2& s, const CloneContext&) { d = s; }
};
template <>
struct Codec<Quat> {  // written as Euler angles in degrees
    static void read(Quat& out, const Json& v, LoadContext&) {
        Vec3 e;
        readFloats(&e.x, 3, v, "Euler angles [x, y, z]");
        out = Quat::fromEuler(e);
    }
    static Json write(const Quat& q) {
        const Vec3 e = q.toEuler();
        return writeFloats(&e.x, 3);
    }
    static void copy(Quat& d, const Quat& s, const CloneContext&) { d = s; }
};
template <>
struct Codec<Color> {  // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
    static void read(Color& out, const Json& v, LoadContext&);
    static Json write(const Color& c) { return writeFloats(&c.r, 4); }
    static void copy(Color& d, const Color& s, const CloneContext&) { d = s; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(E& out, const Json& v, LoadContext&) {
        auto names = EnumNames<E>::names();
        if (v.is_number_integer()) {
            // Non-negative integers parse as unsigned; anything else is below the range.
            if (!v.is_number_unsigned() || v.get<std::uint64_t>() >= names.size())
                throw LoadError("enumeration value " + v.dump() + " is out of range 0.." +
                                std::to_string(names.size() - 1));
            out = static_cast<E>(v.get<std::uint64_t>());
            return;
        }
        if (!v.is_string()) throwExpected("an enumeration name or number", v);
        auto s = v.get<std::string>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) {
                out = static_cast<E>(i);
                return;
            }
        std::string known;
        for (auto n : names) known += (known.empty() ? "" : ", ") + std::string(n);
        throw LoadError("unknown enumeration name '" + s + "' (known: " + known + ")");
    }
    static Json write(const E& e) {
        auto names = EnumNames<E>::names();
        const auto n = static_cast<std::size_t>(e);
        if (n < names.size()) return std::string(names[n]);
        return static_cast<long long>(n);  // a value outside the names, set in code
    }
    static void copy(E& d, const E& s, const CloneContext&) { d = s; }
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(std::vector<T>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) throwExpected("a list", v);
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            ctx.where.push_back("[" + std::to_string(i) + "]");
            Codec<T>::read(out[i], v[i], ctx);
            ctx.where.pop_back();
        }
    }
    static Json write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const T& e : v) out.push_back(Codec<T>::write(e));
        return out;
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, const CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) Codec<T>::copy(d[i], s[i], ctx);
    }
};

// An object path, "template:Name" for a template's prototype, or null.
template <>
struct Codec<Ref<GameObject>> {
    static void read(Ref<GameObject>& out, const Json& v, LoadContext& ctx);
    static Json write(const Ref<GameObject>& r);  // its path, or null once it is gone
    static void copy(Ref<GameObject>& d, const Ref<GameObject>& s, const CloneContext& ctx) { d = ctx.remap(s); }
};

// A component reference is the path of its object; the component is the first of the field's type.
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(Ref<T>& out, const Json& v, LoadContext& ctx) {
        Ref<GameObject> obj;
        Codec<Ref<GameObject>>::read(obj, v, ctx);
        if (!obj) {
            out = nullptr;
            return;
        }
        T* c = obj->getComponent<T>();
        if (!c) throw LoadError("object '" + obj->path() + "' has no " + std::string(T::kClassName) + " component");
        out = c;
    }
    static Json write(const Ref<T>& r) {
        T* c = r.get();
        return c ? Codec<Ref<GameObject>>::write(c->gameObject()) : Json();
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const CloneContext& ctx) { d = ctx.remap(s); }
};

// An asset by name (loaded once, alive for the run), or null.
template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void read(T*& out, const Json& v, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_string()) throwExpected("an asset name", v);
        Asset* a = ctx.resolveAsset(v.get<std::string>());
        out = dynamic_cast<T*>(a);
        if (!out) throw LoadError("asset '" + v.get<std::string>() + "' is not a " + std::string(T::kClassName));
    }
    static Json write(T* const& a) { return a ? Json(a->name()) : Json(); }
    static void copy(T*& d, T* const& s, const CloneContext&) { d = s; }
};

template <>
struct Codec<ActionList> {
    static void read(ActionList& out, const Json& v, LoadContext& ctx);
    static Json write(const ActionList& list);
    static void copy(ActionList& d, const ActionList& s, const CloneContext& ctx);
};

// --- Field lists (shared by classes and plain records) ---

template <class Self>
struct FieldEntry {
    std::string name;
    std::function<void(Self&, const Json&, LoadContext&)> read;
    std::function<void(Self&, const Self&, const CloneContext&)> copy;
    std::function<Json(const Self&)> write;
    // An authored value as write() would give it back ("#FF0000" -> [1, 0, 0, 1]); throws
    // LoadError as read() does.
    std::function<Json(const Json&, LoadContext&)> canonical;
};

template <class M>
Json canonicalValue(const Json& v, LoadContext& ctx) {
    M value{};
    Codec<M>::read(value, v, ctx);
    return Codec<M>::write(value);
}

template <class Self>
void readFields(Self& self, const std::vector<FieldEntry<Self>>& fields, const Json& obj, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved);

template <class T>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& field(std::string name, M T::*member) {
        fields.push_back({std::move(name),
                          [member](T& self, const Json& v, LoadContext& ctx) { Codec<M>::read(self.*member, v, ctx); },
                          [member](T& d, const T& s, const CloneContext& ctx) { Codec<M>::copy(d.*member, s.*member, ctx); },
                          [member](const T& self) { return Codec<M>::write(self.*member); },
                          &canonicalValue<M>});
        return *this;
    }
    std::vector<FieldEntry<T>> fields;
};

template <class T>
const std::vector<FieldEntry<T>>& recordFields() {
    static const std::vector<FieldEntry<T>> fields = [] {
        RecordBuilder<T> b;
        T::bind(b);
        return std::move(b.fields);
    }();
    return fields;
}

template <Record T>
struct Codec<T> {
    static void read(T& out, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) throwExpected("an object of fields", v);
        readFields(out, recordFields<T>(), v, ctx, {});
    }
    static Json write(const T& v) {
        Json out = Json::object();
        for (auto& f : recordFields<T>()) out[f.name] = f.write(v);
        return out;
    }
    static void copy(T& d, const T& s, const CloneContext& ctx) {
        for (auto& f : recordFields<T>()) f.copy(d, s, ctx);
    }
};

// --- Classes ---

enum class ClassKind { Component, Asset };

// A class's fields and operations are bound at their first use, not when the class registers: a
// run then executes (and the kernel maps in) only the bind functions of the classes it meets,
// where binding all of them at start-up touched code spread over the whole executable.
class ClassInfo {
public:
    using Binder = void (*)(ClassInfo&);
    ClassInfo(std::string className, ClassKind classKind, std::function<std::unique_ptr<Object>()> make, Binder binder)
        : name(std::move(className)), kind(classKind), create(std::move(make)), bind_(binder) {}
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    std::string name;
    ClassKind kind = ClassKind::Component;
    std::function<std::unique_ptr<Object>()> create;

    const std::vector<FieldEntry<Object>>& fields() const {
        bindOnce();
        return fields_;
    }
    // Owned here and never moved once bound: SceneActions point at them.
    const std::vector<OpInfo>& ops() const {
        bindOnce();
        return ops_;
    }
    const OpInfo* op(std::string_view opName) const;
    const FieldEntry<Object>* field(std::string_view fieldName) const;

private:
    template <class>
    friend class ClassBuilder;
    // Main thread only, as the whole registry (no std::call_once: glibc makes a futex call for each
    // first call, one system call per class).
    void bindOnce() const {
        if (bound_) return;
        bound_ = true;
        if (bind_) bind_(const_cast<ClassInfo&>(*this));
    }
    Binder bind_;
    mutable bool bound_ = false;
    std::vector<FieldEntry<Object>> fields_;
    std::vector<OpInfo> ops_;
};

template <class A>
ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, GameObject*>) return ArgKind::Object;
    else static_assert(sizeof(D) == 0, "operation argument must be bool, int, float, string or GameObject*");
}

template <class A>
decltype(auto) argFrom(const ArgValue& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return std::get<bool>(v);
    else if constexpr (std::is_integral_v<D>) return static_cast<D>(std::get<int>(v));
    else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(std::get<float>(v));
    else if constexpr (std::is_same_v<D, std::string>) return std::get<std::string>(v);
    else if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(std::get<std::string>(v));
    else return std::get<Ref<GameObject>>(v).get();
}

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class M>
    ClassBuilder& field(std::string name, M T::*member) {
        info_.fields_.push_back(
            {std::move(name),
             [member](Object& self, const Json& v, LoadContext& ctx) { Codec<M>::read(static_cast<T&>(self).*member, v, ctx); },
             [member](Object& d, const Object& s, const CloneContext& ctx) {
                 Codec<M>::copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, ctx);
             },
             [member](const Object& self) { return Codec<M>::write(static_cast<const T&>(self).*member); },
             &canonicalValue<M>});
        return *this;
    }

    // A getter: an operation without argument whose value scripts can show and check. Static
    // getters (settings read through the single instance) are bound the same way.
    template <class R>
    ClassBuilder& getter(std::string name, R (T::*fn)() const) {
        return addGetter(std::move(name), [fn](Object& self) {
            return Codec<std::remove_cvref_t<R>>::write((static_cast<const T&>(self).*fn)());
        });
    }
    template <class R>
    ClassBuilder& getter(std::string name, R (*fn)()) {
        return addGetter(std::move(name), [fn](Object&) { return Codec<std::remove_cvref_t<R>>::write(fn()); });
    }

    template <class R>
    ClassBuilder& op(std::string name, R (T::*fn)()) {
        info_.ops_.push_back({std::move(name), ArgKind::None, [fn](Object& self, const ArgValue&) { (static_cast<T&>(self).*fn)(); }, {}});
        return *this;
    }
    template <class R, class A>
    ClassBuilder& op(std::string name, R (T::*fn)(A)) {
        info_.ops_.push_back({std::move(name), argKindOf<A>(),
                             [fn](Object& self, const ArgValue& v) { (static_cast<T&>(self).*fn)(argFrom<A>(v)); }, {}});
        return *this;
    }

    // An operation that is not a member function of the class.
    ClassBuilder& op(OpInfo op) {
        info_.ops_.push_back(std::move(op));
        return *this;
    }

    // Takes over the fields and operations of a registered base class.
    template <class Base>
    ClassBuilder& inherit() {
        ClassBuilder<Base> base(info_);
        Base::bind(base);
        return *this;
    }

private:
    ClassBuilder& addGetter(std::string name, std::function<Json(Object&)> result) {
        info_.ops_.push_back({std::move(name), ArgKind::None, [result](Object& self, const ArgValue&) { result(self); },
                             result});
        return *this;
    }
    ClassInfo& info_;
};

class Registry {
public:
    static Registry& instance();
    // A second class of the same name is a programming error, reported at start-up.
    void add(std::unique_ptr<ClassInfo> info);
    const ClassInfo* find(std::string_view name) const;
    std::vector<const ClassInfo*> all() const;
    const std::vector<std::string>& duplicates() const { return duplicates_; }

private:
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
    std::vector<std::string> duplicates_;
};

template <class T>
struct ClassInfoHolder {
    static inline const ClassInfo* info = nullptr;
};

template <class T>
const ClassInfo* classInfoOf() {
    return ClassInfoHolder<T>::info;
}

// Registration runs from static initialisers at start-up. It is all done by one function, and the
// registrar only passes it this class's two functions, inlined into the initialiser: the
// initialisers sit together in the executable, so start-up touches few of its pages.
void registerClass(std::string_view name, ClassKind kind, std::unique_ptr<Object> (*create)(), ClassInfo::Binder bind,
                   const ClassInfo*& holder);

template <class T>
struct Registrar {
    [[gnu::always_inline]] Registrar() {
        constexpr ClassKind kind = std::is_base_of_v<Component, T> ? ClassKind::Component : ClassKind::Asset;
        registerClass(T::kClassName, kind, &Registrar::create, &Registrar::bind, ClassInfoHolder<T>::info);
    }
    static std::unique_ptr<Object> create() {
        if constexpr (std::is_base_of_v<Component, T>) return std::unique_ptr<Object>(makeComponent<T>().release());
        else return std::unique_ptr<Object>(new T());
    }
    static void bind(ClassInfo& c) {
        ClassBuilder<T> b(c);
        T::bind(b);
    }
};

#define TRELLIS_CLASS(Type)                                                                          \
public:                                                                                              \
    static constexpr std::string_view kClassName = #Type;                                            \
    static void bind(::engine::ClassBuilder<Type>& b);                                               \
    const ::engine::ClassInfo* classInfo() const override { return ::engine::classInfoOf<Type>(); }

#define TRELLIS_REGISTER(Type) static const ::engine::Registrar<Type> trellisRegistrar##Type;

// The operations every object has ("SetActive", "Destroy"), named "GameObject" in actions.
const ClassInfo& gameObjectClass();

// --- helpers shared by loaders ---

std::string joinWhere(const std::vector<std::string>& where);

// Parses the whole text of a data file. Every way the text can be bad (syntax, a number no double
// holds, broken UTF-8) returns false with `error` naming the path inside the file at which
// reading stopped and the reason: "not valid JSON at objects[0].speed: ..." ("not valid JSON:
// ..." at the top). Nothing throws.
bool parseJsonText(std::string_view text, Json& out, std::string& error);

template <class Self>
void readFields(Self& self, const std::vector<FieldEntry<Self>>& fields, const Json& obj, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        bool isReserved = false;
        for (auto r : reserved) isReserved |= (r == key);
        if (isReserved) continue;
        const FieldEntry<Self>* f = nullptr;
        for (auto& e : fields)
            if (e.name == key) f = &e;
        if (!f) throw LoadError("unknown field '" + key + "'");
        ctx.where.push_back("." + key);
        f->read(self, it.value(), ctx);
        ctx.where.pop_back();
    }
}

}  // namespace engine
