/*
 * Turns the JSON text of a scene or template file into dormant objects in a scene. Scene and
 * template loads both go through parsed, which caches JSON by file label, and then build, which
 * creates the whole tree before it fills in component fields. Placing a template re-enters
 * prototype in the middle of the first pass, so loads nest; loadingTemplates_ tracks the open ones
 * and baseDepth carries the depth into the inner file. Errors travel as LoadError within one file
 * and leave build as text, which the next file out wraps again.
 */
#include "platform/data/SceneLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Asset.h"
#include "platform/data/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// One file being loaded: creates objects, then reads fields, resolving references among them.
class FileLoad final : public LoadContext {
public:
    // `baseDepth`: how deep the copies of this file's roots will sit (a template placed inside
    // another object), so nesting is bounded over the whole tree.
    FileLoad(World& world, Resources& resources, SceneLoader& loader, Scene& scene, int baseDepth)
        : world_(world), resources_(resources), loader_(loader), scene_(scene), baseDepth_(baseDepth) {}

    void loadObjects(const Json& list) {
        if (!list.is_array()) throwExpected("a list of objects", list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            where.push_back("objects[" + std::to_string(i) + "]");
            // A throw skips the pop, so `where` still names the failing place when build catches
            // the error. The other pushes in this class work the same way.
            roots.push_back(createObject(list[i], nullptr, baseDepth_ + 1));
            where.pop_back();
        }
    }

    // `depth`: the level of the new object, 1 for a root. Checked before anything recurses.
    GameObject* createObject(const Json& j, GameObject* parent, int depth) {
        // With the limit at 100, a template placed at level 99 may have a root and one level of
        // children; a grandchild would be level 101 and throws here.
        if (depth > SceneLoader::kMaxObjectDepth) throwTooDeep();
        if (!j.is_object()) throwExpected("an object", j);
        if (j.contains("template")) return createTemplateInstance(j, parent, depth);
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* kKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "components",
                                          "children"};
            bool known = false;
            for (auto* k : kKeys) known |= it.key() == k;
            if (!known) throw LoadError("unknown object key '" + it.key() + "'");
        }
        if (!j.contains("name") || !j["name"].is_string()) throw LoadError("object needs a \"name\" string");
        // The object must exist before its components and children, which take it as owner and
        // parent.
        GameObject* o = world_.createDormant(scene_, j["name"].get<std::string>(), parent);
        applyObjectKeys(*o, j);
        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) throwExpected("a list of components", comps);
            for (std::size_t i = 0; i < comps.size(); ++i) {
                where.push_back(".components[" + std::to_string(i) + "]");
                createComponent(*o, comps[i]);
                where.pop_back();
            }
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            if (!kids.is_array()) throwExpected("a list of objects", kids);
            for (std::size_t i = 0; i < kids.size(); ++i) {
                where.push_back(".children[" + std::to_string(i) + "]");
                createObject(kids[i], o, depth + 1);
                where.pop_back();
            }
        }
        return o;
    }

    // {"template": "Name", "name"?, "tag"?, "active"?, "position"?, "rotation"?, "scale"?}
    GameObject* createTemplateInstance(const Json& j, GameObject* parent, int depth) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* kKeys[] = {"template", "name", "tag", "active", "position", "rotation", "scale"};
            bool known = false;
            for (auto* k : kKeys) known |= it.key() == k;
            if (!known) throw LoadError("unknown key '" + it.key() + "' of a template instance");
        }
        if (!j["template"].is_string()) throwExpected("a template name", j["template"]);
        // Passes the level the copy hangs from: for an instance at level 3 this is 2, and the
        // template's own root is then created at 2 + 1 = 3. The call may load the template file
        // completely, including its field pass, before it returns.
        GameObject* proto = resolveTemplate(j["template"].get<std::string>(), depth - 1);
        // A template loaded earlier was checked on its own: its copy must fit here as well.
        if (depth - 1 + treeHeight(*proto) > SceneLoader::kMaxObjectDepth) throwTooDeep();
        // With the instance at level 3, a template 98 levels tall just fits (2 + 98 = 100) and one
        // of 99 has thrown above. The template's fields were read during its own load, so nothing
        // is added to pending_ here.
        GameObject* o = world_.cloneInto(*proto, scene_, parent);
        if (j.contains("name")) {
            if (!j["name"].is_string()) throwExpected("a string", j["name"]);
            o->setName(j["name"].get<std::string>());
        }
        applyObjectKeys(*o, j);
        return o;
    }

    // Only keys present in the JSON are touched, so a new object keeps its defaults and a template
    // copy keeps what the clone gave it.
    void applyObjectKeys(GameObject& o, const Json& j) {
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) throwExpected("a tag string", j["tag"]);
            o.setTag(j["tag"].get<std::string>());
        }
        if (j.contains("active")) {
            bool active = true;
            where.push_back(".active");
            Codec<bool>::read(active, j["active"], *this);
            where.pop_back();
            o.setActive(active);  // dormant: only records the flag
        }
        Transform& t = o.transform();
        if (j.contains("position")) t.setLocalPosition(readValue<Vec3>(j["position"], ".position"));
        if (j.contains("rotation")) t.setLocalRotation(readValue<Quat>(j["rotation"], ".rotation"));
        if (j.contains("scale")) t.setLocalScale(readValue<Vec3>(j["scale"], ".scale"));
    }

    template <class T>
    T readValue(const Json& v, const char* key) {
        T out{};
        where.push_back(key);
        Codec<T>::read(out, v, *this);
        where.pop_back();
        return out;
    }

    void createComponent(GameObject& o, const Json& j) {
        if (!j.is_object()) throwExpected("a component {\"type\": ...}", j);
        if (!j.contains("type") || !j["type"].is_string()) throw LoadError("component needs a \"type\" name");
        std::string type = j["type"].get<std::string>();
        const ClassInfo* info = Registry::instance().find(type);
        // The kind must be checked before the static_cast below, which is valid only for a class
        // derived from Component.
        if (!info || info->kind != ClassKind::Component) throw LoadError("unknown component type '" + type + "'");
        auto made = info->create();
        auto* c = static_cast<Component*>(made.release());
        if (j.contains("enabled")) {
            bool on = true;
            Codec<bool>::read(on, j["enabled"], *this);
            c->setEnabled(on);  // not yet attached: only records the flag
        }
        o.addComponent(std::unique_ptr<Component>(c));
        // Fields wait for the second pass. The entry points into the parsed JSON, which must
        // therefore outlive this load, and copies `where`, so an error found later still names
        // this component.
        pending_.push_back({c, info, &j, where});
    }

    // Second pass: every object exists, so references resolve.
    void readAllFields() {
        for (auto& p : pending_) {
            where = p.where;
            readFields<Object>(*p.component, p.info->fields(), *p.json, *this, {"type", "enabled"});
        }
        where.clear();
    }

    GameObject* resolveObject(std::string_view path) override {
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (auto* r : roots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            // Root names may repeat: if the first "Player" has no "Hand", the path "Player/Hand"
            // is tried on the next root named "Player". A path without a slash takes the first
            // match.
            if (auto* o = r->findChild(path.substr(slash + 1))) return o;
        }
        throw LoadError("no object at path '" + std::string(path) + "'");
    }

    // A template reference in a field ("template:Name") only spawns copies at run time.
    GameObject* resolveTemplate(std::string_view name) override { return resolveTemplate(name, 0); }

    GameObject* resolveTemplate(std::string_view name, int baseDepth) {
        std::string err;
        // prototype reports failure as null plus text; rethrown as LoadError, it gives the outer
        // file's error its own place followed by the inner file's message.
        GameObject* p = loader_.prototype(name, baseDepth, &err);
        if (!p) throw LoadError("template '" + std::string(name) + "' can't be used: " + err);
        return p;
    }

    Asset* resolveAsset(std::string_view name) override { return &resources_.loadReferenced(name); }

    std::vector<GameObject*> roots;

