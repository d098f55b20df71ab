// The memory that judging an answer takes: a small multiple of the answer's size, whatever the
// answer holds. Measured as address space, which the process is held to while it judges.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "directory_client/service_answer.h"
#include "support/sanitizers.h"

namespace orgvizor {
namespace {

// The process's address space now, in bytes.
size_t AddressSpace() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// For as long as it lives, the process may take `bytes` of address space beyond what it has:
// allocations beyond fail (std::bad_alloc).
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(size_t bytes) {
        ::getrlimit(RLIMIT_AS, &previous_);
        const rlimit limit{AddressSpace() + bytes, previous_.rlim_max};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &previous_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  private:
    rlimit previous_{};
};

QByteArray CutOffAnswer(const QByteArray& row, qsizetype size) {
    QByteArray answer = "{\"jsonrpc\":\"2.0\",\"result\":{\"d\":[";
    answer.reserve(size);
    while (answer.size() < size) {
        answer += row;
    }
    answer.truncate(size);
    return answer;
}

// A cut-off answer of 24 MiB (search rows, or the densest list of values there is, as a hostile
// service could send) is judged cut off within eight times its size: its text (two bytes a
// character), that text's UTF-8 (room for three bytes a character while it is made) and the
// reader's check, which keeps no values. Reading every value, twice, and then nlohmann's tree
// of the text took 7 (rows) and 20 (the dense list) times the size at the peak.
TEST(AnswerMemory, ACutOffAnswerIsJudgedWithinASmallMultipleOfItsSize) {
    if (testing::kSanitized) {
        GTEST_SKIP() << "the sanitizers reserve address space of their own";
    }
    const qsizetype size = qsizetype(24) << 20;
    const QByteArray rows[] = {
        "[1,\"ООО «Ромашка»\",\"7700000001\",\"г. Москва, ул. Ленина, 1\",152.5,null,true],",
        "0,",
    };
    for (const QByteArray& row : rows) {
        const QByteArray bytes = CutOffAnswer(row, size);
        bool cutOff = false;
        bool json = true;
        {
            const AddressSpaceLimit limit(8 * size_t(size));
            try {
                const ServiceAnswer answer(bytes, "");
                cutOff = answer.Defect() == AnswerDefect::CutOff;
                json = answer.Json().has_value();
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "out of memory for rows of " << row.toStdString();
            }
        }
        EXPECT_TRUE(cutOff) << row.toStdString();
        EXPECT_FALSE(json) << row.toStdString();
    }
}

}  // namespace
}  // namespace orgvizor
