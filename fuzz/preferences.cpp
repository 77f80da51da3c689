// The preference store's open: the bytes are the preferences.db of an otherwise empty data
// folder. The store opens it (or moves it aside and starts fresh), and the harness reads, writes
// and deletes, closes, and opens it again. The store promises that a write is in the file when the
// call returns, so what it wrote while persistent must read back after the reopen.
// fuzz-seeds: fuzz/seeds/preferences/*
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/FuzzSupport.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "preference store: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return -1;
    const auto file = fuzz::freshRunFolder() / "preferences.db";
    fuzz::writeFile(file, fuzz::asText(data, size));
    engine::Log log;
    fuzz::quiet(log);

    bool wrotePersistently = false;
    {
        engine::Preferences prefs(file, log);
        (void)prefs.getInt("TotalCoins");
        (void)prefs.getString("SceneToLoad");
        (void)prefs.hasKey("UnlockedLevelsCount");
        prefs.setInt("TotalCoins", 1234);
        prefs.setString("SceneToLoad", "MainMenu");
        prefs.setString("UnlockedLevelsCount", "typed over");
        prefs.setInt("UnlockedLevelsCount", 7);  // the other type replaces it
        prefs.deleteKey("SelectedLevel");
        if (prefs.getInt("TotalCoins") != 1234 || prefs.getString("SceneToLoad") != "MainMenu" ||
            prefs.getInt("UnlockedLevelsCount") != 7 || prefs.hasKey("SelectedLevel"))
            broken("a value read back differs from what was just set");
        wrotePersistently = prefs.persistent();
    }

    engine::Preferences reopened(file, log);
    if (wrotePersistently) {
        if (reopened.getInt("TotalCoins") != 1234 || reopened.getString("SceneToLoad") != "MainMenu" ||
            reopened.getInt("UnlockedLevelsCount") != 7 || reopened.hasKey("SelectedLevel"))
            broken("a value written while the store was persistent is not there after reopening");
    }
    reopened.deleteAll();
    return 0;
}
