// Level 0 drawn in the window, under whatever OpenGL the display gives (under Xvfb: Mesa's
// software renderer, llvmpipe), against the same frame headless, in one run.
//
//   Drawn/200: one frame of level 0 in play (objective accepted, navigation line showing) with 200
//   background characters spawned as bench_gameplay spawns them, run by the headless driver and
//   then drawn into the window's 1200x540 frame (scene, canvases, ads; Window::draw ends with
//   glFinish, so the time is the GPU's too). Baseline: Headless/200, the same frame not drawn.
//   Counters: draw_calls (the whole frame), scene_calls (the 3D scene alone), objects (scene
//   objects that gave shapes), parts (shapes; a person is eight). Target: scene draw calls batched
//   by mesh, well under one per object. A software renderer's absolute time means little on a GPU.
//
// Needs a display: run-all.sh runs it under xvfb-run when there is none.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchEngine.h"
#include "PlayLevel.h"
#include "characters/CharacterSpawner.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Button.h"
#include "platform/window/Window.h"

namespace {

bool playLevel0(bench::BenchEngine& e, int extra, std::string& why) {
    CharacterSpawner::seedRandom(1);
    if (!bench::openLevel(e, 0, why)) return false;
    auto* s = e.world().findObjectOfType<CharacterSpawner>();
    if (!s || s->charactersArray.empty() || !s->parent || !s->generalAnimator)
        return why = "the scene has no spawner with templates, clone root and animator controller", false;
    for (int i = 0; i < extra; ++i) {
        const auto& chosen = s->charactersArray[static_cast<std::size_t>(i) % s->charactersArray.size()];
        if (!chosen) return why = "a character template is missing", false;
        const engine::Vec3 at{-28.0f + 1.2f * static_cast<float>(i % 20), 0, -28.0f + 1.5f * static_cast<float>(i / 20)};
        engine::GameObject* c = engine::world().instantiate(*chosen, at, engine::Quat::fromEuler({0, 0, 0}), s->parent.get());
        auto* body = c->getComponent<engine::Rigidbody>();
        engine::Animator* animator = c->getComponentInChildren<engine::Animator>(true);
        if (!body || !animator) return why = "a template lacks its Rigidbody or Animator", false;
        body->isKinematic = true;
        animator->setController(s->generalAnimator);
        animator->setInteger("Anim", 1 + i % 16);
    }
    for (int i = 0; i < 30; ++i) e.driver().step();  // settle: starts run, the line finds its path
    return true;
}

void frames(benchmark::State& state, bool drawn) {
    bench::BenchEngine e;
    std::unique_ptr<engine::Window> window;
    std::string why;
    if (drawn) {
        engine::WindowOptions o;
        o.size = {1200, 540};
        o.shown = false;
        window = engine::Window::open(o, why);
        if (!window) return state.SkipWithError(why.c_str());
    }
    engine::Screen::setSize(1200, 540);
    if (!playLevel0(e, static_cast<int>(state.range(0)), why)) return state.SkipWithError(why.c_str());
    for (auto _ : state) {
        e.driver().step();
        if (window) window->draw(e.world());
    }
    if (window) {
        const engine::FrameStats& s = window->stats();
        state.counters["draw_calls"] = s.drawCalls;
        state.counters["scene_calls"] = s.sceneDrawCalls;
        state.counters["objects"] = s.sceneObjects;
        state.counters["parts"] = s.sceneParts;
    }
}

void BM_Window_Headless(benchmark::State& state) { frames(state, false); }
void BM_Window_Drawn(benchmark::State& state) { frames(state, true); }

}  // namespace

BENCHMARK(BM_Window_Headless)->Arg(200)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Window_Drawn)->Arg(200)->Iterations(300)->Unit(benchmark::kMicrosecond);
