/*
 * Reads event counters back out of a document store and shows them as a table, CSV or an SVG line
 * chart. readCounters turns the store's callbacks into a blocking read: it starts a request, and
 * pumpUntil drives the backend until the callback sets a flag. It asks for the registry first,
 * because that names the events whose day documents are listed next. The resulting flat rows feed
 * the printers and the chart. runAnalyticsReport picks the backend from the command line, while
 * printEmbeddedReport always uses the embedded store of a given folder.
 */
#include "app/AnalyticsReport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "analytics/FlurryEventsHandler.h"
#include "platform/device/Application.h"
#include "platform/store/EmbeddedStore.h"

namespace app {

namespace fs = std::filesystem;

// The options are bound to this object's members by reference, so it must stay alive and in place
// until the command line has been parsed.
void AnalyticsOptions::addTo(CLI::App& cli) {
    cli.add_option("--analytics-project", project,
                   "Count events in this Cloud Firestore project instead of the embedded store in the data folder")
        ->type_name("ID");
    cli.add_option("--analytics-emulator", emulator,
                   "Reach the project on a Firestore emulator at HOST:PORT (default with a project and no key\n"
                   "file: $FIRESTORE_EMULATOR_HOST)")
        ->type_name("HOST:PORT");
    cli.add_option("--analytics-key-file", keyFile, "Reach the project's service with this service-account key (JSON)")
        ->type_name("FILE");
}

std::optional<store::FirestoreSettings> AnalyticsOptions::firestore(std::string& problem) const {
    problem.clear();
    // No option at all means the embedded store. The environment variable alone doesn't switch to
    // Firestore, since it is looked at only further down.
    if (project.empty() && emulator.empty() && keyFile.empty()) return std::nullopt;
    store::FirestoreSettings s;
    s.projectId = project;
    s.emulatorHost = emulator;
    s.keyFile = keyFile;
    // The environment is a fallback for a project given alone; an explicit emulator or key file
    // takes precedence.
    if (s.emulatorHost.empty() && s.keyFile.empty()) s.emulatorHost = store::FirestoreSettings::emulatorFromEnvironment();
    // The environment can't lead here: it is consulted only without emulator and key file, and
    // then the project is set, or the function would have returned above.
    if (s.projectId.empty() && !s.emulatorHost.empty()) {
        problem = "--analytics-emulator needs --analytics-project";
        // Settings are returned even when something is wrong, so a caller must look at `problem`
        // before using them.
        return s;
    }
    problem = s.problem();
    // With neither way to reach the project, the general message is replaced by one that names the
    // options to add.
    if (!problem.empty() && s.emulatorHost.empty() && s.keyFile.empty())
        problem = "--analytics-project needs --analytics-emulator, --analytics-key-file or $FIRESTORE_EMULATOR_HOST";
    return s;
}

namespace {

// A day id "07-Mar-25" as a sortable number (20250307); ids of another form sort after all dates.
long dayKey(const std::string& id) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length check also keeps the fixed positions read below inside the string. The result for
    // other forms is above any date key, as the largest year is 2099.
    if (id.size() != 9 || id[2] != '-' || id[6] != '-') return 99'999'999;
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (id.compare(3, 3, kMonths[m]) == 0) month = m + 1;
    // Gives -1 unless both characters are digits, so "7x" is not read as a number.
    auto digits = [&](std::size_t at) {
        return std::isdigit(static_cast<unsigned char>(id[at])) && std::isdigit(static_cast<unsigned char>(id[at + 1]))
                   ? (id[at] - '0') * 10 + (id[at + 1] - '0')
                   : -1;
    };
    const int day = digits(0), year = digits(7);
    if (!month || day < 1 || year < 0) return 99'999'999;
    // For "07-Mar-25": 2025 * 10000 + 3 * 100 + 7 = 20250307. Two-digit years all count as 20xx.
    return (2000L + year) * 10000 + month * 100 + day;
}

// Names from the store may hold anything; a terminal or a spreadsheet sees no control characters.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // A tab becomes the four characters \x09. Bytes from 0x80 up pass unchanged, which keeps
        // UTF-8 text intact; the unsigned loop variable stops them from comparing as negative.
        if (c < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", c);
        else out += static_cast<char>(c);
    }
    return out;
}

