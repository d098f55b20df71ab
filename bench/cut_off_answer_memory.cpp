// The memory that judging a cut-off answer takes: builds an answer of search rows, or of the
// densest list of values there is ("0,0,..."), cut off at SIZE MiB (default 60), judges it as the
// service caller does and prints the peak resident size beyond what the answer itself takes.
// Run it under /usr/bin/time -v for the process's own figure:
//   cut_off_answer_memory [rows|dense] [SIZE]

#include <sys/resource.h>

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "directory_client/service_answer.h"

namespace {

long PeakKib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dense = argc > 1 && std::strcmp(argv[1], "dense") == 0;
    const qsizetype mib = argc > 2 ? std::atoi(argv[2]) : 60;
    const qsizetype size = mib << 20;
    const QByteArray row =
        dense ? QByteArray("0,")
              : QByteArray(
                    "[1,\"ООО «Ромашка»\",\"7700000001\",\"г. Москва, ул. Ленина, 1\",152.5,"
                    "null,true],");
    QByteArray bytes = "{\"jsonrpc\":\"2.0\",\"result\":{\"d\":[";
    bytes.reserve(size);
    while (bytes.size() < size) {
        bytes += row;
    }
    bytes.truncate(size);
    const long before = PeakKib();
    const orgvizor::ServiceAnswer answer(bytes, "");
    const bool cutOff = answer.Defect() == orgvizor::AnswerDefect::CutOff;
    const long after = PeakKib();
    std::printf(
        "%s answer of %lld MiB, %s: peak %ld MiB, %ld MiB beyond the answer (%.1f times "
        "its size)\n",
        dense ? "dense" : "rows", static_cast<long long>(mib),
        cutOff ? "cut off" : "NOT judged cut off", after / 1024, (after - before) / 1024,
        double(after - before) * 1024 / double(size));
    return cutOff ? 0 : 1;
}