private:
    [[noreturn]] void throwTooDeep() const {
        std::string why = "objects nest more than " + std::to_string(SceneLoader::kMaxObjectDepth) + " levels deep";
        if (baseDepth_ > 0) why += " (this template's copy is placed " + std::to_string(baseDepth_) + " levels deep)";
        throw LoadError(why);
    }

    // Levels of an object tree, counted without recursion.
    static int treeHeight(const GameObject& root) {
        int height = 0;
        std::vector<std::pair<const GameObject*, int>> todo{{&root, 1}};
        while (!todo.empty()) {
            // Copies the entry, since pop_back and the pushes below would invalidate a reference
            // into the vector. A lone root gives height 1, a root with a grandchild 3.
            auto [o, level] = todo.back();
            todo.pop_back();
            height = std::max(height, level);
            for (const GameObject* c : o->children()) todo.push_back({c, level + 1});
        }
        return height;
    }

    // A component from the first pass whose fields are still unread. The pointers own nothing; the
    // component belongs to its object.
    struct Pending {
        Component* component;
        const ClassInfo* info;
        const Json* json;
        std::vector<std::string> where;
    };
    World& world_;
    Resources& resources_;
    SceneLoader& loader_;
    Scene& scene_;
    int baseDepth_;
    std::vector<Pending> pending_;
};

std::string describe(const std::string& file, const std::vector<std::string>& where, const std::string& reason) {
    std::string at = joinWhere(where);
    return file + ": " + (at.empty() ? "" : at + ": ") + reason;
}