// Escapes text for both element content and double-quoted attributes. Control characters go
// through printable first, because XML 1.0 forbids most of them even when escaped.
std::string xml(const std::string& s) {
    std::string out;
    for (char c : printable(s)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Runs the backend until `finished`; bounded by wall time far beyond the HTTP timeouts.
bool pumpUntil(store::DocumentStore& backend, const std::function<void()>& pump, const bool& finished) {
    // `finished` is a reference to the caller's flag, which the store's callback sets; a copy
    // would never change and the loop would run to the deadline. The steady clock keeps the limit
    // unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!finished) {
        // HTTP answers are delivered before the poll, so the backend can act on them in the same
        // round.
        if (pump) pump();
        backend.poll();
        // Leaves without the sleep, and lets an answer that arrived in this round win over the
        // deadline.
        if (finished) break;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

bool readCounters(store::DocumentStore& backend, const std::function<void()>& pump, std::vector<ReportRow>& rows,
                  std::string& error) {
    // Rows are added event by event, so after a false return they may hold the events read before
    // the failure.
    rows.clear();
    bool finished = false;
    store::Status status;
    store::Document registry;
    backend.get({FlurryEventsHandler::kRegistryCollection, FlurryEventsHandler::kRegistryDocument},
                [&](const store::Status& s, const store::Document& d) {
                    status = s;
                    registry = d;
                    finished = true;
                });
    // The `finished` flag tells the two failures apart: unset means the time ran out, set means
    // the store answered with an error status.
    if (!pumpUntil(backend, pump, finished) || !status.ok()) {
        error = "cannot read the registry from " + backend.describe() + ": " +
                (finished ? std::string(store::codeName(status.code)) + " " + status.message : "no answer");
        return false;
    }
    // Events in the registry's order: "1", "2", ...
    std::vector<std::pair<long, std::string>> events;
    // Keys are turned into numbers so that "10" sorts after "2", which a comparison as text would
    // reverse. A key that doesn't start with a number counts as 0 and comes first.
    for (const auto& [key, value] : registry.fields.items())
        if (value.is_string()) events.emplace_back(std::strtol(key.c_str(), nullptr, 10), value.get<std::string>());
    std::sort(events.begin(), events.end());
    for (const auto& [number, event] : events) {
        // Still true from the previous request; without the reset the wait would end at once and
        // read old results.
        finished = false;
        std::vector<std::pair<std::string, store::Document>> days;
        backend.list(event, [&](const store::Status& s, const std::vector<std::pair<std::string, store::Document>>& d) {
            status = s;
            days = d;
            finished = true;
        });
        if (!pumpUntil(backend, pump, finished) || !status.ok()) {
            error = "cannot read the counters of " + event + " from " + backend.describe() + ": " +
                    (finished ? std::string(store::codeName(status.code)) + " " + status.message : "no answer");
            return false;
        }
        // Ids that aren't dates all share one key, and the stable sort keeps them in the order the
        // store gave.
        std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return dayKey(a.first) < dayKey(b.first); });
        for (const auto& [day, doc] : days)
            for (const auto& [parameter, values] : doc.fields.items()) {
                // Only the shape parameter -> value -> whole number is counted. Fields of another
                // type are passed over, so one odd document doesn't stop the report.
                if (!values.is_object()) continue;
                for (const auto& [value, count] : values.items())
                    if (count.is_number_integer()) rows.push_back({event, day, parameter, value, count.get<std::int64_t>()});
            }
    }
    return true;
}

void printTable(const std::vector<ReportRow>& rows, std::ostream& out) {
    if (rows.empty()) {
        out << "no events counted yet\n";
        return;
    }
    // The starting widths are the lengths of the headings: event 5, day 3, parameter 9, value 5.
    std::size_t w[4] = {5, 3, 9, 5};
    for (const ReportRow& r : rows) {
        // Measured on the printable form, the one that is printed: a tab takes four columns there,
        // not one.
        w[0] = std::max(w[0], printable(r.event).size());
        w[1] = std::max(w[1], printable(r.day).size());
        w[2] = std::max(w[2], printable(r.parameter).size());
        w[3] = std::max(w[3], printable(r.value).size());
    }
    // Each "{:<{}}" takes two arguments, the text and then its width, so the arguments must stay
    // in pairs.
    out << fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<{}}  {:>5}\n", "event", w[0], "day", w[1], "parameter", w[2], "value",
                       w[3], "count");
    for (const ReportRow& r : rows)
        out << fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<{}}  {:>5}\n", printable(r.event), w[0], printable(r.day), w[1],
                           printable(r.parameter), w[2], printable(r.value), w[3], r.count);
}

