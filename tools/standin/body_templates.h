// The directory service's request bodies as data: each one a template in request_bodies.txt
// (its format is described at the top of that file), filled with the variable values of one
// request. The stand-in checks the requests it gets against them and the client's tests check
// the body builders against them, so the expected forms are written once and by neither side.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace standin {

// A body's variable values by name, each already JSON text.
using BodyValues = std::map<std::string, std::string, std::less<>>;

class BodyTemplates {
  public:
    // The file's entries (key and text), section by section.
    using Entries = std::map<std::string, std::string, std::less<>>;
    using Sections = std::map<std::string, Entries, std::less<>>;

    // Throws std::runtime_error naming the file and line when it cannot be read or is malformed.
    static BodyTemplates Read(const std::string& path);
    // As Read, for a text; origin names it in error messages.
    static BodyTemplates Parse(std::string_view text, const std::string& origin);

    // The body with its values filled in. Throws std::invalid_argument when there is no such
    // body, or when the values do not fit it exactly: one it needs is missing, one is given
    // that it never uses, or one has the name of an entry (which would hide it).
    std::string Fill(std::string_view body, const BodyValues& values) const;

  private:
    Sections sections_;
};

}  // namespace standin
