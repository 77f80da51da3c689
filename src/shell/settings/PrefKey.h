#pragma once
// A preference key and the value its readers get while it is absent, declared together so every
// reader of a key uses the same default. Reads and writes go through readPref / writePref:
//
//     const int coins = readPref(PrefsConstants::TOTAL_COINS);         // 0 when absent
//     writePref(PrefsConstants::UNLOCKED_VEHICLE.at(3), 1);           // "UnlockedVehicle3"
//
// A key still converts to its name, for the store's own calls (hasKey, deleteKey) and for callers
// that pass a default of their own; new code reads through readPref.
#include <string>
#include <string_view>

namespace Trellis {

// One key of a composite family: the family's name followed by a suffix, with the family's default.
template <class T>
struct ComposedKey {
    std::string name;
    T fallback;
    operator std::string_view() const { return name; }
};

template <class T>
struct PrefKey {
    std::string_view name;
    T fallback;

    constexpr operator std::string_view() const { return name; }
    // The family's key for `index`: the decimal index with no separator and no leading zeros
    // ("UnlockedVehicle" and 10 give "UnlockedVehicle10").
    ComposedKey<T> at(int index) const { return {std::string(name) + std::to_string(index), fallback}; }
    ComposedKey<T> at(std::string_view suffix) const { return {std::string(name).append(suffix), fallback}; }
};

// A string key whose default is a scene name, known only once the settings asset has been read.
struct SceneNameKey {
    std::string_view name;
    const std::string& (*fallback)();

    constexpr operator std::string_view() const { return name; }
};

int readPref(const PrefKey<int>& key);
int readPref(const ComposedKey<int>& key);
void writePref(const PrefKey<int>& key, int value);
void writePref(const ComposedKey<int>& key, int value);
std::string readPref(const SceneNameKey& key);
void writePref(const SceneNameKey& key, std::string_view value);

}  // namespace Trellis
