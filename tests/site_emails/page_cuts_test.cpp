#include "site_emails/page_cuts.h"

#include <gtest/gtest.h>

#include "literal_rules.h"

namespace orgvizor {
namespace {

using testing::LiteralCutRegions;

struct CutCase {
    const char* name;
    QString page;
    QString expected;
};

TEST(CutUnwantedRegions, CutsScriptsObjectsAndComments) {
    const CutCase cases[] = {
        {"script with its body", "a<script>x</script>b", "a>b"},
        {"upper case", "a<SCRIPT type=x>y</Script>b", "a>b"},
        {"object and comment", "1<object>o</object>2<!-- c -->3", "1>2>3"},
        {"script whose end stands before it: only openings go",
         "</script><p><script>w('<a href=/s>')</script>", "</script><p>>w('<a href=/s>')</script>"},
        {"script without end", "x<script>y", "x>y"},
        {"comment without end loses its <", "x<!-- y", "x!-- y"},
        {"comment closing inside its opening", "a<!-->b", "a>b"},
        {"pieces joined by a cut form a new opening", "<scr<scriptipt>z", ">z"},
        {"an end marker completed by the kept \">\" counts from then on",
         "</script<script>x</script>y<script>q</script>r", "</script>y>q</script>r"},
        {"nested openings", "<!--<!--x-->-->y", ">-->y"},
        {"first end before the second opening", "<script>1</script>2<script>3", ">2>3"},
        {"long s folds to s", "a<\u017Fcript>b</script>c", "a>c"},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(CutUnwantedRegions(c.page), c.expected) << c.name;
        EXPECT_EQ(LiteralCutRegions(c.page), c.expected) << c.name << " (literal rules)";
    }
}

}  // namespace
}  // namespace orgvizor
