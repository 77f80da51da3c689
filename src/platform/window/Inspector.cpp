// The developer inspector (F1): the scene tree, the selected object's components with their
// bound fields as the registry writes them, refreshed every frame, the time scale and frame time.
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <string>

#include "platform/core/Registry.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Render.h"

namespace engine {

namespace {

// Draws one row and recurses into the children of an open one, so a closed branch costs a single
// row. A click replaces the caller's selection.
void tree(GameObject& o, Ref<GameObject>& selected) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
    // The object's address is the row's ID, so siblings with the same name open and close
    // separately. The name goes through "%s" so that a percent sign in it is not read as a format.
    const bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // Asks about the last item submitted, so it has to run before the children add their own rows.
    if (ImGui::IsItemClicked()) selected = Ref<GameObject>(&o);
    if (open) {
        for (GameObject* k : o.children()) tree(*k, selected);
        // Leaf rows report open too, so they also reach this pop.
        ImGui::TreePop();
    }
}

void components(GameObject& o) {
    ImGui::Text("%s  (tag %s, %s)", o.path().c_str(), o.tag().c_str(), o.activeInHierarchy() ? "active" : "inactive");
    const Vec3 p = o.transform().position();
    ImGui::Text("position %.2f %.2f %.2f", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    for (const auto& c : o.components()) {
        const ClassInfo* info = c->classInfo();
        const std::string name = info ? info->name : std::string("(unregistered)");
        // ImGui hides what follows "##" but hashes it into the ID, so two components of one class
        // get separate headers.
        if (!ImGui::CollapsingHeader((name + (c->enabled() ? "" : " (disabled)") + "##" +
                                      std::to_string(reinterpret_cast<std::uintptr_t>(c.get())))
                                         .c_str(),
                                     ImGuiTreeNodeFlags_DefaultOpen))
            continue;
        if (!info) continue;
        for (const auto& field : info->fields()) {
            std::string value;
            try {
                // Written on one line; bytes that are not valid UTF-8 are replaced, where the
                // default handler would throw.
                value = field.write(*c).dump(-1, ' ', false, Json::error_handler_t::replace);
            } catch (const std::exception& e) {
                // A field that fails to write shows its error as its value, and the fields after
                // it are still listed.
                value = std::string("(") + e.what() + ")";
            }
            if (value.size() > 200) value = value.substr(0, 200) + "...";
            ImGui::TextWrapped("%s: %s", field.name.c_str(), value.c_str());
        }
    }
}

}  // namespace

void drawInspector(World* world, Ref<GameObject>& selected, const FrameStats& stats, double frameMs,
                   std::optional<float>& timeScaleAsked) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, 520}, ImGuiCond_FirstUseEver);
    ImGui::Begin("Inspector (F1)");
    if (Engine* engine = Engine::current()) {
        const Time& t = engine->time();
        ImGui::Text("scene %s, frame %llu", engine->scenes().activeSceneName().c_str(),
                    static_cast<unsigned long long>(t.frameCount));
        ImGui::Text("drawing %.2f ms, %d draw calls, %d shapes of %d objects", frameMs, stats.drawCalls,
                    stats.sceneParts, stats.sceneObjects);
        // The slider edits a copy: a change is only handed back through timeScaleAsked, which
        // stays untouched otherwise.
        float scale = static_cast<float>(t.timeScale);
        if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f)) timeScaleAsked = scale;
    }
    if (world && ImGui::BeginChild("tree", {0, 220}, true)) {
        for (Scene* scene : {&world->activeScene(), &world->keptScene()})
            for (GameObject* root : scene->roots()) tree(*root, selected);
    }
    // ImGui wants EndChild even when BeginChild returned false, so this depends on world alone.
    if (world) ImGui::EndChild();
    // Comes after the tree, so an object clicked this frame shows its components at once.
    if (GameObject* o = selected.get()) components(*o);
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
