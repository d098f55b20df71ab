/*
 * Checks how the choices of a run become the lists of regions and keys it goes through, and how a
 * run without a window gets those choices from files. RunRegions and RunKeys read the same
 * RunInputs, and its mode decides which of the inputs count. ReadHeadlessSetup fills such a
 * RunInputs from a folder, matching the saved selection lines against the lists of names and
 * codes.
 */
#include "harvest/run_options.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/headless_inputs.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::WriteTestFileIn;

// Joins name and code as "name=code", so one comparison of lists covers both, as well as the order
// and number of entries.
std::vector<QString> Names(const std::vector<NamedCode>& entries) {
    std::vector<QString> names;
    for (const auto& e : entries) {
        names.push_back(e.name + "=" + e.code);
    }
    return names;
}

TEST(RunOptions, RegionsAndKeysByMode) {
    RunInputs in;
    // An entry with code "0" is dropped and the names lose their outer blanks, so three selected
    // entries give two regions.
    in.selectedRegions = {{"77) Москва", "0"}, {"      Москва ", "77"}, {"Питер", "78"}};
    in.selectedKeys = {{" Охрана", "120"}};
    in.innLines = {" 7700000001 ", "", "7800000002"};
    EXPECT_EQ(Names(RunRegions(in)), (std::vector<QString>{"Москва=77", "Питер=78"}));
    EXPECT_EQ(Names(RunKeys(in)), (std::vector<QString>{"Охрана=120"}));

    // With nothing usable selected, the list is not empty: it holds one entry with an empty code,
    // so a loop over it still makes one pass.
    in.selectedRegions = {{"77) Москва", "0"}};
    in.selectedKeys = {};
    EXPECT_EQ(Names(RunRegions(in)), (std::vector<QString>{"Регион не задан="}));
    EXPECT_EQ(Names(RunKeys(in)), (std::vector<QString>{"Категория не задана="}));

    in.mode = HarvestMode::Inn;
    // In this mode the selected region is ignored, and the keys come from innLines as set at the
    // top, trimmed and without the empty line.
    in.selectedRegions = {{"Питер", "78"}};
    EXPECT_EQ(Names(RunRegions(in)), (std::vector<QString>{"Регион не задан="}));
    EXPECT_EQ(Names(RunKeys(in)),
              (std::vector<QString>{"7700000001=7700000001", "7800000002=7800000002"}));
}

// Numbers typed several to a line are searched one by one; a piece that cannot be a taxpayer
// number comes as written, for the run to pass over with a log line.
TEST(RunOptions, TaxpayerNumbersSplitAtBlanksCommasAndSemicolons) {
    RunInputs in;
    in.mode = HarvestMode::Inn;
    in.innLines = {"7705987974, 7743362620", "\t770598797401;;7700000001 ;", " , ", "77-00 abc"};
    std::vector<QString> pieces;
    for (const NamedCode& key : RunKeys(in)) {
        pieces.push_back(key.code);
    }
    EXPECT_EQ(pieces, (std::vector<QString>{"7705987974", "7743362620", "770598797401",
                                            "7700000001", "77-00", "abc"}));
    const struct {
        const char* piece;
        // Ten or twelve digits make a number, nine or eleven do not. The last piece is the first
        // one in full-width digits: a check that accepts any Unicode digit would let it through.
        bool number;
    } cases[] = {{"7705987974", true},   {"770598797401", true}, {"770598797", false},
                 {"77059879740", false}, {"7705987974a", false}, {"７７０５９８７９７４", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsTaxpayerNumber(QString::fromUtf8(c.piece)), c.number) << c.piece;
    }
}

TEST(HeadlessSetup, SavedSelectionsAndDefaults) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        WriteTestFileIn(dir, name, bytes);
    };
    write("cities.txt", "\xEF\xBB\xBF(77) Москва\r\n      Москва=77\r\nПитер=78\r\n");
    write("categories.txt",
          "\xEF\xBB\xBF"
          "Охрана=120\r\nБезопасность, охрана=121\r\n");
    // The selection differs from the lists in letter case and still finds both regions.
    write("selection1.txt", "\xEF\xBB\xBF      МОСКВА\r\nпитер\r\n");
    const QString folder = dir.path() + "/";
    const HeadlessSetup setup =
        ReadHeadlessSetup(folder, HarvestMode::Categories, QDate(2026, 1, 1));
    EXPECT_EQ(setup.warnings.size(), 1);  // okved.txt is missing
    ASSERT_EQ(setup.inputs.selectedRegions.size(), 2u);
    EXPECT_EQ(setup.inputs.selectedRegions[0].code, "77");
    ASSERT_EQ(setup.inputs.selectedKeys.size(), 1u);  // the default selection line
    EXPECT_EQ(setup.inputs.selectedKeys[0].code, "121");
    // The folder has no file of numbers, so these two are defaults.
    EXPECT_EQ(setup.inputs.innLines, (QStringList{"7721247656", "7453320202"}));
    EXPECT_EQ(setup.inputs.regionList.size(), 3u);
}

}  // namespace
}  // namespace orgvizor