void printCsv(const std::vector<ReportRow>& rows, std::ostream& out) {
    // RFC 4180: a cell with a comma, a quote or a line break is quoted, its quotes doubled.
    auto cell = [](const std::string& s) {
        // A cell without special characters goes out as it is. One holding say "hi" becomes "say
        // ""hi""" in the output.
        if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
        std::string q = "\"";
        for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    out << "event,day,parameter,value,count\r\n";
    for (const ReportRow& r : rows)
        out << cell(r.event) << ',' << cell(r.day) << ',' << cell(r.parameter) << ',' << cell(r.value) << ',' << r.count
            << "\r\n";
}

std::string chartSvg(const std::vector<ReportRow>& rows) {
    // Daily totals per event, days in date order along x.
    std::vector<std::string> events;
    std::map<std::string, std::map<std::string, std::int64_t>> totals;  // event -> day -> count
    std::set<std::pair<long, std::string>> daySet;
    for (const ReportRow& r : rows) {
        // Keeps events in order of first appearance, which for rows from readCounters is the
        // registry's order. The map would give them alphabetically, and this order decides colours
        // and legend places.
        if (std::find(events.begin(), events.end(), r.event) == events.end()) events.push_back(r.event);
        totals[r.event][r.day] += r.count;
        // The set removes repeated days and sorts by date; ids that aren't dates end up at the
        // right, ordered by their text.
        daySet.emplace(dayKey(r.day), r.day);
    }
    const std::vector<std::pair<long, std::string>> days(daySet.begin(), daySet.end());
    // Starts at 1 so that y never divides by zero when there are no rows or only zero counts.
    std::int64_t top = 1;
    for (const auto& [event, byDay] : totals)
        for (const auto& [day, n] : byDay) top = std::max(top, n);

    constexpr double kWidth = 800, kHeight = 420, kLeft = 60, kRight = 200, kTop = 40, kBottom = 60;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // Days are spaced evenly by index, whatever the gap between their dates. The plot is 540 wide,
    // so three days fall at 60, 330 and 600; a single day goes in the middle, which also avoids
    // dividing by zero.
    auto x = [&](std::size_t i) { return kLeft + (days.size() > 1 ? plotW * static_cast<double>(i) / static_cast<double>(days.size() - 1) : plotW / 2); };
    // SVG's y grows downwards, so the count is subtracted from the bottom. With a top of 10, a
    // count of 5 lies at 40 + 320 - 160 = 200.
    auto y = [&](std::int64_t n) { return kTop + plotH - plotH * static_cast<double>(n) / static_cast<double>(top); };
    static constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
    std::string svg = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
        "font-family=\"sans-serif\" font-size=\"12\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n"
        "<text x=\"{2}\" y=\"24\" font-size=\"16\">Daily event counts</text>\n",
        kWidth, kHeight, kLeft);
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"black\"/>\n", kLeft, kTop, kTop + plotH);
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"black\"/>\n", kLeft, kTop + plotH,
                       kLeft + plotW);
    for (std::int64_t tick = 0, last = -1; tick <= 4; ++tick) {
        // Integer division can repeat a label: a top of 2 gives 0, 0, 1, 1, 2, of which 0, 1 and 2
        // are drawn.
        const std::int64_t n = top * tick / 4;
        if (n == last) continue;  // small counts: one label per whole number
        last = n;
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>\n", kLeft - 6, y(n) + 4, n);
    }
    for (std::size_t i = 0; i < days.size(); ++i)
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x(i), kTop + plotH + 18,
                           xml(days[i].second));
    for (std::size_t e = 0; e < events.size(); ++e) {
        // The colours repeat after ten events, so the eleventh has the first one's colour again.
        const char* colour = kColours[e % std::size(kColours)];
        std::string points;
        for (std::size_t i = 0; i < days.size(); ++i) {
            const auto& byDay = totals[events[e]];
            auto it = byDay.find(days[i].second);
            // A day on which this event wasn't counted but another was is drawn as 0, so the line
            // drops there instead of bridging the gap.
            const std::int64_t n = it == byDay.end() ? 0 : it->second;
            points += fmt::format("{}{:.1f},{:.1f}", points.empty() ? "" : " ", x(i), y(n));
            svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"{}\"><title>{} {}: {}</title></circle>\n",
                               x(i), y(n), colour, xml(events[e]), xml(days[i].second), n);
        }
        svg += fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"2\" points=\"{}\"/>\n", colour, points);
        // The legend sits in the right margin, one row of 16 units per event in the same order as
        // the lines.
        const double ly = kTop + 16.0 * static_cast<double>(e);
        svg += fmt::format("<rect x=\"{}\" y=\"{:.1f}\" width=\"12\" height=\"12\" fill=\"{}\"/>\n", kLeft + plotW + 16,
                           ly, colour);
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\">{}</text>\n", kLeft + plotW + 34, ly + 10, xml(events[e]));
    }
    svg += "</svg>\n";
    return svg;
}

