/*
 * Checks that an answer built from raw bytes and a charset name gives the same JSON and the same
 * defect as the text decoded from those bytes. Each case builds a ServiceAnswer, takes its Text()
 * and runs the text-based function on it, ParseAnswer or DefectOf, as the reference. A few results
 * are also compared with fixed values, so that both routes cannot agree on a wrong one.
 */
#include "directory_client/service_answer.h"

#include <gtest/gtest.h>

#include "common/text_codec.h"
#include "directory_client/record.h"
#include "support/same_json.h"

namespace orgvizor {
namespace {

// The answer's JSON as the text made of its bytes reads: read from the bytes when they are
// UTF-8, through the text when the charset is another or the bytes are no valid UTF-8.
TEST(ServiceAnswer, ItsJsonIsThatOfItsText) {
    const QString cyrillic = QStringLiteral(R"({"result":{"Название":"ООО «Щит»","n":[1,2.5]}})");
    const QByteArray windows1251 = EncodeCharset(cyrillic, "windows-1251");
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray charset;
    } cases[] = {
        {"UTF-8 without a charset", cyrillic.toUtf8(), ""},
        {"UTF-8 named", cyrillic.toUtf8(), "utf-8"},
        {"an unknown charset", cyrillic.toUtf8(), "x-unknown"},
        {"windows-1251", windows1251, "windows-1251"},
        {"invalid UTF-8 in a string", QByteArray("{\"a\":\"x\xC3(y\"}"), ""},
        {"a lone surrogate's bytes", QByteArray("[\"\xED\xA0\x80\"]"), ""},
        {"a byte-order mark", QByteArray("\xEF\xBB\xBF[1]"), ""},
        {"a byte-order mark in a string", QByteArray("[\"\xEF\xBB\xBFx\"]"), ""},
        {"no JSON", QByteArray("<html>"), ""},
    };
    for (const auto& c : cases) {
        const ServiceAnswer answer(c.bytes, c.charset);
        const auto fromText = ParseAnswer(answer.Text());
        // This must be an ASSERT: the comparison below dereferences both results, and it runs when
        // the text's parse has a value. For "<html>" both are empty and the comparison is skipped.
        ASSERT_EQ(answer.Json().has_value(), fromText.has_value()) << c.what;
        if (fromText) {
            EXPECT_TRUE(SameJson(ToJson(answer.Json()->Root()), ToJson(fromText->Root())))
                << c.what << ": " << answer.Json()->Root().CompactText();
        }
    }
    const ServiceAnswer windows(windows1251, "windows-1251");
    EXPECT_EQ(ResultOf(windows.Json())->Member("Название")->TextForm(), "ООО «Щит»");
    const ServiceAnswer invalid(QByteArray("{\"a\":\"x\xC3(y\"}"), "");
    // The byte C3 opens a two-byte character, but "(" cannot continue it. So C3 alone becomes
    // U+FFFD, and "(y" survives.
    EXPECT_EQ(invalid.Json()->Root().Member("a")->TextForm(), QStringLiteral("x\uFFFD(y"));
}

// The defect is the text's, also past a NUL byte that ends the JSON.
TEST(ServiceAnswer, ItsDefectIsThatOfItsText) {
    // Arrays with a NUL inside need an explicit length, since QByteArray otherwise stops at the
    // first NUL. After a NUL, 600 open brackets still count as too deep, yet a single one does not
    // make the finished "[1]" cut off.
    const struct {
        QByteArray bytes;
        AnswerDefect defect;
    } cases[] = {
        {"{\"a\":[1,2]}", AnswerDefect::None},
        {"{\"a\":[1,2", AnswerDefect::CutOff},
        {"<html>", AnswerDefect::None},
        {QByteArray(600, '[') + QByteArray(600, ']'), AnswerDefect::TooDeep},
        {QByteArray("{}\0", 3) + QByteArray(600, '['), AnswerDefect::TooDeep},
        {QByteArray("[1]\0[", 5), AnswerDefect::None},
    };
    for (const auto& c : cases) {
        const ServiceAnswer answer(c.bytes, "");
        EXPECT_EQ(answer.Defect(), c.defect) << c.bytes.left(20).toStdString();
        EXPECT_EQ(answer.Defect(), DefectOf(answer.Text())) << c.bytes.left(20).toStdString();
    }
}

}  // namespace
}  // namespace orgvizor
