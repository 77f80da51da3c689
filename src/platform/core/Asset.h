#pragma once
// Authored data loaded by name (settings, audio clips, pictures): an asset class is registered
// like a component, and its file gives the class and the fields.
#include "platform/core/Object.h"

namespace engine {

class ClassInfo;
template <class T>
class ClassBuilder;

class Asset : public Object {};

// A sound asset. There is no audio device headless: a clip is its name and length.
class AudioClip : public Asset {
public:
    static constexpr std::string_view kClassName = "AudioClip";
    static void bind(ClassBuilder<AudioClip>& b);
    const ClassInfo* classInfo() const override;
    float length = 0;
};

}  // namespace engine
