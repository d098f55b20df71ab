#include "harvest/run_options.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/headless_inputs.h"

namespace orgvizor {
namespace {

std::vector<QString> Names(const std::vector<NamedCode>& entries) {
    std::vector<QString> names;
    for (const auto& e : entries) {
        names.push_back(e.name + "=" + e.code);
    }
    return names;
}

TEST(RunOptions, RegionsAndKeysByMode) {
    RunInputs in;
    in.selectedRegions = {{"77) Москва", "0"}, {"      Москва ", "77"}, {"Питер", "78"}};
    in.selectedKeys = {{" Охрана", "120"}};
    in.innLines = {" 7700000001 ", "", "7800000002"};
    EXPECT_EQ(Names(RunRegions(in)), (std::vector<QString>{"Москва=77", "Питер=78"}));
    EXPECT_EQ(Names(RunKeys(in)), (std::vector<QString>{"Охрана=120"}));

    in.selectedRegions = {{"77) Москва", "0"}};
    in.selectedKeys = {};
    EXPECT_EQ(Names(RunRegions(in)), (std::vector<QString>{"Регион не задан="}));
    EXPECT_EQ(Names(RunKeys(in)), (std::vector<QString>{"Категория не задана="}));

    in.mode = HarvestMode::Inn;
    in.selectedRegions = {{"Питер", "78"}};
    EXPECT_EQ(Names(RunRegions(in)), (std::vector<QString>{"Регион не задан="}));
    EXPECT_EQ(RunKeys(in).size(), 3u);  // lines as they stand; the loop trims and skips
}

TEST(HeadlessSetup, SavedSelectionsAndDefaults) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("cities.txt", "\xEF\xBB\xBF(77) Москва\r\n      Москва=77\r\nПитер=78\r\n");
    write("categories.txt",
          "\xEF\xBB\xBF"
          "Охрана=120\r\nБезопасность, охрана=121\r\n");
    write("selection1.txt", "\xEF\xBB\xBF      МОСКВА\r\nпитер\r\n");
    const QString folder = dir.path() + "/";
    const HeadlessSetup setup =
        ReadHeadlessSetup(folder, HarvestMode::Categories, QDate(2026, 1, 1));
    EXPECT_EQ(setup.warnings.size(), 1);  // okved.txt is missing
    ASSERT_EQ(setup.inputs.selectedRegions.size(), 2u);
    EXPECT_EQ(setup.inputs.selectedRegions[0].code, "77");
    ASSERT_EQ(setup.inputs.selectedKeys.size(), 1u);  // the default selection line
    EXPECT_EQ(setup.inputs.selectedKeys[0].code, "121");
    EXPECT_EQ(setup.inputs.innLines, (QStringList{"7721247656", "7453320202"}));
    EXPECT_EQ(setup.inputs.regionList.size(), 3u);
}

}  // namespace
}  // namespace orgvizor
