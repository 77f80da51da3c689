// Object trees deeper than any stack, built at run time: every walk the world and the objects make
// over them (activation, search, paths, world poses, copies, keeping, destruction) goes through.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "support/SmallStack.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::onSmallStack;
using testing_support::TestEngine;

namespace {

class DeepProbe : public Component {
    TRELLIS_CLASS(DeepProbe)
public:
    Ref<GameObject> root;  // a reference into the tree, remapped in copies
    int enables = 0, disables = 0, destroys = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
    void onDestroy() override { ++destroys; }
};
TRELLIS_REGISTER(DeepProbe)
void DeepProbe::bind(ClassBuilder<DeepProbe>& b) { b.field("root", &DeepProbe::root); }

// Far deeper than a walk that recursed per level could go on the small stack.
constexpr int kDepth = 50000;

struct DeepTrees : ::testing::Test {
    TestEngine t;
    World& w = t.engine().world();
    GameObject* root = nullptr;
    GameObject* leaf = nullptr;
    DeepProbe* probe = nullptr;

    // A chain R/N/N/.../N, each object one unit along x from its parent; the probe on the leaf.
    void buildChain() {
        root = w.createObject("R");
        root->transform().setLocalPosition({1, 0, 0});
        leaf = root;
        for (int i = 1; i < kDepth; ++i) {
            leaf = w.createObject("N", leaf);
            leaf->transform().setLocalPosition({1, 0, 0});
        }
        probe = leaf->addComponent<DeepProbe>();
        probe->root = root;
    }
};

TEST_F(DeepTrees, SearchPathsAndWorldPosesWalkTheWholeChain) {
    onSmallStack([&] {
        buildChain();
        EXPECT_EQ(leaf->transform().position().x, static_cast<float>(kDepth));
        // Placing an object by its world position goes through the parent's inverse transform.
        leaf->transform().setPosition({0, 0, 0});
        EXPECT_EQ(leaf->transform().localPosition().x, -static_cast<float>(kDepth - 1));
        EXPECT_EQ(leaf->path().size(), 1 + 2 * static_cast<std::size_t>(kDepth - 1));
        EXPECT_EQ(root->getComponentInChildren<DeepProbe>(), probe);
        std::vector<DeepProbe*> all;
        root->getComponentsInChildren(all);
        EXPECT_EQ(all, std::vector<DeepProbe*>{probe});
    });
}

TEST_F(DeepTrees, ActivationCopiesKeepingAndDestructionReachTheLeaf) {
    onSmallStack([&] {
        buildChain();
        root->setActive(false);
        EXPECT_EQ(probe->disables, 1);
        EXPECT_FALSE(leaf->activeInHierarchy());
        root->setActive(true);
        EXPECT_EQ(probe->enables, 2);

        GameObject* copy = w.instantiate(*root, Vec3{5, 0, 0}, Quat{});
        auto* copied = copy->getComponentInChildren<DeepProbe>();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, probe);
        EXPECT_EQ(copied->root.get(), copy) << "the reference points into the copy";
        EXPECT_EQ(copied->enables, 1);
        EXPECT_EQ(copied->gameObject()->transform().position().x, static_cast<float>(kDepth + 4));
        EXPECT_EQ(w.activeScene().objects().size(), 2u * kDepth);

        w.dontDestroyOnLoad(copy);
        EXPECT_EQ(w.keptScene().objects().size(), static_cast<std::size_t>(kDepth));
        EXPECT_EQ(w.activeScene().objects().size(), static_cast<std::size_t>(kDepth));
        EXPECT_EQ(copied->gameObject()->scene(), &w.keptScene());

        w.destroy(root);
        t.driver().step();
        EXPECT_TRUE(w.activeScene().objects().empty());
        EXPECT_EQ(copied->destroys, 0);
        EXPECT_TRUE(copied->isActiveAndEnabled());
        w.destroyAll();  // what the engine does at its end, here on the small stack too
    });
}

TEST_F(DeepTrees, ACopyPlacedInsideItsOriginalCopiesTheOriginalAsItWas) {
    GameObject* a = w.createObject("A");
    GameObject* b = w.createObject("B", a);
    b->addComponent<DeepProbe>()->root = a;
    GameObject* copy = w.instantiate(*a, b);
    EXPECT_EQ(copy->parent(), b);
    ASSERT_EQ(copy->children().size(), 1u);
    GameObject* copiedB = copy->children()[0];
    EXPECT_EQ(copiedB->name(), "B");
    EXPECT_TRUE(copiedB->children().empty()) << "the copy must not contain itself";
    EXPECT_EQ(copiedB->getComponent<DeepProbe>()->root.get(), copy);
    EXPECT_EQ(b->children(), std::vector<GameObject*>{copy});
    EXPECT_EQ(w.activeScene().objects().size(), 4u);
}

}  // namespace
