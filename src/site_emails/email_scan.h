#pragma once

// E-mail addresses in the text of a web page, found with the address pattern below through
// PCRE2 (8-bit).

#include <QString>
#include <functional>
#include <memory>
#include <string_view>

namespace orgvizor {

// Local part, "@", domain, and a last label of two to four letters. It matches lower-case
// ASCII only, so the text is lower-cased before the scan.
inline constexpr char kEmailPattern[] =
    "[_a-z0-9-]+(\\.[_a-z0-9-]+)*@[a-z0-9-]+(\\.[a-z0-9-]+)*(\\.[a-z]{2,4})";

// The contact address that a widely used web counter's snippet carries: it looks like an
// address but belongs to no company.
inline constexpr char kExcludedCounterAddress[] = "rating@mail.ru";

inline constexpr unsigned kEmailMatchLimit = 10000;
inline constexpr unsigned kEmailDepthLimit = 100;

// The compiled pattern: compiled once (JIT where the library offers it) and used for every page
// of a run. Not for use by two threads at once.
class EmailPattern {
  public:
    EmailPattern();  // throws Error when the library refuses the pattern
    ~EmailPattern();
    EmailPattern(const EmailPattern&) = delete;
    EmailPattern& operator=(const EmailPattern&) = delete;

    bool UsesJit() const;

    // Calls `onMatch` with each match, one after the other from the start of `subject`, without
    // overlaps, until it returns false. The first matching error (either limit reached, above
    // all) ends the walk quietly; the matches before it have been passed on.
    void ForEachMatch(std::string_view subject,
                      const std::function<bool(std::string_view)>& onMatch);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The page text as the pattern sees it: ASCII letters in lower case, one byte per UTF-16 unit,
// every character beyond ASCII as a byte that no part of the pattern matches.
std::string ScanBytes(const QString& page);

// The most addresses one site's cell holds. A page full of distinct addresses would otherwise
// fill the memory, the log and a cell far beyond what a spreadsheet takes.
inline constexpr int kMaxSiteEmails = 100;
// The longest address there can be (RFC 5321): a longer match is no address. With the count
// above, a site's cell stays within a spreadsheet cell's 32767 characters.
inline constexpr qsizetype kMaxEmailLength = 254;

// How a page's scan ended.
enum class EmailScanEnd {
    PageDone,  // at the page's end, or at a stop request or a matching error
    SiteFull,  // at a new address with kMaxSiteEmails already in the site's cell
};

// Scans a page and adds each new address to `siteEmails` (", " between addresses), writing the
// line ": Найден email: " with it. A match is passed over when `siteEmails` already contains it
// (letter case ignored; a part of a stored address counts), when it contains the excluded
// counter address or "ajax-loader" (letter case ignored), when it ends in ".png", or when it is
// longer than kMaxEmailLength. Takes time close to linear in the page, however many addresses it
// holds. A stop request ends the scan.
EmailScanEnd ScanPageForEmails(EmailPattern& pattern, const QString& page, QString& siteEmails,
                               const std::function<void(const QString&)>& log,
                               const std::function<bool()>& stopRequested = {});
// The same for a page that is of no further use: it is scanned in its own memory, without a copy
// (ScanBytes' bytes written over its text), and freed at the end.
EmailScanEnd ScanPageForEmails(EmailPattern& pattern, QString&& page, QString& siteEmails,
                               const std::function<void(const QString&)>& log,
                               const std::function<bool()>& stopRequested = {});

// The version of the PCRE2 library the program runs with ("10.42"), without its date.
QString Pcre2Version();

}  // namespace orgvizor
