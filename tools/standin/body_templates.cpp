/*
 * Parses a text of named sections into request body templates and fills one of them with values.
 * Parse hands the lines in order to a Reader, which remembers the section and entry it is in; Read
 * does the same for a file. Fill makes a Filling for one section, which starts at the entry named
 * body and replaces references recursively by entries or values. Name clashes are checked before
 * that expansion and unused values after it, since only the expansion records what was used.
 */
#include "body_templates.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace standin {

namespace {

constexpr std::string_view kSharedSection = "shared";
constexpr std::string_view kBodyEntry = "body";
// Deeper than any body goes; entries that refer to one another in a circle get there.
constexpr int kMaxNesting = 32;

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsName(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsNameCharacter);
}

// A carriage return counts as a blank, so a file with CRLF line ends is refused at its first line
// by Reader::Line.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A reference in a text: ${name}, or ${condition?name}.
struct Reference {
    std::size_t start = 0;  // at "${"
    std::size_t end = 0;    // after "}"
    std::string_view condition;
    std::string_view name;
};

// The first reference at or after `from`, if any. Throws std::invalid_argument when a "${"
// does not open a well-formed one.
std::optional<Reference> NextReference(std::string_view text, std::size_t from) {
    const std::size_t start = text.find("${", from);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = text.find('}', start);
    if (close == std::string_view::npos) {
        throw std::invalid_argument("\"${\" without its \"}\"");
    }
    const std::string_view inside = text.substr(start + 2, close - start - 2);
    const std::size_t question = inside.find('?');
    // Without a question mark the whole inside is the name. For a text that starts with
    // ${flag?part}, start is 0, end is 12, condition is flag and name is part. The views point
    // into text, which must outlive them.
    Reference reference{start, close + 1, {}, inside};
    if (question != std::string_view::npos) {
        reference.condition = inside.substr(0, question);
        reference.name = inside.substr(question + 1);
    }
    if (!IsName(reference.name) ||
        (question != std::string_view::npos && !IsName(reference.condition))) {
        throw std::invalid_argument("malformed reference ${" + std::string(inside) + "}");
    }
    return reference;
}

// One body being filled: the lookups of its references and the values they used.
class Filling {
  public:
    using Entries = BodyTemplates::Entries;

    Filling(std::string_view body, const Entries& own, const Entries& shared,
            const BodyValues& values)
        : body_(body), own_(own), shared_(shared), values_(values) {}

    std::string Entry(std::string_view name, int nesting) {
        // The body itself is at 0 and each reference goes one deeper, so an entry that refers to
        // itself is refused at depth 33 instead of exhausting the stack.
        if (nesting > kMaxNesting) {
            Refuse("entries refer to one another in a circle");
        }
        const std::string* text = EntryText(name);
        // Entries come first, values second. A value is inserted as it stands and not expanded, so
        // a "${" inside its JSON text stays literal.
        if (text == nullptr) {
            const auto value = values_.find(name);
            if (value == values_.end()) {
                Refuse("no value " + std::string(name));
            }
            used_.emplace(name);
            return value->second;
        }
        return Expand(*text, nesting + 1);
    }

    // The values must fit the body exactly, so that a misspelt name cannot pass unnoticed.
    void CheckValues() const {
        for (const auto& [name, text] : values_) {
            if (EntryText(name) != nullptr) {
                Refuse("value " + name + " has the name of an entry");
            }
        }
    }

    // Needs the finished expansion. A value whose only place is behind a condition that was not
    // met counts as unused and is refused.
    void CheckAllValuesUsed() const {
        for (const auto& [name, text] : values_) {
            if (!used_.contains(name)) {
                Refuse("value " + name + " is not used");
            }
        }
    }

  private:
    const std::string* EntryText(std::string_view name) const {
        // The body's own entries hide shared ones of the same name, so a section can replace a
        // common part, even where a shared entry refers to it.
        for (const Entries* entries : {&own_, &shared_}) {
            const auto found = entries->find(name);
            if (found != entries->end()) {
                return &found->second;
            }
        }
        return nullptr;
    }

    std::string Expand(std::string_view text, int nesting) {
        std::string out;
        std::size_t at = 0;
        for (auto reference = NextReference(text, at); reference;
             reference = NextReference(text, at)) {
            out.append(text.substr(at, reference->start - at));
            at = reference->end;
            if (!reference->condition.empty()) {
                // Presence is what counts, not the value's text: a value of false still switches
                // the reference on. Without the value the reference expands to nothing.
                if (!values_.contains(reference->condition)) {
                    continue;
                }
                // Marked here because a value that serves only as a condition is never inserted,
                // and CheckAllValuesUsed would refuse it.
                used_.emplace(reference->condition);
            }
            out += Entry(reference->name, nesting);
        }
        out.append(text.substr(at));
        return out;
    }

