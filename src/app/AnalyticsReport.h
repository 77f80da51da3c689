#pragma once
// `trellis analytics`: the event counters as people read them. It reads the registry
// ("All Collection Names" / "Collections") for the events, every day's document of each, and
// prints one row per event, day, parameter and value:
//
//   trellis analytics [--data-dir DIR] [--analytics-project ID (--analytics-emulator HOST:PORT |
//                      --analytics-key-file FILE)] [--csv] [--chart FILE.svg [--force]]
//
// The backend options are the game's own (see AnalyticsOptions). --chart draws the daily count
// of each event (all parameters and values summed) as lines; an existing file is replaced only
// with --force, so a typo never overwrites someone's document.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/FirestoreStore.h"

namespace CLI {
class App;
}

namespace app {

// Where the counters go: the embedded store in the data folder (nothing given), or Cloud
// Firestore when a project is given: on the emulator of --analytics-emulator (or, without it and
// without a key file, $FIRESTORE_EMULATOR_HOST), or the service with --analytics-key-file.
struct AnalyticsOptions {
    std::string project, emulator;
    std::filesystem::path keyFile;

    void addTo(CLI::App& cli);
    // Null for the embedded store; else the settings (checked: `problem` says what is wrong).
    std::optional<store::FirestoreSettings> firestore(std::string& problem) const;
};

struct ReportRow {
    std::string event, day, parameter, value;
    std::int64_t count = 0;
};

// Reads the counters through `backend`, driving `pump` (deliver HTTP answers) between polls
// until done. Rows sorted by event (registry order), day (by date), parameter and value.
bool readCounters(store::DocumentStore& backend, const std::function<void()>& pump, std::vector<ReportRow>& rows,
                  std::string& error);

void printTable(const std::vector<ReportRow>& rows, std::ostream& out);
void printCsv(const std::vector<ReportRow>& rows, std::ostream& out);
std::string chartSvg(const std::vector<ReportRow>& rows);

// The subcommand; argv[0] is "analytics". Returns the exit code (0, or 2 for bad input / a store
// that can't be read).
int runAnalyticsReport(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The report of the embedded store in `dataFolder`, as the demo prints it at its end.
void printEmbeddedReport(const std::filesystem::path& dataFolder, std::ostream& out);

}  // namespace app
