// The answers the run decodes for every company: a search page (and the fields each of its rows
// gives), the card and the contacts. The first input byte chooses the answer, the rest is the
// answer text as the HTTP client hands it over (UTF-8).

#include <QString>
#include <exception>

#include "directory_client/company_card.h"
#include "directory_client/company_contacts.h"
#include "directory_client/company_search.h"
#include "fuzz_target.h"

namespace {

using orgvizor::FieldIndex;
using orgvizor::Json;

// The fields the run takes from a search row, the optional ones only when the page has them.
void ReadSearchRow(const FieldIndex& index, const Json& row) {
    for (const char* field : {"ИдентификаторСПП", "Название", "ИНН", "КПП"}) {
        (void)index.Text(row, QString::fromUtf8(field));
    }
    for (const char* field : {"Регион", "Категория", "Адрес"}) {
        const QString name = QString::fromUtf8(field);
        if (index.Has(name)) {
            (void)index.Text(row, name);
        }
    }
}

void DecodeSearch(const QString& text) {
    const auto page = orgvizor::DecodeSearchPage(orgvizor::ParseAnswer(text));
    if (!page) {
        return;
    }
    const Json& rows = page->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        try {
            ReadSearchRow(page->index, rows[i]);
        } catch (const std::exception&) {
            // A broken row fails the page attempt in the run; the next row is still worth a try.
        }
    }
}

void DecodeCard(const QString& text, QChar decimalSeparator) {
    orgvizor::CardValues card;
    try {
        orgvizor::DecodeCard(text, card, decimalSeparator);
    } catch (const orgvizor::CardAccessMissing&) {
    }
}

void DecodeContacts(const QString& text) {
    orgvizor::ContactValues contacts;
    orgvizor::DecodeContacts(text, contacts);
    (void)orgvizor::FirstSite(contacts.sites);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = orgvizor::fuzz::Select(data, size, 4);
    const QString text = QString::fromUtf8(input.payload);
    // The service call catches every std::exception of a decoder as a failed attempt; anything
    // else, or a crash, would end the run.
    try {
        switch (input.choice) {
            case 0:
                DecodeSearch(text);
                break;
            case 1:
                DecodeCard(text, QLatin1Char(','));
                break;
            case 2:
                DecodeCard(text, QLatin1Char('.'));
                break;
            default:
                DecodeContacts(text);
                break;
        }
    } catch (const std::exception&) {
    }
    return 0;
}