    [[noreturn]] void Refuse(const std::string& what) const {
        throw std::invalid_argument("request body " + std::string(body_) + ": " + what);
    }

    std::string_view body_;
    const Entries& own_;
    const Entries& shared_;
    const BodyValues& values_;
    std::set<std::string, std::less<>> used_;
};

// The file's lines, without their line feeds.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
    // For a text of nothing but blanks the search gives npos, which min turns into the full size,
    // the most that remove_prefix may be given.
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    return text;
}

// Reads the file line by line into sections of entries. Throws std::invalid_argument.
class Reader {
  public:
    using Sections = BodyTemplates::Sections;

    explicit Reader(Sections& sections) : sections_(sections) {}

    void Line(std::string_view line) {
        if (!line.empty() && IsBlank(line.back())) {
            throw std::invalid_argument("the line ends in a blank");
        }
        // Neither an empty line nor a comment resets entry_, so an entry may continue after it.
        // The mark counts only in the first column; an indented # is part of the entry's text.
        if (line.empty() || line.front() == '#') {
            return;
        }
        if (line.front() == '[') {
            OpenSection(line);
        } else if (IsBlank(line.front())) {
            ContinueEntry(line);
        } else {
            StartEntry(line);
        }
    }

  private:
    void OpenSection(std::string_view line) {
        const std::string_view name = line.substr(1, line.size() - 2);
        if (line.back() != ']' || !IsName(name)) {
            throw std::invalid_argument("a section line is [name]");
        }
        const auto [section, added] = sections_.try_emplace(std::string(name));
        if (!added) {
            throw std::invalid_argument("a second section " + std::string(name));
        }
        section_ = &section->second;
        // Otherwise an indented line straight after the section line would be added to the last
        // entry of the section before.
        entry_ = nullptr;
    }

    void StartEntry(std::string_view line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || section_ == nullptr) {
            throw std::invalid_argument("an entry is key = text, within a section");
        }
        // With the = in the first column, equals - 1 wraps to npos, the search covers the whole
        // line and the key keeps the =, which IsName refuses.
        const std::string_view key = line.substr(0, line.find_last_not_of(" \t", equals - 1) + 1);
        if (!IsName(key)) {
            throw std::invalid_argument("an entry's key is a name: letters, digits, _");
        }
        const auto [entry, added] = section_->try_emplace(std::string(key));
        if (!added) {
            throw std::invalid_argument("a second entry " + std::string(key));
        }
        entry_ = &entry->second;
        Append(WithoutLeadingBlanks(line.substr(equals + 1)));
    }

    void ContinueEntry(std::string_view line) {
        if (entry_ == nullptr) {
            throw std::invalid_argument("a continued line without an entry before it");
        }
        Append(WithoutLeadingBlanks(line));
    }

    // A reference stands within one line, so a malformed one is told by its line.
    void Append(std::string_view piece) {
        // Walks the references only for the exceptions NextReference throws. Pieces are joined
        // with nothing between them, and Line refuses trailing blanks, so a space needed in the
        // body must stand inside a line.
        for (std::size_t at = 0; const auto reference = NextReference(piece, at);) {
            at = reference->end;
        }
        entry_->append(piece);
    }

    Sections& sections_;
    // Points into a std::map, whose elements stay in place while others are added.
    BodyTemplates::Entries* section_ = nullptr;
    std::string* entry_ = nullptr;
};

}  // namespace

BodyTemplates BodyTemplates::Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // Inserting an empty buffer sets the stream's failbit, so an empty file is refused as well.
    if (!file || !(text << file.rdbuf())) {
        throw std::runtime_error("cannot read the request bodies " + path);
    }
    return Parse(text.str(), path);
}

BodyTemplates BodyTemplates::Parse(std::string_view text, const std::string& origin) {
    BodyTemplates templates;
    Reader reader(templates.sections_);
    int number = 0;
    for (const std::string_view line : LinesOf(text)) {
        ++number;
        try {
            reader.Line(line);
        } catch (const std::invalid_argument& error) {
            throw std::runtime_error(origin + ":" + std::to_string(number) + ": " + error.what());
        }
    }
    return templates;
}

std::string BodyTemplates::Fill(std::string_view body, const BodyValues& values) const {
    // Static because Filling keeps a reference to it when the file has no shared section.
    static const Entries kNone;
    const auto section = sections_.find(body);
    if (section == sections_.end() || body == kSharedSection) {
        throw std::invalid_argument("no request body " + std::string(body));
    }
    const auto shared = sections_.find(kSharedSection);
    Filling filling(body, section->second, shared == sections_.end() ? kNone : shared->second,
                    values);
    filling.CheckValues();
    std::string text = filling.Entry(kBodyEntry, 0);
    filling.CheckAllValuesUsed();
    return text;
}

}  // namespace standin
