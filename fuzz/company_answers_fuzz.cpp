// The answers the run decodes for every company: a search page (and the fields each of its rows
// gives), the card and the contacts. The first input byte chooses the answer, the rest is the
// answer's bytes as the HTTP client hands them over (no charset declared: read as UTF-8).

#include <QString>
#include <exception>

#include "directory_client/company_card.h"
#include "directory_client/company_contacts.h"
#include "directory_client/company_search.h"
#include "fuzz_target.h"

namespace {

using orgvizor::FieldIndex;
using orgvizor::JsonValue;
using orgvizor::ServiceAnswer;

// The fields the run takes from a search row, the optional ones only when the page has them.
void ReadSearchRow(const FieldIndex& index, JsonValue row) {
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

void DecodeSearch(const ServiceAnswer& answer) {
    const auto page = orgvizor::DecodeSearchPage(answer.Json());
    if (!page) {
        return;
    }
    for (const JsonValue row : page->rows.Items()) {
        try {
            ReadSearchRow(page->index, row);
        } catch (const std::exception&) {
            // A broken row fails the page attempt in the run; the next row is still worth a try.
        }
    }
}

void DecodeCard(const ServiceAnswer& answer, QChar decimalSeparator) {
    orgvizor::CardValues card;
    try {
        orgvizor::DecodeCard(answer, card, decimalSeparator);
    } catch (const orgvizor::CardAccessMissing&) {
    }
}

void DecodeContacts(const ServiceAnswer& answer) {
    orgvizor::ContactValues contacts;
    orgvizor::DecodeContacts(answer, contacts);
    (void)orgvizor::FirstSite(contacts.sites);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = orgvizor::fuzz::Select(data, size, 4);
    const ServiceAnswer text(input.payload, {});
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
