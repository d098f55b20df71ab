#include "harvest/company_ids.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

// Two ids are one company exactly when their texts are, whichever way each is kept.
TEST(CompanyIds, IdsAreTheSameExactlyWhenTheirTextsAre) {
    CompanyIds ids;
    for (const char* id :
         {"101", "-7", "0101", "abc", "null", "9223372036854775807", "92233720368547758070"}) {
        ids.Insert(QString::fromLatin1(id));
    }
    const struct {
        const char* id;
        bool met;
    } cases[] = {{"101", true},
                 {"0101", true},
                 {"-7", true},
                 {"abc", true},
                 {"null", true},
                 {"1010", false},
                 {"+101", false},
                 {" 101", false},
                 {"101.0", false},
                 {"7", false},
                 {"00101", false},
                 {"9223372036854775807", true},
                 {"92233720368547758070", true},
                 {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ids.Contains(QString::fromLatin1(c.id)), c.met) << c.id;
    }
}

}  // namespace
}  // namespace orgvizor
