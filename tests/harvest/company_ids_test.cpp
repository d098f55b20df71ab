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

// Many numbers, inserted out of order and some twice, across several merges of the recent ones.
TEST(CompanyIds, ManyNumbersAreAllFoundAndNoOthers) {
    CompactNumberSet numbers;
    constexpr qint64 kCount = 5000;
    for (qint64 i = 0; i < kCount; ++i) {
        numbers.Insert((i * 7919) % kCount * 2);  // the even numbers below 2 * kCount, shuffled
        numbers.Insert((i * 104729) % kCount * 2);
    }
    for (qint64 n = -1; n <= 2 * kCount; ++n) {
        EXPECT_EQ(numbers.Contains(n), n >= 0 && n < 2 * kCount && n % 2 == 0) << n;
    }
}

}  // namespace
}  // namespace orgvizor
