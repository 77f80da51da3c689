// The interface layer's components provide their ports from creation (awake) to destruction: the
// newest one serves, an older one going leaves it in place, the last one going leaves the port
// empty, and a component on an inactive object provides nothing until it is first active.
#include <gtest/gtest.h>

#include "ports/Port.h"
#include "support/TestEngine.h"
#include "ui/dialogs/RateUsDialog.h"
#include "ui/sound/SoundManager.h"
#include "ui/sound/UIToggleHandler.h"
#include "ui/UiFixtures.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

template <class C, class P>
struct Provider {
    using Component = C;
    using Port = P;
};

template <class T>
struct Providing : ::testing::Test {
    using C = typename T::Component;
    using P = typename T::Port;
    TestEngine t{ui_fixtures::root(), "ui-providers"};
    World& w = t.engine().world();

    C* make(const char* name, bool active = true) {
        GameObject* o = w.createObject(name);
        o->setActive(active);
        return o->template addComponent<C>();
    }
    P* provided() { return ports::get<P>(); }
    void destroy(C* c) {
        w.destroy(c->gameObject());
        t.driver().step();
    }
};

using Providers = ::testing::Types<Provider<Trellis::SoundManager, ports::Sounds>,
                                   Provider<UIToggleHandler, ports::InterfaceToggles>,
                                   Provider<Trellis::RateUsDialog, ports::RateUsCounter>>;
TYPED_TEST_SUITE(Providing, Providers);

TYPED_TEST(Providing, TheNewestServesAndTheLastOneGoingEmptiesThePort) {
    EXPECT_EQ(this->provided(), nullptr);
    auto* first = this->make("First");
    EXPECT_EQ(this->provided(), first);
    auto* second = this->make("Second");
    EXPECT_EQ(this->provided(), second);
    this->destroy(first);
    EXPECT_EQ(this->provided(), second);
    this->destroy(second);
    EXPECT_EQ(this->provided(), nullptr);
}

TYPED_TEST(Providing, AComponentOnAnInactiveObjectProvidesFromItsFirstActivation) {
    auto* waiting = this->make("Waiting", false);
    EXPECT_EQ(this->provided(), nullptr);
    waiting->gameObject()->setActive(true);
    EXPECT_EQ(this->provided(), waiting);
    // Deactivated it stays the provider: only destruction withdraws.
    waiting->gameObject()->setActive(false);
    EXPECT_EQ(this->provided(), waiting);
}

}  // namespace