// Builds from a parsed file; on failure `scene` may hold partial objects, which the caller discards.
LoadResult build(World& world, Resources& resources, SceneLoader& loader, const Json& json,
                 const std::string& label, Scene& scene, const char* rootKey, int baseDepth) {
    LoadResult result;
    FileLoad load(world, resources, loader, scene, baseDepth);
    try {
        if (!json.is_object()) throwExpected("an object at the top", json);
        // Unknown keys are checked before the missing one, so {"objcts": []} is reported as an
        // unknown key, not as a missing "objects".
        for (auto it = json.begin(); it != json.end(); ++it)
            if (it.key() != rootKey) throw LoadError("unknown top-level key '" + it.key() + "'");
        if (!json.contains(rootKey)) throw LoadError(std::string("missing \"") + rootKey + "\"");
        if (std::string_view(rootKey) == "object") {
            load.where.push_back("object");
            load.roots.push_back(load.createObject(json[rootKey], nullptr, baseDepth + 1));
            load.where.pop_back();
        } else {
            load.loadObjects(json[rootKey]);
        }
        load.readAllFields();
    } catch (const LoadError& e) {
        // `where` still holds the path at the throw. result.roots stays empty, so a failed result
        // exposes no pointers into a scene about to be discarded.
        result.error = describe(label, load.where, e.what());
        return result;
    } catch (const Json::exception& e) {
        result.error = describe(label, load.where, e.what());
        return result;
    }
    result.roots = load.roots;
    return result;
}

}  // namespace

LoadResult SceneLoader::loadScene(const std::filesystem::path& file, Scene& scene) {
    std::string text, why;
    if (!Resources::readAuthoredFile(file, text, why)) return {{}, file.string() + ": " + why};
    return loadSceneText(text, file.string(), scene);
}

LoadResult SceneLoader::loadSceneText(std::string_view text, const std::string& fileLabel, Scene& scene) {
    std::string why;
    // The shared_ptr must be held through build: pending field reads point into this tree, and a
    // nested template load can change parsed_ meanwhile.
    const std::shared_ptr<const Json> json = parsed(text, fileLabel, why);
    if (!json) return {{}, fileLabel + ": " + why};
    return build(world_, resources_, *this, *json, fileLabel, scene, "objects", 0);
}

std::shared_ptr<const Json> SceneLoader::parsed(std::string_view text, const std::string& label, std::string& error) {
    if (auto it = parsed_.find(label); it != parsed_.end() && it->second.text == text) return it->second.json;
    auto json = std::make_shared<Json>();
    if (!parseJsonText(text, *json, error)) return nullptr;
    // Replaces an older parse under this label; a load still using the old tree keeps it alive
    // through its own shared_ptr. Text that fails to parse leaves the previous entry in place.
    parsed_[label] = {std::string(text), json};
    return json;
}

GameObject* SceneLoader::prototype(std::string_view name, std::string* error) { return prototype(name, 0, error); }

GameObject* SceneLoader::prototype(std::string_view name, int baseDepth, std::string* error) {
    // A loaded prototype is returned whatever `baseDepth` is, so createTemplateInstance measures
    // its height itself. It doesn't count towards the nesting limit either.
    for (auto* r : world_.prototypes().roots())
        if (r->name() == name) return r;
    if (!Resources::isPlainName(name)) {
        if (error) *error = "'" + std::string(name) + "' is not a valid template name";
        return nullptr;
    }
    // A template still being loaded further out is not a prototype yet: reaching it again would
    // load it again, forever.
    auto chain = [&](std::vector<std::string>::const_iterator from) {
        std::string out;
        for (auto it = from; it != loadingTemplates_.end(); ++it) out += *it + " -> ";
        return out + std::string(name);
    };
    // While A, inside M, loads B and B asks for A, the list is M, A, B; the chain starts at the
    // match and reads "A -> B -> A", leaving out M.
    if (auto again = std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name);
        again != loadingTemplates_.end()) {
        if (error) *error = "template cycle: " + chain(again);
        return nullptr;
    }
    // The list doesn't include this template yet: with 32 loads open, a 33rd is refused.
    if (static_cast<int>(loadingTemplates_.size()) >= kMaxTemplateNesting) {
        if (error)
            *error = "templates nest more than " + std::to_string(kMaxTemplateNesting) +
                     " deep: " + chain(loadingTemplates_.begin());
        return nullptr;
    }
    auto file = resources_.templatePath(name);
    std::string text, why;
    if (!Resources::readAuthoredFile(file, text, why)) {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    }
    Scene staging("staging");
    loadingTemplates_.emplace_back(name);
    // Takes the name off the list on every way out, a throw included. Inner loads have removed
    // their own names by then, so the last entry is this one.
    struct Loading {
        std::vector<std::string>& chain;
        ~Loading() { chain.pop_back(); }
    } loading{loadingTemplates_};
    const std::shared_ptr<const Json> json = parsed(text, file.string(), why);
    if (!json) {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    }
    // May come back into prototype for templates placed in this file. Those that load move to the
    // prototype scene on their own and stay there even if this one fails.
    LoadResult r = build(world_, resources_, *this, *json, file.string(), staging, "object", baseDepth);
    if (!r.ok()) {
        if (error) *error = r.error;
        return nullptr;  // the staging scene and its partial objects go away here
    }
    // The "object" form yields exactly one root. Paths inside the template were resolved before
    // the renaming below, so they use the root name written in the file.
    GameObject* root = r.roots.front();
    root->setName(std::string(name));  // found by its template name from now on
    world_.moveAll(staging, world_.prototypes());
    return root;
}

// LoadError passes through to the caller, and no file name is added to it here.
void readAssetFields(Object& asset, const ClassInfo& info, const Json& json, LoadContext& ctx) {
    readFields<Object>(asset, info.fields(), json, ctx, {"type"});
}

}  // namespace engine
