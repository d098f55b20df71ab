// settings.ini as the window keeps it: any bytes read as a profile file, one key written in
// place, then read back. The first input byte chooses the section, key and value; the rest is
// the file.

#include <QStringList>
#include <array>
#include <utility>
#include <vector>

#include "common/profile_file.h"
#include "common/profile_writer.h"
#include "common/text_file.h"
#include "fuzz_target.h"
#include "scratch_file.h"

namespace {

using orgvizor::fuzz::Require;

// Values as the window writes them: numbers, switches, dates, and a text with an inner blank
// and an equals sign. None has blanks or quotes at its ends, which the reader would take off.
constexpr std::array kSections{"Settings", "settings", "Extra"};
constexpr std::array kKeys{"Interval", "ScanPages", "DopOKVED", "DateFrom", "NewKey"};
constexpr std::array kValues{"5", "0", "12.03.2024", "a b=c"};

struct Choice {
    QString section;
    QString key;
    QString value;
};

Choice ChoiceOf(unsigned byte) {
    return {
        QString::fromLatin1(kSections[byte % kSections.size()]),
        QString::fromLatin1(kKeys[(byte / kSections.size()) % kKeys.size()]),
        QString::fromLatin1(kValues[(byte / (kSections.size() * kKeys.size())) % kValues.size()])};
}

// Every section and key name the file might hold: candidates for the reader, which decides.
// Capped, so that a huge input does not make the check quadratic.
std::pair<QStringList, QStringList> NamesIn(const QString& text) {
    QStringList sections;
    QStringList keys;
    for (const QString& raw : orgvizor::SplitLines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            sections.append((close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed());
        } else if (line.indexOf(QLatin1Char('=')) > 0) {
            keys.append(line.left(line.indexOf(QLatin1Char('='))).trimmed());
        }
        if (sections.size() > 16 || keys.size() > 32) {
            break;
        }
    }
    sections.removeDuplicates();
    keys.removeDuplicates();
    return {sections, keys};
}

struct Known {
    QString section;
    QString key;
    QString value;
};

std::vector<Known> ValuesOf(const QString& path, const QStringList& sections,
                            const QStringList& keys) {
    const orgvizor::ProfileFile profile(path);
    std::vector<Known> known;
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            if (profile.HasValue(section, key)) {
                known.push_back({section, key, profile.ReadString(section, key)});
            }
        }
    }
    return known;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Choice choice = ChoiceOf(data[0]);
    const QByteArray original = orgvizor::fuzz::Bytes(data + 1, size - 1);
    const QString path = orgvizor::fuzz::ScratchPath(QStringLiteral("settings.ini"));
    orgvizor::fuzz::WriteBytes(path, original);

    const auto [sections, keys] = NamesIn(orgvizor::DecodeText(original));
    const std::vector<Known> before = ValuesOf(path, sections, keys);

    orgvizor::WriteProfileValues(path, choice.section, {{choice.key, choice.value}});
    const QByteArray written = orgvizor::fuzz::ReadBytes(path);
    const orgvizor::ProfileFile after(path);
    Require(after.ReadString(choice.section, choice.key) == choice.value,
            "the written key does not read back as written", choice.key);
    for (const Known& entry : before) {
        if (SameName(entry.section, choice.section) && SameName(entry.key, choice.key)) {
            continue;
        }
        Require(after.ReadString(entry.section, entry.key) == entry.value,
                "another key lost its value", entry.section + QLatin1Char('/') + entry.key);
    }

    orgvizor::TextEncoding encodingBefore = orgvizor::TextEncoding::Ansi;
    orgvizor::TextEncoding encodingAfter = orgvizor::TextEncoding::Ansi;
    orgvizor::DecodeText(original, &encodingBefore);
    orgvizor::DecodeText(written, &encodingAfter);
    // A line rewritten in windows-1251 may leave a file that is UTF-8 too, which reads the same.
    Require(encodingBefore == encodingAfter ||
                orgvizor::DecodeAs(written, encodingBefore) == orgvizor::DecodeText(written),
            "the file changed its encoding");

    // Writing the same value again changes nothing: the window's start-up relies on it.
    orgvizor::WriteProfileValues(path, choice.section, {{choice.key, choice.value}});
    Require(orgvizor::fuzz::ReadBytes(path) == written,
            "writing the same value again changed the file");

    return 0;
}
