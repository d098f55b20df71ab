// The reader every service answer goes through, next to nlohmann's own parser: both must accept
// and refuse the same texts (but for those nested deeper than the reader's limit), and read the
// same value (kinds of numbers and member order included), and stop where and why it stops,
// whether the reader keeps the values or only checks the text. The input is the answer text as
// the HTTP client hands it over.

#include <string_view>

#include "directory_client/json_reader.h"
#include "fuzz_target.h"
#include "support/json_stop_oracle.h"
#include "support/same_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = orgvizor::ReadJson(text);
    const orgvizor::Json expected =
        orgvizor::Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // Beyond the depth limit the reader refuses what nlohmann's parser takes.
    const std::string_view readPart = text.substr(0, text.find('\0'));  // a NUL ends the text
    const bool tooDeep =
        orgvizor::PassBrackets(readPart.data(), readPart.data() + readPart.size()).deepest >
        orgvizor::kMaxJsonDepth;
    orgvizor::fuzz::Require(read.has_value() == (!expected.is_discarded() && !tooDeep),
                            "the reader accepts exactly what nlohmann's parser accepts");
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    orgvizor::JsonStop stop;
    const bool whole = orgvizor::JsonDocument::Read(bytes, &stop).has_value();
    orgvizor::fuzz::Require(whole == read.has_value(), "the reader's document is its value");
    const std::string differs = orgvizor::StopDiffersFromNlohmann(text, stop);
    orgvizor::fuzz::Require(differs.empty(), "the reader stops where and why nlohmann's does",
                            QString::fromStdString(differs));
    const orgvizor::JsonStop checked = orgvizor::JsonDocument::Check(bytes);
    orgvizor::fuzz::Require(checked.kind == stop.kind && checked.at == stop.at,
                            "checking stops where reading stops");
    if (read) {
        orgvizor::fuzz::Require(orgvizor::SameJson(*read, expected),
                                "the reader's value is nlohmann's value",
                                QString::fromStdString(read->dump()));
        const auto document =
            orgvizor::JsonDocument::Read(QByteArray(text.data(), qsizetype(text.size())));
        orgvizor::fuzz::Require(document->Root().CompactText() == expected.dump(),
                                "the value's compact text is nlohmann's dump",
                                QString::fromStdString(expected.dump()));
    }
    return 0;
}