namespace {

// Written beside the target and renamed over it, so a failed write never leaves half a chart.
std::string writeChart(const fs::path& file, const std::string& svg, bool force) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "it is a folder";
    if (fs::exists(file, ec) && !force) return "it exists (add --force to replace it)";
    // The temporary file is in the target's own folder, so the rename stays within one file
    // system. The process id keeps two reports running at once from writing to the same temporary
    // file.
    const fs::path temporary = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + temporary.string();
        out << svg;
        // Pushes buffered data out now, so that a full disk shows in the stream's state before the
        // file takes the target's place.
        out.flush();
        if (!out) {
            fs::remove(temporary, ec);
            return "cannot write " + temporary.string();
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return "cannot put it in place: " + ec.message();
    }
    return {};
}

}  // namespace

int runAnalyticsReport(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App cli{"Prints the analytics counters per event and day, from the store the game counts in.", "trellis analytics"};
    std::string dataDir, chart;
    bool csv = false, force = false;
    AnalyticsOptions backendOptions;
    auto* dataOpt = cli.add_option("--data-dir", dataDir,
                                   "The game's data folder (default $TRELLIS_DATA_DIR or the XDG data folder)")
                        ->type_name("DIR");
    backendOptions.addTo(cli);
    cli.add_flag("--csv", csv, "Print comma-separated values (a header line, then one line per counter)");
    cli.add_option("--chart", chart, "Also draw the daily count of each event as an SVG chart in FILE")->type_name("FILE.svg");
    cli.add_flag("--force", force, "Let --chart replace an existing file");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help through this exception, with exit code 0. Any other code
        // becomes 2, the one code this command uses for failure.
        const int code = cli.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }
    std::string problem;
    const auto firestore = backendOptions.firestore(problem);
    // Has to come before the settings are used, because firestore() returns them along with a
    // problem.
    if (!problem.empty()) {
        err << "trellis analytics: " << problem << '\n';
        return 2;
    }

    engine::Log log;
    // Only errors are passed on, and to `err`, so that they never mix with the table or CSV in
    // `out`.
    log.subscribe([&err](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) err << "trellis analytics: " << text << '\n';
    });
    // Declared before the backend and after the log, so that on return the backend is destroyed
    // first, while the client and log it was given still exist.
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<store::DocumentStore> backend;
    if (firestore) {
        http = std::make_unique<engine::HttpClient>(engine::HttpSettings{}, log);
        backend = std::make_unique<store::FirestoreStore>(*firestore, *http, log);
    } else {
        engine::ApplicationSettings settings;
        // Set only when the option was really given; otherwise the default named in its help text
        // applies.
        if (dataOpt->count()) settings.dataDirOverride = dataDir;
        engine::Application application(settings, log);
        const fs::path file = application.dataFolder() / FlurryEventsHandler::kStoreFile;
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            // Nothing counted here yet; making an empty store for a report would only confuse.
            if (!csv) out << "no events counted yet (" << file.string() << " does not exist)\n";
            else printCsv({}, out);
            return 0;
        }
        backend = std::make_unique<store::EmbeddedStore>(file, log);
    }
    std::vector<ReportRow> rows;
    std::string error;
    // `http` stays null for the embedded store, and the pump then does nothing.
    if (!readCounters(*backend, [&] { if (http) http->deliver(); }, rows, error)) {
        err << "trellis analytics: " << error << '\n';
        return 2;
    }
    // With --csv the lines about the store and the chart are left out, so the output is nothing
    // but CSV and can be piped on.
    if (csv) printCsv(rows, out);
    else {
        out << "analytics counters in " << backend->describe() << '\n';
        printTable(rows, out);
    }
    if (!chart.empty()) {
        // The report is already printed by now, so a chart that can't be written still gives exit
        // code 2 after a complete table.
        if (std::string why = writeChart(chart, chartSvg(rows), force); !why.empty()) {
            err << "trellis analytics: --chart " << chart << ": " << why << '\n';
            return 2;
        }
        if (!csv) out << "chart written to " << chart << '\n';
    }
    return 0;
}

void printEmbeddedReport(const fs::path& dataFolder, std::ostream& out) {
    const fs::path file = dataFolder / FlurryEventsHandler::kStoreFile;
    std::error_code ec;
    out << "analytics report (what `trellis analytics` prints for this data folder):\n";
    // Tested before the store object is made, so that asking for a report doesn't itself create
    // the file.
    if (!fs::exists(file, ec)) {
        out << "no events counted yet\n";
        return;
    }
    engine::Log log;
    store::EmbeddedStore backend(file, log);
    std::vector<ReportRow> rows;
    std::string error;
    // The embedded store needs no HTTP delivery, so the pump is an empty function, which pumpUntil
    // skips. A read error becomes part of the printed text, as there is no return value to carry
    // it.
    if (!readCounters(backend, {}, rows, error)) out << error << '\n';
    else printTable(rows, out);
}

}  // namespace app
