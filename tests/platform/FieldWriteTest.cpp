// Field codecs written back as JSON: the one form each value is shown and compared in, and that
// form read back gives the same value.
#include <gtest/gtest.h>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// References by name, as a scene file would give them: objects of the open scene and assets.
class NameContext : public LoadContext {
public:
    GameObject* resolveObject(std::string_view path) override {
        if (GameObject* o = world().find(path)) return o;
        throw LoadError("no object at '" + std::string(path) + "'");
    }
    GameObject* resolveTemplate(std::string_view name) override {
        throw LoadError("no template '" + std::string(name) + "'");
    }
    Asset* resolveAsset(std::string_view name) override {
        if (Asset* a = resources().load(name)) return a;
        throw LoadError("no asset '" + std::string(name) + "'");
    }
};

struct WriteCase {
    const char* authored;
    const char* written;
    std::function<Json(const Json&, LoadContext&)> canonical;
};

bool near(const Json& want, const Json& got) {
    if (want.is_number() && got.is_number()) return std::abs(want.get<double>() - got.get<double>()) < 1e-4;
    if (want.is_array() && got.is_array() && want.size() == got.size()) {
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!near(want[i], got[i])) return false;
        return true;
    }
    return want == got;
}

TEST(FieldWrite, EveryCodecWritesOneCanonicalForm) {
    TestEngine t{testing_support::platformFixtures(), "write"};
    GameObject* parent = t.engine().world().createObject("Panel");
    t.engine().world().createObject("Title", parent);
    const WriteCase cases[] = {
        {"3", "3", canonicalValue<int>},
        {"1", "true", canonicalValue<bool>},
        {"\"text\"", "\"text\"", canonicalValue<std::string>},
        {"[1, 2]", "[1.0, 2.0]", canonicalValue<Vec2>},
        {"[0, 90, 0]", "[0.0, 90.0, 0.0]", canonicalValue<Quat>},
        {"\"#FF0000\"", "[1.0, 0.0, 0.0, 1.0]", canonicalValue<Color>},
        {"[0.5, 0.5, 0.5]", "[0.5, 0.5, 0.5, 1.0]", canonicalValue<Color>},
        {"2", "\"Bool\"", canonicalValue<AnimatorParameterType>},
        {"[[1, 2, 3]]", "[[1.0, 2.0, 3.0]]", canonicalValue<std::vector<Vec3>>},
        {"{\"name\": \"Anim\", \"type\": \"Int\"}", "{\"name\": \"Anim\", \"type\": \"Int\", \"default\": 0.0}",
         canonicalValue<AnimatorParameterDef>},
        {"\"Title\"", "\"Panel/Title\"", canonicalValue<Ref<GameObject>>},  // by name, written by path
        {"null", "null", canonicalValue<Ref<GameObject>>},
        {"\"Beep\"", "\"Beep\"", canonicalValue<AudioClip*>},
    };
    NameContext ctx;
    for (const auto& c : cases) {
        const Json written = c.canonical(Json::parse(c.authored), ctx);
        EXPECT_TRUE(near(Json::parse(c.written), written)) << c.authored << " wrote " << written.dump();
        // What is written reads back as the same value.
        EXPECT_TRUE(near(written, c.canonical(written, ctx))) << c.authored;
    }
}

TEST(FieldWrite, FloatsAreWrittenAsTheirShortestDecimal) {
    // 0.01f is 0.0099999997764825820922851562 exactly; written, it is the decimal a person typed.
    EXPECT_EQ(floatJson(0.01f).get<double>(), 0.01);
    EXPECT_EQ(floatJson(0.2f).get<double>(), 0.2);
    EXPECT_EQ(floatJson(1e-8f).get<double>(), 1e-8);
    EXPECT_TRUE(floatJson(std::numeric_limits<float>::infinity()).is_null());
}

TEST(FieldWrite, AnEnumerationValueOutsideItsNamesIsWrittenAsItsNumber) {
    const Json written = Codec<AnimatorParameterType>::write(static_cast<AnimatorParameterType>(9));
    EXPECT_EQ(written, 9);
}

}  // namespace
