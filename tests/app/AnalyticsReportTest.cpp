// The analytics report's forms: rows in registry and date order, the table, CSV that spreadsheets
// read back whole, and a chart whose texts can't break out of the SVG.
#include <gtest/gtest.h>

#include <sstream>

#include "app/AnalyticsReport.h"
#include "platform/store/EmbeddedStore.h"
#include "store/StoreFixtures.h"

using nlohmann::json;

namespace {

// The registry lists LevelFail as 1 and LevelComplete as 2, so LevelFail rows come first although
// LevelComplete sorts first as text and is written first. Within LevelFail the order is February
// 2025, April 2025, January 2026; by text, 03-Jan-26 would lead. The "Note" entry holds a string
// instead of a value-to-count map and yields no row, without failing the read.
TEST(AnalyticsReport, RowsFollowTheRegistryAndTheCalendar) {
    store_fixtures::Folder folder{"report"};
    store::EmbeddedStore db(folder.dir / "store.db", folder.log);
    db.commit({store::Write::set({"All Collection Names", "Collections"}, {{"1", "LevelFail"}, {"2", "LevelComplete"}}),
               store::Write::set({"LevelComplete", "01-Feb-25"}, {{"Level", {{"2", 4}}}}),
               store::Write::set({"LevelFail", "28-Feb-25"}, {{"Level", {{"1", 1}}}}),
               // Across a year and a month whose name sorts first: the calendar decides, not the text.
               store::Write::set({"LevelFail", "03-Jan-26"}, {{"Level", {{"1", 2}}}}),
               store::Write::set({"LevelFail", "15-Apr-25"}, json{{"Level", json{{"1", 5}}}, {"Note", "not a map"}})},
              [](const store::Status& s) { EXPECT_TRUE(s.ok()) << s.message; });
    db.poll();
    std::vector<app::ReportRow> rows;
    std::string error;
    ASSERT_TRUE(app::readCounters(db, {}, rows, error)) << error;
    std::vector<std::string> seen;
    // Each row becomes one string, so a single vector comparison checks order, content and the
    // absence of extra rows.
    for (const auto& r : rows) seen.push_back(r.event + " " + r.day + " " + r.parameter + "=" + r.value + " " + std::to_string(r.count));
    EXPECT_EQ(seen, (std::vector<std::string>{"LevelFail 28-Feb-25 Level=1 1", "LevelFail 15-Apr-25 Level=1 5",
                                              "LevelFail 03-Jan-26 Level=1 2", "LevelComplete 01-Feb-25 Level=2 4"}));
}

TEST(AnalyticsReport, TextsFromTheStoreStayInsideTheirCells) {
    const std::vector<app::ReportRow> rows = {{"Cross_Promo_Inters_Clicked", "07-Mar-25", "Click", "Race, \"Pro\"\nEdition", 3},
                                              {"No_Internet_Opened", "07-Mar-25", "Select", "<Menu & \x1b[31m>", 1}};
    std::ostringstream csv, table;
    app::printCsv(rows, csv);
    // A comma, quote or newline puts the field in quotes and doubles its inner quotes. Rows end in
    // \r\n while the newline inside the field stays a bare \n. The escape byte passes through
    // unchanged here, unlike in the table.
    EXPECT_EQ(csv.str(), "event,day,parameter,value,count\r\n"
                         "Cross_Promo_Inters_Clicked,07-Mar-25,Click,\"Race, \"\"Pro\"\"\nEdition\",3\r\n"
                         "No_Internet_Opened,07-Mar-25,Select,<Menu & \x1b[31m>,1\r\n");
    app::printTable(rows, table);
    EXPECT_EQ(table.str().find('\x1b'), std::string::npos) << "a terminal escape reached the table";
    // The doubled backslash means the table shows the newline as the four characters \x0a, keeping
    // the row on one line.
    EXPECT_NE(table.str().find("Race, \"Pro\"\\x0aEdition"), std::string::npos) << table.str();
    const std::string svg = app::chartSvg({{"Odd<Event> & \"Co\"", "07-Mar-25", "Click", "x", 2}});
    EXPECT_NE(svg.find("Odd&lt;Event&gt; &amp; &quot;Co&quot;"), std::string::npos) << "legend and titles are escaped";
    // The check above is met by one escaped occurrence; this one catches a raw copy anywhere else
    // in the SVG.
    EXPECT_EQ(svg.find("<Event>"), std::string::npos);
}

}  // namespace
