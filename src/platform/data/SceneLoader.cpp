#include "platform/data/SceneLoader.h"

#include <fstream>
#include <sstream>

#include "platform/core/Asset.h"
#include "platform/data/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace engine {

namespace {

bool readFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// One file being loaded: creates objects, then reads fields, resolving references among them.
class FileLoad final : public LoadContext {
public:
    FileLoad(World& world, Resources& resources, SceneLoader& loader, Scene& scene)
        : world_(world), resources_(resources), loader_(loader), scene_(scene) {}

    void loadObjects(const Json& list) {
        if (!list.is_array()) throwExpected("a list of objects", list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            where.push_back("objects[" + std::to_string(i) + "]");
            roots.push_back(createObject(list[i], nullptr));
            where.pop_back();
        }
    }

    GameObject* createObject(const Json& j, GameObject* parent) {
        if (!j.is_object()) throwExpected("an object", j);
        if (j.contains("template")) return createTemplateInstance(j, parent);
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* kKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "components",
                                          "children"};
            bool known = false;
            for (auto* k : kKeys) known |= it.key() == k;
            if (!known) throw LoadError("unknown object key '" + it.key() + "'");
        }
        if (!j.contains("name") || !j["name"].is_string()) throw LoadError("object needs a \"name\" string");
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
                createObject(kids[i], o);
                where.pop_back();
            }
        }
        return o;
    }

    // {"template": "Name", "name"?, "tag"?, "active"?, "position"?, "rotation"?, "scale"?}
    GameObject* createTemplateInstance(const Json& j, GameObject* parent) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* kKeys[] = {"template", "name", "tag", "active", "position", "rotation", "scale"};
            bool known = false;
            for (auto* k : kKeys) known |= it.key() == k;
            if (!known) throw LoadError("unknown key '" + it.key() + "' of a template instance");
        }
        if (!j["template"].is_string()) throwExpected("a template name", j["template"]);
        GameObject* proto = resolveTemplate(j["template"].get<std::string>());
        GameObject* o = world_.cloneInto(*proto, scene_, parent);
        if (j.contains("name")) {
            if (!j["name"].is_string()) throwExpected("a string", j["name"]);
            o->setName(j["name"].get<std::string>());
        }
        applyObjectKeys(*o, j);
        return o;
    }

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
        if (!info || info->kind != ClassKind::Component) throw LoadError("unknown component type '" + type + "'");
        auto made = info->create();
        auto* c = static_cast<Component*>(made.release());
        if (j.contains("enabled")) {
            bool on = true;
            Codec<bool>::read(on, j["enabled"], *this);
            c->setEnabled(on);  // not yet attached: only records the flag
        }
        o.addComponent(std::unique_ptr<Component>(c));
        pending_.push_back({c, info, &j, where});
    }

    // Second pass: every object exists, so references resolve.
    void readAllFields() {
        for (auto& p : pending_) {
            where = p.where;
            readFields<Object>(*p.component, p.info->fields, *p.json, *this, {"type", "enabled"});
        }
        where.clear();
    }

    GameObject* resolveObject(std::string_view path) override {
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (auto* r : roots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            if (auto* o = r->findChild(path.substr(slash + 1))) return o;
        }
        throw LoadError("no object at path '" + std::string(path) + "'");
    }

    GameObject* resolveTemplate(std::string_view name) override {
        std::string err;
        GameObject* p = loader_.prototype(name, &err);
        if (!p) throw LoadError("template '" + std::string(name) + "' can't be used: " + err);
        return p;
    }

    Asset* resolveAsset(std::string_view name) override {
        Asset* a = resources_.load(name);
        if (!a) throw LoadError("no asset named '" + std::string(name) + "'");
        return a;
    }

    std::vector<GameObject*> roots;

private:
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
    std::vector<Pending> pending_;
};

std::string describe(const std::string& file, const std::vector<std::string>& where, const std::string& reason) {
    std::string at = joinWhere(where);
    return file + ": " + (at.empty() ? "" : at + ": ") + reason;
}

// Parses and builds; on failure `scene` may hold partial objects, which the caller discards.
LoadResult build(World& world, Resources& resources, SceneLoader& loader, std::string_view text,
                 const std::string& label, Scene& scene, const char* rootKey) {
    LoadResult result;
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        result.error = label + ": not valid JSON: " + e.what();
        return result;
    }
    FileLoad load(world, resources, loader, scene);
    try {
        if (!json.is_object()) throwExpected("an object at the top", json);
        for (auto it = json.begin(); it != json.end(); ++it)
            if (it.key() != rootKey) throw LoadError("unknown top-level key '" + it.key() + "'");
        if (!json.contains(rootKey)) throw LoadError(std::string("missing \"") + rootKey + "\"");
        if (std::string_view(rootKey) == "object") {
            load.where.push_back("object");
            load.roots.push_back(load.createObject(json[rootKey], nullptr));
            load.where.pop_back();
        } else {
            load.loadObjects(json[rootKey]);
        }
        load.readAllFields();
    } catch (const LoadError& e) {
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
    std::string text;
    if (!readFile(file, text)) return {{}, file.string() + ": can't be read"};
    return loadSceneText(text, file.string(), scene);
}

LoadResult SceneLoader::loadSceneText(std::string_view text, const std::string& fileLabel, Scene& scene) {
    return build(world_, resources_, *this, text, fileLabel, scene, "objects");
}

GameObject* SceneLoader::prototype(std::string_view name, std::string* error) {
    for (auto* r : world_.prototypes().roots())
        if (r->name() == name) return r;
    if (!Resources::isPlainName(name)) {
        if (error) *error = "'" + std::string(name) + "' is not a valid template name";
        return nullptr;
    }
    auto file = resources_.templatePath(name);
    std::string text;
    if (!readFile(file, text)) {
        if (error) *error = file.string() + ": can't be read";
        return nullptr;
    }
    Scene staging("staging");
    LoadResult r = build(world_, resources_, *this, text, file.string(), staging, "object");
    if (!r.ok()) {
        if (error) *error = r.error;
        return nullptr;  // the staging scene and its partial objects go away here
    }
    GameObject* root = r.roots.front();
    root->setName(std::string(name));  // found by its template name from now on
    world_.moveAll(staging, world_.prototypes());
    return root;
}

void readAssetFields(Object& asset, const ClassInfo& info, const Json& json, LoadContext& ctx) {
    readFields<Object>(asset, info.fields, json, ctx, {"type"});
}

}  // namespace engine
